#include "server/HttpService.h"

#include <openssl/ssl.h>

// clang-format off
#include <utility>  // before Boost.Asio, which uses std::exchange without it
// clang-format on

#include <array>
#include <atomic>
#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "server/ConnectionLimiter.h"
#include "server/RequestParser.h"

namespace server {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using boost::system::error_code;

constexpr size_t kReadBufferBytes = 4096;
constexpr auto kWriteTimeout = std::chrono::seconds(5);
constexpr auto kShutdownTimeout = std::chrono::seconds(1);
constexpr size_t kDrainLimitBytes = 64 * 1024;
constexpr auto kAcceptRetryDelay = std::chrono::milliseconds(50);
constexpr const char* kTargetPath = "/system/user_target3.php";
constexpr const char* kScorePath = "/system/user_score.php";
constexpr const char* kTextType = "text/plain; charset=utf-8";
constexpr const char* kTls12Ciphers =
    "ECDHE-ECDSA-AES128-GCM-SHA256:ECDHE-RSA-AES128-GCM-SHA256:ECDHE-ECDSA-AES256-GCM-SHA384:"
    "ECDHE-RSA-AES256-GCM-SHA384:ECDHE-ECDSA-CHACHA20-POLY1305:ECDHE-RSA-CHACHA20-POLY1305";

std::string timestamp() {
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

std::mutex g_logMutex;

std::chrono::steady_clock::duration seconds(double s) {
  return std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(s));
}

const char* errorText(int status) {
  return status == 404 ? "ERnot found" : status == 413 ? "ERrequest too large" : "ERbad request";
}

// The parser's limits of head, trailer and chunk extensions with the configured body limit.
RequestLimits requestLimits(size_t maxBodyBytes) {
  RequestLimits limits;
  limits.bodyBytes = maxBodyBytes;
  return limits;
}

// Everything the connections share.
struct ServiceCore {
  HttpService& owner;
  ServerConfig config;
  RequestHandler& handler;
  RateLimiter limiter;
  ConnectionLimiter connections;
  std::atomic<uint64_t> accepted{0};
  std::atomic<bool> running{false};
  std::atomic<bool> stopping{false};
  asio::io_context io;
  tcp::acceptor acceptor{io};
  asio::steady_timer acceptRetry{io};
  std::optional<asio::ssl::context> tls;
  bool tlsValid = true;
  RequestLimits limits;
  asio::thread_pool writers;
  asio::thread_pool readers;

  ServiceCore(HttpService& o, const ServerConfig& c, RequestHandler& h)
      : owner(o),
        config(c),
        handler(h),
        limiter(c.rateLimitPerSecond, c.rateLimitBurst),
        connections(static_cast<size_t>(c.maxConnectionsPerAddress), static_cast<size_t>(c.maxConnections)),
        io(c.ioThreads),
        limits(requestLimits(c.maxBodyBytes)),
        writers(static_cast<size_t>(c.threads)),
        readers(static_cast<size_t>(c.readThreads)) {}

  void log(const std::string& line) {
    if (owner.logSink) owner.logSink(line);
  }
  // Logs what left a step outside any connection; never throws.
  void logFault(const char* where, const char* what) noexcept {
    try {
      log(timestamp() + " " + where + ": " + what);
    } catch (...) {
    }
  }
  void accept();
  void admit(tcp::socket socket);
  void serve();
};

// One client connection over a plain or TLS stream, handled on its own strand: handshake and
// head within the head deadline, body within the body deadline, the handler on a worker pool,
// then the answer; kept alive while the client asks for it. The request is read by the
// connection's RequestParser from a fixed read buffer, so a connection holds at most the limits
// of one request. Every step runs guarded: an exception ends this connection alone.
template <class Stream>
class Connection : public std::enable_shared_from_this<Connection<Stream>> {
 public:
  static constexpr bool kTls = !std::is_same_v<Stream, beast::tcp_stream>;

  template <class... TlsContext>
  Connection(ServiceCore& service, tcp::socket socket, std::string address, TlsContext&... context)
      : service_(service), stream_(std::move(socket), context...), address_(std::move(address)) {}
  ~Connection() { service_.connections.release(address_); }

  void start() {
    asio::dispatch(stream_.get_executor(), [self = this->shared_from_this()] { self->guard([&] { self->begin(); }); });
  }

