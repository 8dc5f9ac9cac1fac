#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "server/RateLimiter.h"
#include "server/RequestHandler.h"
#include "server/ServerConfig.h"

namespace server {

// The HTTPS (or, when asked, plain HTTP) front of the service: routes the two POST paths to the
// request handler, limits body size and request rate, logs one line per request (address,
// path, action, status, time; never user texts) and hides internal errors. Requests are read as
// strictly as the reverse proxy in front reads them (see RequestParser): heads and trailers
// within 8 KiB, chunk extensions within 1 KiB, bodies within `maxBodyBytes`; TLS 1.2 offers
// ECDHE with AES-GCM or ChaCha20-Poly1305 only.
//
// Connections are served event-driven by a few I/O threads, so an idle or slow connection costs
// a socket and a small buffer, never a thread: the TLS handshake and the request head must
// arrive within `headTimeoutSeconds` of the connection (of the previous answer plus the
// keep-alive time on a kept-alive connection), the body within `bodyTimeoutSeconds` of the head,
// else the connection is closed. Connections beyond `maxConnectionsPerAddress` from one address
// or `maxConnections` in total are closed at once and logged once per address and minute. The
// request handler (database work) runs on a pool of `threads` workers for writes and one of
// `readThreads` for everything else, so reads never wait behind writes stuck on the database.
// An exception in the work of one connection ends that connection alone.
class HttpService {
 public:
  HttpService(const ServerConfig& config, RequestHandler& handler);
  ~HttpService();
  HttpService(const HttpService&) = delete;
  HttpService& operator=(const HttpService&) = delete;

  // False when the certificate or key could not be loaded.
  bool valid() const;
  // Binds the address; port 0 takes a free port. Returns the port, or -1.
  int bind(const std::string& host, int port);
  // Serves until stop(); false when it could not listen.
  bool run();
  void stop();
  bool isRunning() const;

  // Connections accepted since the start (refused ones not counted), and open now.
  uint64_t acceptedConnections() const;
  size_t openConnections() const;

  // Where the request log lines go (standard error by default).
  std::function<void(const std::string&)> logSink;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace server
