#pragma once
// A small HTTP/1.1 file server on 127.0.0.1 for download tests: serves bodies held in memory,
// one request per connection, answers GET and HEAD, honours "Range: bytes=N-" and
// "Range: bytes=N-M" (what resumed downloads and readers of cloud-optimised files ask for),
// counts the body bytes it sends, and fails on request in set ways.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

class LoopbackFileServer {
 public:
  enum class Fault {
    kNone,
    kStopMidFile,      // every answer stops after half of what it announced, then the connection closes
    kStopMidFileOnce,  // the first answer stops half-way, later ones are whole
  };

  LoopbackFileServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // The port stays 0, so the system picks a free one and getsockname reads it back; tests
    // running side by side do not collide.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    ::listen(listener_, 16);
    // Started last, when the socket is listening and the port is known; from here on port_ is only
    // read and needs no lock.
    thread_ = std::thread([this] { serve(); });
  }
  // The loop sees the flag at its next turn. The socket is closed only after the join, because the
  // thread still polls it until then.
  ~LoopbackFileServer() {
    stop_ = true;
    thread_.join();
    ::close(listener_);
  }
  LoopbackFileServer(const LoopbackFileServer&) = delete;
  LoopbackFileServer& operator=(const LoopbackFileServer&) = delete;

  // Serves `body` at `path` ("/dem/N46E009.hgt"); paths never put answer 404.
  void put(const std::string& path, std::string body, Fault fault = Fault::kNone) {
    std::lock_guard<std::mutex> lock(mutex_);
    files_[path] = {std::move(body), fault};
  }
  std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }
  // GET requests, all or of one path (HEAD requests are not counted).
  int requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(std::count_if(log_.begin(), log_.end(), [](const Request& r) { return !r.head; }));
  }
  int requests(const std::string& path) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(
        std::count_if(log_.begin(), log_.end(), [&](const Request& r) { return r.path == path && !r.head; }));
  }
  // Body bytes sent for a path, over all its answers.
  long long bytesSent(const std::string& path) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = files_.find(path);
    return it == files_.end() ? 0 : it->second.sent;
  }
  // The Range headers of the GET requests for a path, in order ("" for a request without one).
  std::vector<std::string> ranges(const std::string& path) const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> out;
    for (const auto& r : log_)
      if (r.path == path && !r.head) out.push_back(r.range);
    return out;
  }

 private:
  struct Entry {
    std::string body;
    Fault fault = Fault::kNone;
    int answered = 0;
    long long sent = 0;
  };
  struct Request {
    std::string path, range;
    bool head = false;
  };

  // The first and one-past-last byte a "N-" or "N-M" range asks for; false when it is not one or
  // starts beyond the body.
  static bool rangeOf(const std::string& range, size_t size, size_t& from, size_t& to) {
    size_t dash = range.find('-');
    if (dash == std::string::npos || dash == 0 || range.find(',') != std::string::npos) return false;
    from = std::stoul(range.substr(0, dash));
    to = dash + 1 < range.size() ? std::min(size, static_cast<size_t>(std::stoul(range.substr(dash + 1))) + 1) : size;
    return from < size && from < to;
  }

  void serve() {
    while (!stop_) {
      pollfd p{listener_, POLLIN, 0};
      // Waits at most 50 ms so that stop_ is checked regularly; a blocking accept could hold up
      // the destructor forever.
      if (::poll(&p, 1, 50) <= 0) continue;
      int fd = ::accept(listener_, nullptr, nullptr);
      if (fd < 0) continue;
      answer(fd);
      ::shutdown(fd, SHUT_RDWR);
      ::close(fd);
    }
  }

  static void sendAll(int fd, const char* data, size_t n) {
    while (n > 0) {
      // One send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a connection
      // closed by the client into an error here, where SIGPIPE would end the test process.
      ssize_t w = ::send(fd, data, n, MSG_NOSIGNAL);
      if (w <= 0) return;
      data += w;
      n -= static_cast<size_t>(w);
    }
  }

  void answer(int fd) {
    std::string head;
    char buf[4096];
    while (head.find("\r\n\r\n") == std::string::npos) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 2000) <= 0) return;
      ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n <= 0) return;
      head.append(buf, static_cast<size_t>(n));
    }
    size_t sp1 = head.find(' '), sp2 = head.find(' ', sp1 + 1);
    const bool headOnly = head.compare(0, 5, "HEAD ") == 0;
    Request req{head.substr(sp1 + 1, sp2 - sp1 - 1), "", headOnly};
    std::string lowerHead = head;
    std::transform(lowerHead.begin(), lowerHead.end(), lowerHead.begin(), ::tolower);
    size_t r = lowerHead.find("\r\nrange: bytes=");
    if (r != std::string::npos) {
      size_t start = r + 15;
      req.range = head.substr(start, head.find("\r\n", start) - start);
    }
    std::string body;
    Fault fault = Fault::kNone;
    bool found = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      log_.push_back(req);
      auto it = files_.find(req.path);
      if (it != files_.end()) {
        found = true;
        body = it->second.body;
        fault = it->second.fault;
        if (fault == Fault::kStopMidFileOnce && it->second.answered > 0) fault = Fault::kNone;
        if (!headOnly) ++it->second.answered;
      }
    }
    if (!found) {
      std::string text = "not here";
      std::string out =
          "HTTP/1.1 404 Not Found\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(text.size()) +
          "\r\nConnection: close\r\n\r\n" + text;
      sendAll(fd, out.data(), out.size());
      return;
    }
    size_t from = 0, to = body.size();
    std::string status = "200 OK", extra;
    if (!req.range.empty()) {
      if (!rangeOf(req.range, body.size(), from, to)) {
        std::string out = "HTTP/1.1 416 Range Not Satisfiable\r\nContent-Range: bytes */" +
                          std::to_string(body.size()) + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        sendAll(fd, out.data(), out.size());
        return;
      }
      status = "206 Partial Content";
      extra = "Content-Range: bytes " + std::to_string(from) + "-" + std::to_string(to - 1) + "/" +
              std::to_string(body.size()) + "\r\n";
    }
    size_t length = to - from;
    std::string out = "HTTP/1.1 " + status +
                      "\r\nContent-Type: application/octet-stream\r\nContent-Length: " + std::to_string(length) +
                      "\r\n" + extra + "Accept-Ranges: bytes\r\nConnection: close\r\n\r\n";
    sendAll(fd, out.data(), out.size());
    if (headOnly) return;
    size_t send = fault == Fault::kNone ? length : length / 2;
    sendAll(fd, body.data() + from, send);
    std::lock_guard<std::mutex> lock(mutex_);
    files_[req.path].sent += static_cast<long long>(send);
  }

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  // Mutable so that the const query methods can lock it.
  mutable std::mutex mutex_;
  std::map<std::string, Entry> files_;
  std::vector<Request> log_;
};

}  // namespace testsupport