 private:
  beast::tcp_stream& lowest() { return beast::get_lowest_layer(stream_); }

  // Runs one step; an exception thrown by it closes this connection, logged, and nothing else.
  template <class Step>
  void guard(Step&& step) noexcept {
    try {
      step();
    } catch (const std::exception& e) {
      abandon(e.what());
    } catch (...) {
      abandon("unknown exception");
    }
  }

  void abandon(const char* what) noexcept {
    try {
      service_.log(timestamp() + " " + address_ + " connection closed after an internal error: " + what);
    } catch (...) {
    }
    try {
      lowest().close();
    } catch (...) {
    }
  }

  void begin() {
    lowest().expires_after(seconds(service_.config.headTimeoutSeconds));
    if constexpr (kTls) {
      stream_.async_handshake(asio::ssl::stream_base::server, [self = this->shared_from_this()](error_code ec) {
        self->guard([&] {
          if (!ec) self->startRequest();
        });
      });
    } else {
      startRequest();
    }
  }

  void startRequest() {
    parser_.emplace(service_.limits);
    headSeen_ = false;
    if (answered_ > 0)
      lowest().expires_after(seconds(service_.config.keepAliveSeconds + service_.config.headTimeoutSeconds));
    process();
  }

  // Gives what has arrived to the parser and acts on it: a fault is answered, a complete head
  // starts the body deadline, a complete request goes to the handler; else more is read.
  void process() {
    while (!pending_.empty()) {
      size_t used = parser_->feed(pending_);
      pending_.erase(0, used);
      if (parser_->state() == RequestParser::State::kFailed) return refuse();
      if (!headSeen_ && parser_->headDone()) {
        headSeen_ = true;
        if (parser_->state() == RequestParser::State::kBody && !onHead()) return;
      }
      if (parser_->state() == RequestParser::State::kDone) return dispatch();
    }
    readMore();
  }

  // The body follows: its deadline starts; false when the process continues after a
  // "100 Continue" has been sent.
  bool onHead() {
    lowest().expires_after(seconds(service_.config.bodyTimeoutSeconds));
    if (!parser_->expectsContinue()) return true;
    auto interim = std::make_shared<http::response<http::empty_body>>(http::status::continue_, 11);
    http::async_write(stream_, *interim, [self = this->shared_from_this(), interim](error_code ec, size_t) {
      self->guard([&] {
        if (!ec) self->process();
      });
    });
    return false;
  }

  // A time-out, a reset or the client's end before a complete request close silently.
  void readMore() {
    stream_.async_read_some(asio::buffer(readBuffer_), [self = this->shared_from_this()](error_code ec, size_t n) {
      self->guard([&] {
        if (ec) return self->close();
        self->pending_.append(self->readBuffer_.data(), n);
        self->process();
      });
    });
  }

  // A request the parser refused: its answer, then the connection closes.
  void refuse() {
    int status = parser_->failureStatus();
    if (service_.config.logRequests)
      service_.log(timestamp() + " " + address_ + " " + parser_->method() + " " + parser_->target() + " - " +
                   std::to_string(status) + " error: " + parser_->failureReason());
    write(status, errorText(status), false, false);
  }

  void dispatch() {
    std::string path = parser_->target();
    path = path.substr(0, path.find('?'));
    auto method = path == kTargetPath  ? &RequestHandler::userTarget
                  : path == kScorePath ? &RequestHandler::userScore
                                       : nullptr;
    bool keepAlive = parser_->keepAlive();
    if (parser_->method() != "POST" || !method) {
      if (service_.config.logRequests)
        service_.log(timestamp() + " " + address_ + " " + parser_->method() + " " + path + " - 404 error");
      return write(404, errorText(404), keepAlive, false);
    }
    auto start = std::chrono::steady_clock::now();
    if (!service_.limiter.allow(address_)) {
      return finish({429, "ERtoo many requests, please try again later", "-", "rate limited"}, path, start, keepAlive);
    }
    // The request is complete: its deadline no longer applies while the handler works.
    lowest().expires_never();
    std::string body = parser_->takeBody();
    // Reads have workers of their own, so that they never wait behind writes stuck on the database.
    auto& pool = RequestHandler::writes(body) ? service_.writers : service_.readers;
    asio::post(pool, [self = this->shared_from_this(), method, path, start, keepAlive, body = std::move(body)] {
      Answer answer;
      try {
        answer = (self->service_.handler.*method)(body);
      } catch (...) {
        answer = {500, "ERinternal error", "-", "internal error"};
      }
      try {
        asio::post(self->stream_.get_executor(), [self, answer = std::move(answer), path, start, keepAlive] {
          self->guard([&] { self->finish(answer, path, start, keepAlive); });
        });
      } catch (...) {
        // Out of memory for the answer: the connection ends when its last reference goes.
      }
    });
  }

