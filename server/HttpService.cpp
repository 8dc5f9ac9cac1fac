#include "server/HttpService.h"

#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace server {

namespace {

std::string timestamp() {
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

std::mutex g_logMutex;

}  // namespace

struct HttpService::Impl {
  ServerConfig config;
  RequestHandler& handler;
  std::unique_ptr<httplib::Server> server;
  RateLimiter limiter;
  Impl(const ServerConfig& c, RequestHandler& h)
      : config(c), handler(h), limiter(c.rateLimitPerSecond, c.rateLimitBurst) {}
};

HttpService::HttpService(const ServerConfig& config, RequestHandler& handler)
    : impl_(std::make_unique<Impl>(config, handler)) {
  if (config.plainHttp) {
    impl_->server = std::make_unique<httplib::Server>();
  } else {
    auto tls = std::make_unique<httplib::SSLServer>(config.tlsCert.c_str(), config.tlsKey.c_str());
    if (tls->is_valid()) SSL_CTX_set_min_proto_version(tls->ssl_context(), TLS1_2_VERSION);
    impl_->server = std::move(tls);
  }
  auto& svr = *impl_->server;
  int threads = config.threads;
  svr.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
  svr.set_payload_max_length(config.maxBodyBytes);
  svr.set_read_timeout(5, 0);
  svr.set_write_timeout(5, 0);
  svr.set_keep_alive_timeout(config.keepAliveSeconds);
  svr.set_keep_alive_max_count(1000);
  svr.set_tcp_nodelay(true);  // small answers: no 40 ms wait for delayed acknowledgements

  logSink = [](const std::string& line) {
    std::lock_guard lock(g_logMutex);
    std::fprintf(stderr, "%s\n", line.c_str());
  };

  auto route = [this](Answer (RequestHandler::*method)(const std::string&)) {
    return [this, method](const httplib::Request& req, httplib::Response& res) {
      auto start = std::chrono::steady_clock::now();
      Answer answer;
      if (!impl_->limiter.allow(req.remote_addr)) {
        answer = {429, "ERtoo many requests, please try again later", "-", "rate limited"};
      } else {
        answer = (impl_->handler.*method)(req.body);
      }
      res.status = answer.httpStatus;
      res.set_header("Cache-Control", "no-store");
      res.set_content(answer.body, "text/plain; charset=utf-8");
      if (impl_->config.logRequests && logSink) {
        auto micros =
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
        logSink(timestamp() + " " + req.remote_addr + " POST " + req.path + " " + answer.action + " " +
                std::to_string(answer.httpStatus) + " " + answer.outcome + " " + std::to_string(micros) + "us");
      }
    };
  };
  svr.Post("/system/user_target3.php", route(&RequestHandler::userTarget));
  svr.Post("/system/user_score.php", route(&RequestHandler::userScore));

  svr.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
    res.status = 500;
    res.set_content("ERinternal error", "text/plain; charset=utf-8");
  });
  svr.set_error_handler([this](const httplib::Request& req, httplib::Response& res) {
    if (res.body.empty()) {
      const char* text = res.status == 404   ? "ERnot found"
                         : res.status == 413 ? "ERrequest too large"
                                             : "ERbad request";
      res.set_content(text, "text/plain; charset=utf-8");
    }
    if (impl_->config.logRequests && logSink)
      logSink(timestamp() + " " + req.remote_addr + " " + req.method + " " + req.path + " - " +
              std::to_string(res.status) + " error");
  });
}

HttpService::~HttpService() { stop(); }

bool HttpService::valid() const { return impl_->server->is_valid(); }

int HttpService::bind(const std::string& host, int port) {
  if (port == 0) return impl_->server->bind_to_any_port(host);
  return impl_->server->bind_to_port(host, port) ? port : -1;
}

bool HttpService::run() { return impl_->server->listen_after_bind(); }

void HttpService::stop() {
  if (impl_->server) impl_->server->stop();
}

bool HttpService::isRunning() const { return impl_->server->is_running(); }

}  // namespace server
