// panorama-server: the web service of shared user places and quiz scores.
#include <pthread.h>
#include <sys/resource.h>

#include <CLI/CLI.hpp>
#include <csignal>
#include <cstdio>
#include <thread>

#include "server/HttpService.h"
#include "server/RequestHandler.h"
#include "server/ServerConfig.h"
#include "server/Store.h"

int main(int argc, char** argv) {
  CLI::App app{"panorama-server: shared user places and quiz scores over HTTPS"};
  std::string configPath, database, listen;
  bool plainHttp = false;
  app.add_option("--config", configPath, "configuration file (lines \"key = value\")");
  app.add_option("--db", database, "sqlite:PATH or postgresql://USER@HOST/DB");
  app.add_option("--listen", listen, "HOST:PORT to listen on (default 127.0.0.1:8443)");
  app.add_flag("--plain-http", plainHttp, "serve plain HTTP instead of HTTPS (local tests only)");
  CLI11_PARSE(app, argc, argv);

  server::ServerConfig config = server::defaultServerConfig();
  std::string error;
  if (!configPath.empty() && !server::loadConfigFile(configPath, config, error)) {
    std::fprintf(stderr, "panorama-server: %s\n", error.c_str());
    return 2;
  }
  if (!database.empty()) config.database = database;
  if (!listen.empty() && !server::parseListen(listen, config.listenHost, config.listenPort)) {
    std::fprintf(stderr, "panorama-server: --listen needs HOST:PORT\n");
    return 2;
  }
  if (plainHttp) config.plainHttp = true;
  if (auto problem = server::checkConfig(config)) {
    std::fprintf(stderr, "panorama-server: %s\n", problem->c_str());
    return 2;
  }

  // SIGINT and SIGTERM end the service cleanly; they are taken by a waiting thread.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  // Every open connection takes a file descriptor: allow as many as the hard limit permits.
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
  }

  std::unique_ptr<server::Store> store;
  try {
    store = server::openStore(config.database);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "panorama-server: database: %s\n", e.what());
    return 1;
  }
  server::RequestHandler handler(
      *store, {config.checksumFiller, config.checksumMix, config.maxPlacesPerUser, config.rankingSize});
  server::HttpService service(config, handler);
  if (!service.valid()) {
    std::fprintf(stderr, "panorama-server: cannot load the TLS certificate or key\n");
    return 1;
  }
  int port = service.bind(config.listenHost, config.listenPort);
  if (port < 0) {
    std::fprintf(stderr, "panorama-server: cannot listen on %s:%d\n", config.listenHost.c_str(), config.listenPort);
    return 1;
  }
  std::fprintf(stderr, "panorama-server: serving %s on %s:%d (schema %d)\n", config.plainHttp ? "HTTP" : "HTTPS",
               config.listenHost.c_str(), port, store->schemaVersion());
  std::thread waiter([&] {
    int received = 0;
    sigwait(&signals, &received);
    service.stop();
  });
  bool served = service.run();
  pthread_kill(waiter.native_handle(), SIGTERM);
  waiter.join();
  return served ? 0 : 1;
}