  void finish(const Answer& answer, const std::string& path, std::chrono::steady_clock::time_point start,
              bool keepAlive) {
    if (service_.config.logRequests) {
      auto micros =
          std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
      service_.log(timestamp() + " " + address_ + " POST " + path + " " + answer.action + " " +
                   std::to_string(answer.httpStatus) + " " + answer.outcome + " " + std::to_string(micros) + "us");
    }
    write(answer.httpStatus, answer.body, keepAlive, true);
  }

  void write(int status, std::string body, bool keepAlive, bool noStore) {
    keepAlive = keepAlive && service_.config.keepAliveSeconds > 0 && !service_.stopping;
    auto response = std::make_shared<http::response<http::string_body>>(static_cast<http::status>(status), 11);
    response->set(http::field::content_type, kTextType);
    if (noStore) response->set(http::field::cache_control, "no-store");
    response->body() = std::move(body);
    response->keep_alive(keepAlive);
    response->prepare_payload();
    lowest().expires_after(kWriteTimeout);
    http::async_write(stream_, *response,
                      [self = this->shared_from_this(), response, keepAlive](error_code ec, size_t) {
                        self->guard([&] {
                          if (ec) return;
                          ++self->answered_;
                          if (keepAlive)
                            self->startRequest();
                          else
                            self->close();
                        });
                      });
  }

  // Ends the connection: TLS close, then the sending side, then what the client still sends is
  // read and dropped (a short while at most), so that the answer is not lost to a reset.
  void close() {
    lowest().expires_after(kShutdownTimeout);
    if constexpr (kTls) {
      stream_.async_shutdown([self = this->shared_from_this()](error_code) { self->guard([&] { self->linger(); }); });
    } else {
      linger();
    }
  }

  void linger() {
    error_code ignored;
    lowest().socket().shutdown(tcp::socket::shutdown_send, ignored);
    drain();
  }

  void drain() {
    lowest().async_read_some(asio::buffer(readBuffer_), [self = this->shared_from_this()](error_code ec, size_t n) {
      self->guard([&] {
        self->drained_ += n;
        if (ec || self->drained_ > kDrainLimitBytes) return self->lowest().close();
        self->drain();
      });
    });
  }

  ServiceCore& service_;
  Stream stream_;
  std::string address_;
  std::array<char, kReadBufferBytes> readBuffer_;
  std::string pending_;  // read, not yet given to the parser (a pipelined request's start)
  std::optional<RequestParser> parser_;
  bool headSeen_ = false;
  int answered_ = 0;
  size_t drained_ = 0;
};

}  // namespace

void ServiceCore::accept() {
  acceptor.async_accept(asio::make_strand(io), [this](error_code ec, tcp::socket socket) {
    if (!acceptor.is_open() || stopping) return;
    if (ec) {
      // Out of file descriptors or a connection gone before it was taken: try again shortly
      // rather than spinning.
      acceptRetry.expires_after(kAcceptRetryDelay);
      acceptRetry.async_wait([this](error_code e) {
        if (!e) accept();
      });
      return;
    }
    try {
      admit(std::move(socket));
    } catch (const std::exception& e) {
      // The socket, if taken, is closed with its connection; the next ones are still accepted.
      logFault("accept", e.what());
    } catch (...) {
      logFault("accept", "unknown exception");
    }
    accept();
  });
}

// Runs the I/O loop on this thread until the service stops. The connections catch what their
// steps throw; anything else that leaves a handler is logged and the loop goes on.
void ServiceCore::serve() {
  for (;;) {
    try {
      io.run();
      return;
    } catch (const std::exception& e) {
      logFault("I/O loop", e.what());
    } catch (...) {
      logFault("I/O loop", "unknown exception");
    }
  }
}

