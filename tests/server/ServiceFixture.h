#pragma once
// A running service on loopback for client tests: TLS with a throw-away certificate authority
// made with the openssl command, or plain HTTP.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "server/HttpService.h"
#include "server/RequestHandler.h"
#include "tests/server/Backends.h"
#include "tests/server/RequestBodies.h"

namespace servertest {

namespace fs = std::filesystem;

// A certificate authority and a server certificate for 127.0.0.1 signed by it, plus a second,
// unrelated authority. Made once per test program.
struct TestCertificates {
  fs::path folder, caFile, otherCaFile, certFile, keyFile;
  bool ok = false;

  static const TestCertificates& shared() {
    static TestCertificates certificates = make();
    return certificates;
  }

 private:
  static TestCertificates make() {
    static testsupport::TempDir dir;
    TestCertificates c;
    c.folder = dir.path();
    c.caFile = dir.path() / "ca.pem";
    c.otherCaFile = dir.path() / "other-ca.pem";
    c.certFile = dir.path() / "server.pem";
    c.keyFile = dir.path() / "server.key";
    std::ofstream(dir.path() / "ext.cnf") << "subjectAltName=IP:127.0.0.1\n"
                                             "basicConstraints=CA:FALSE\n";
    std::string d = dir.path().string();
    std::string ec = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
    std::string commands =
        "cd '" + d + "' && openssl req -x509" + ec + " -keyout ca.key -out ca.pem -days 2 -subj '/CN=Test CA'" +
        " && openssl req -x509" + ec + " -keyout other-ca.key -out other-ca.pem -days 2 -subj '/CN=Other CA'" +
        " && openssl req" + ec + " -keyout server.key -out server.csr -subj '/CN=127.0.0.1'" +
        " && openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out server.pem -days 2" +
        " -extfile ext.cnf";
    c.ok = std::system((commands + " > openssl.log 2>&1").c_str()) == 0;
    return c;
  }
};

// The service on 127.0.0.1 (a free port) in a thread of this process.
class RunningService {
 public:
  RunningService(server::Store& store, bool tls, server::HandlerSettings settings = {kFiller, kMix, 11, 100},
                 const std::function<void(server::ServerConfig&)>& adjust = {},
                 std::function<void(const std::string&)> logSink = {})
      : handler_(store, settings) {
    server::ServerConfig config = server::defaultServerConfig();
    config.plainHttp = !tls;
    if (tls) {
      config.tlsCert = TestCertificates::shared().certFile.string();
      config.tlsKey = TestCertificates::shared().keyFile.string();
    }
    config.rateLimitPerSecond = 0;
    config.threads = 4;
    config.logRequests = static_cast<bool>(logSink);
    if (adjust) adjust(config);
    service_ = std::make_unique<server::HttpService>(config, handler_);
    if (logSink) service_->logSink = std::move(logSink);
    if (!service_->valid()) return;
    port_ = service_->bind("127.0.0.1", 0);
    if (port_ <= 0) return;
    thread_ = std::thread([this] { service_->run(); });
    while (!service_->isRunning()) std::this_thread::yield();
  }
  ~RunningService() {
    if (thread_.joinable()) {
      service_->stop();
      thread_.join();
    }
  }
  int port() const { return port_; }
  server::HttpService& service() { return *service_; }
  std::string address(bool tls = true) const {
    return std::string(tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + "/";
  }

 private:
  server::RequestHandler handler_;
  std::unique_ptr<server::HttpService> service_;
  std::thread thread_;
  int port_ = -1;
};

}  // namespace servertest
