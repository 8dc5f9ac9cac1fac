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

namespace server {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using boost::system::error_code;

constexpr size_t kHeaderLimitBytes = 8 * 1024;
constexpr auto kWriteTimeout = std::chrono::seconds(5);
constexpr auto kShutdownTimeout = std::chrono::seconds(1);
constexpr size_t kDrainLimitBytes = 64 * 1024;
constexpr auto kAcceptRetryDelay = std::chrono::milliseconds(50);
constexpr const char* kTargetPath = "/system/user_target3.php";
constexpr const char* kScorePath = "/system/user_score.php";
constexpr const char* kTextType = "text/plain; charset=utf-8";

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
  asio::thread_pool workers;

  ServiceCore(HttpService& o, const ServerConfig& c, RequestHandler& h)
      : owner(o),
        config(c),
        handler(h),
        limiter(c.rateLimitPerSecond, c.rateLimitBurst),
        connections(static_cast<size_t>(c.maxConnectionsPerAddress), static_cast<size_t>(c.maxConnections)),
        io(c.ioThreads),
        workers(static_cast<size_t>(c.threads)) {}

  void log(const std::string& line) {
    if (owner.logSink) owner.logSink(line);
  }
  void accept();
  void admit(tcp::socket socket);
};

// One client connection over a plain or TLS stream, handled on its own strand: handshake and
// head within the head deadline, body within the body deadline, the handler on the worker pool,
// then the answer; kept alive while the client asks for it.
template <class Stream>
class Connection : public std::enable_shared_from_this<Connection<Stream>> {
 public:
  static constexpr bool kTls = !std::is_same_v<Stream, beast::tcp_stream>;

  template <class... TlsContext>
  Connection(ServiceCore& service, tcp::socket socket, std::string address, TlsContext&... context)
      : service_(service), stream_(std::move(socket), context...), address_(std::move(address)) {}
  ~Connection() { service_.connections.release(address_); }

  void start() {
    asio::dispatch(stream_.get_executor(), [self = this->shared_from_this()] { self->begin(); });
  }

 private:
  beast::tcp_stream& lowest() { return beast::get_lowest_layer(stream_); }

  void begin() {
    lowest().expires_after(seconds(service_.config.headTimeoutSeconds));
    if constexpr (kTls) {
      stream_.async_handshake(asio::ssl::stream_base::server, [self = this->shared_from_this()](error_code ec) {
        if (!ec) self->readHead();
      });
    } else {
      readHead();
    }
  }

  void readHead() {
    parser_.emplace();
    parser_->header_limit(kHeaderLimitBytes);
    parser_->body_limit(service_.config.maxBodyBytes);
    if (answered_ > 0)
      lowest().expires_after(seconds(service_.config.keepAliveSeconds + service_.config.headTimeoutSeconds));
    http::async_read_header(stream_, buffer_, *parser_,
                            [self = this->shared_from_this()](error_code ec, size_t) { self->onHead(ec); });
  }

  void onHead(error_code ec) {
    if (ec) return failed(ec);
    auto& request = parser_->get();
    if (!parser_->is_done()) {
      if (http::token_list(request[http::field::expect]).exists("100-continue")) {
        auto interim = std::make_shared<http::response<http::empty_body>>(http::status::continue_, 11);
        http::async_write(stream_, *interim, [self = this->shared_from_this(), interim](error_code ec, size_t) {
          if (ec) return;
          self->readBody();
        });
        return;
      }
      return readBody();
    }
    dispatch();
  }

  void readBody() {
    lowest().expires_after(seconds(service_.config.bodyTimeoutSeconds));
    http::async_read(stream_, buffer_, *parser_, [self = this->shared_from_this()](error_code ec, size_t) {
      if (ec) return self->failed(ec);
      self->dispatch();
    });
  }

  // A broken or late request: a parse error or a too large body gets its answer and the
  // connection closes; a time-out or a client gone closes it silently.
  void failed(error_code ec) {
    if (ec == http::error::body_limit) return answerError(413);
    if (ec.category() == http::make_error_code(http::error::end_of_stream).category() &&
        ec != http::error::end_of_stream && ec != http::error::partial_message)
      return answerError(400);
    close();
  }

  void answerError(int status) {
    std::string method, path;
    if (parser_ && parser_->is_header_done()) {
      method = std::string(parser_->get().method_string());
      path = std::string(parser_->get().target());
    }
    if (service_.config.logRequests)
      service_.log(timestamp() + " " + address_ + " " + method + " " + path + " - " + std::to_string(status) +
                   " error");
    write(status, errorText(status), false, false);
  }

  void dispatch() {
    auto& request = parser_->get();
    std::string path(request.target());
    path = path.substr(0, path.find('?'));
    auto method = path == kTargetPath  ? &RequestHandler::userTarget
                  : path == kScorePath ? &RequestHandler::userScore
                                       : nullptr;
    bool keepAlive = request.keep_alive();
    if (request.method() != http::verb::post || !method) {
      if (service_.config.logRequests)
        service_.log(timestamp() + " " + address_ + " " + std::string(request.method_string()) + " " + path +
                     " - 404 error");
      return write(404, errorText(404), keepAlive, false);
    }
    auto start = std::chrono::steady_clock::now();
    if (!service_.limiter.allow(address_)) {
      return finish({429, "ERtoo many requests, please try again later", "-", "rate limited"}, path, start, keepAlive);
    }
    // The request is complete: its deadline no longer applies while the handler works.
    lowest().expires_never();
    asio::post(service_.workers,
               [self = this->shared_from_this(), method, path, start, keepAlive, body = std::move(request.body())] {
                 Answer answer;
                 try {
                   answer = (self->service_.handler.*method)(body);
                 } catch (...) {
                   answer = {500, "ERinternal error", "-", "internal error"};
                 }
                 asio::post(self->stream_.get_executor(), [self, answer = std::move(answer), path, start, keepAlive] {
                   self->finish(answer, path, start, keepAlive);
                 });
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
                        if (ec) return;
                        ++self->answered_;
                        if (keepAlive)
                          self->readHead();
                        else
                          self->close();
                      });
  }

  // Ends the connection: TLS close, then the sending side, then what the client still sends is
  // read and dropped (a short while at most), so that the answer is not lost to a reset.
  void close() {
    lowest().expires_after(kShutdownTimeout);
    if constexpr (kTls) {
      stream_.async_shutdown([self = this->shared_from_this()](error_code) { self->linger(); });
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
    auto scratch = std::make_shared<std::array<char, 4096>>();
    lowest().async_read_some(asio::buffer(*scratch),
                             [self = this->shared_from_this(), scratch](error_code ec, size_t n) {
                               self->drained_ += n;
                               if (ec || self->drained_ > kDrainLimitBytes) return self->lowest().close();
                               self->drain();
                             });
  }

  ServiceCore& service_;
  Stream stream_;
  std::string address_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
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
    admit(std::move(socket));
    accept();
  });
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
  tls.set_options(asio::ssl::context::default_workarounds | asio::ssl::context::single_dh_use);
  error_code ec;
  tls.use_certificate_chain_file(config.tlsCert, ec);
  if (!ec) tls.use_private_key_file(config.tlsKey, asio::ssl::context::pem, ec);
  impl_->tlsValid = !ec && SSL_CTX_check_private_key(tls.native_handle()) == 1;
}

HttpService::~HttpService() {
  stop();
  impl_->workers.join();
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
  for (int i = 1; i < impl_->config.ioThreads; ++i) threads.emplace_back([this] { impl_->io.run(); });
  impl_->io.run();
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