void ServiceCore::admit(tcp::socket socket) {
  error_code ec;
  auto peer = socket.remote_endpoint(ec);
  if (ec) return;
  std::string address = peer.address().to_string();
  auto verdict = connections.open(address);
  if (verdict != ConnectionLimiter::Verdict::kAccepted) {
    socket.close(ec);
    if (auto refusals = connections.refusalToLog(address))
      log(timestamp() + " " +
          refusalLogText(verdict, address, *refusals, static_cast<size_t>(config.maxConnectionsPerAddress),
                         static_cast<size_t>(config.maxConnections)));
    return;
  }
  ++accepted;
  socket.set_option(tcp::no_delay(true), ec);  // small answers: no wait for delayed acknowledgements
  if (tls)
    std::make_shared<Connection<beast::ssl_stream<beast::tcp_stream>>>(*this, std::move(socket), std::move(address),
                                                                       *tls)
        ->start();
  else
    std::make_shared<Connection<beast::tcp_stream>>(*this, std::move(socket), std::move(address))->start();
}

struct HttpService::Impl : ServiceCore {
  using ServiceCore::ServiceCore;
};

HttpService::HttpService(const ServerConfig& config, RequestHandler& handler)
    : impl_(std::make_unique<Impl>(*this, config, handler)) {
  logSink = [](const std::string& line) {
    std::lock_guard lock(g_logMutex);
    std::fprintf(stderr, "%s\n", line.c_str());
  };
  if (config.plainHttp) return;
  auto& tls = impl_->tls.emplace(asio::ssl::context::tls_server);
  SSL_CTX_set_min_proto_version(tls.native_handle(), TLS1_2_VERSION);
  // TLS 1.2 with forward secrecy and authenticated encryption only (TLS 1.3 has nothing else).
  bool ciphersSet = SSL_CTX_set_cipher_list(tls.native_handle(), kTls12Ciphers) == 1;
  tls.set_options(asio::ssl::context::default_workarounds | asio::ssl::context::single_dh_use);
  error_code ec;
  tls.use_certificate_chain_file(config.tlsCert, ec);
  if (!ec) tls.use_private_key_file(config.tlsKey, asio::ssl::context::pem, ec);
  impl_->tlsValid = ciphersSet && !ec && SSL_CTX_check_private_key(tls.native_handle()) == 1;
}

HttpService::~HttpService() {
  stop();
  impl_->writers.join();
  impl_->readers.join();
}

bool HttpService::valid() const { return impl_->tlsValid; }

int HttpService::bind(const std::string& host, int port) {
  error_code ec;
  auto address = asio::ip::make_address(host, ec);
  if (ec) {
    tcp::resolver resolver(impl_->io);
    auto results = resolver.resolve(host, std::to_string(port), ec);
    if (ec || results.empty()) return -1;
    address = results.begin()->endpoint().address();
  }
  tcp::endpoint endpoint(address, static_cast<unsigned short>(port));
  auto& acceptor = impl_->acceptor;
  acceptor.open(endpoint.protocol(), ec);
  if (!ec) acceptor.set_option(asio::socket_base::reuse_address(true), ec);
  if (!ec) acceptor.bind(endpoint, ec);
  if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) {
    error_code ignored;
    acceptor.close(ignored);
    return -1;
  }
  return acceptor.local_endpoint().port();
}

bool HttpService::run() {
  if (!impl_->acceptor.is_open()) return false;
  impl_->accept();
  impl_->running = true;
  std::vector<std::thread> threads;
  for (int i = 1; i < impl_->config.ioThreads; ++i) threads.emplace_back([this] { impl_->serve(); });
  impl_->serve();
  for (auto& t : threads) t.join();
  impl_->running = false;
  return true;
}

void HttpService::stop() {
  impl_->stopping = true;
  asio::post(impl_->io, [this] {
    error_code ignored;
    impl_->acceptor.close(ignored);
    impl_->acceptRetry.cancel();
  });
  impl_->io.stop();
}

bool HttpService::isRunning() const { return impl_->running; }

uint64_t HttpService::acceptedConnections() const { return impl_->accepted; }

size_t HttpService::openConnections() const { return impl_->connections.openCount(); }

}  // namespace server
