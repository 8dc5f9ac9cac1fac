/*
 * Runs a listening socket on its own thread, so that a test can download from it within the same
 * process. A test registers bodies with put(), passes baseUrl() to the client and then asks which
 * requests and ranges came in. The server thread and the test share the file map and the request
 * log, both guarded by one mutex. Requests are answered one after another.
 */
#pragma once
// A small HTTP/1.1 file server on 127.0.0.1 for download tests: serves bodies held in memory,
// one request per connection, honours "Range: bytes=N-", and fails on request in set ways.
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
    // Putting a path again replaces the whole entry, so its count of answers starts at 0 and a
    // fault meant for the first answer applies anew.
    files_[path] = {std::move(body), fault};
  }
  std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }
  int requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(log_.size());
  }
  int requests(const std::string& path) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(std::count_if(log_.begin(), log_.end(), [&](const Request& r) { return r.path == path; }));
  }
  // The Range headers received for a path, in order ("" for a request without one).
  std::vector<std::string> ranges(const std::string& path) const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> out;
    for (const auto& r : log_)
      if (r.path == path) out.push_back(r.range);
    return out;
  }

 private:
  struct Entry {
    std::string body;
    Fault fault = Fault::kNone;
    int answered = 0;
  };
  struct Request {
    std::string path, range;
  };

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
    // The head may arrive in several pieces and ends at the blank line. A client that is silent
    // for two seconds or hangs up earlier gets no answer and is not logged.
    while (head.find("\r\n\r\n") == std::string::npos) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 2000) <= 0) return;
      ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n <= 0) return;
      head.append(buf, static_cast<size_t>(n));
    }
    size_t sp1 = head.find(' '), sp2 = head.find(' ', sp1 + 1);
    // The path lies between the first two spaces: in "GET /a HTTP/1.1" these are at 3 and 6, so
    // two characters are taken from position 4.
    Request req{head.substr(sp1 + 1, sp2 - sp1 - 1), ""};
    // Header names may come in any case. The lowered copy has the same length, so positions found
    // in it also hold in head.
    std::string lowerHead = head;
    std::transform(lowerHead.begin(), lowerHead.end(), lowerHead.begin(), ::tolower);
    size_t r = lowerHead.find("\r\nrange: bytes=");
    if (r != std::string::npos) {
      // 15 is the length of the searched text including its line break; what remains up to the
      // line's end is, for example, "400-".
      size_t start = r + 15;
      req.range = head.substr(start, head.find("\r\n", start) - start);
    }
    std::string body;
    Fault fault = Fault::kNone;
    bool found = false;
    {
      // The lock covers logging and copying the entry only, so a slow transfer does not block
      // put() or the counters.
      std::lock_guard<std::mutex> lock(mutex_);
      // Logged before the lookup, so requests answered with 404 count as well.
      log_.push_back(req);
      auto it = files_.find(req.path);
      if (it != files_.end()) {
        found = true;
        body = it->second.body;
        fault = it->second.fault;
        // The counter is raised after this check: the first answer sees 0 and keeps the fault,
        // later ones see at least 1 and drop it.
        if (fault == Fault::kStopMidFileOnce && it->second.answered > 0) fault = Fault::kNone;
        ++it->second.answered;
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
    size_t from = 0;
    std::string status = "200 OK", extra;
    if (!req.range.empty()) {
      // Only the start is used; an end after the dash is ignored, and the answer runs to the end
      // of the body.
      from = std::stoul(req.range.substr(0, req.range.find('-')));
      // A start equal to the size is refused too, which is what a client resuming an already
      // complete file receives.
      if (from >= body.size()) {
        std::string out = "HTTP/1.1 416 Range Not Satisfiable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        sendAll(fd, out.data(), out.size());
        return;
      }
      status = "206 Partial Content";
      extra = "Content-Range: bytes " + std::to_string(from) + "-" + std::to_string(body.size() - 1) + "/" +
              std::to_string(body.size()) + "\r\n";
    }
    // For 1000 bytes from 400 on, 600 are announced as bytes 400-999/1000.
    size_t length = body.size() - from;
    std::string out = "HTTP/1.1 " + status +
                      "\r\nContent-Type: application/octet-stream\r\nContent-Length: " + std::to_string(length) +
                      "\r\n" + extra + "Accept-Ranges: bytes\r\nConnection: close\r\n\r\n";
    sendAll(fd, out.data(), out.size());
    // The announced length stays whole while only half is sent, 300 of those 600, so the client
    // can tell that the body was cut short.
    size_t send = fault == Fault::kNone ? length : length / 2;
    sendAll(fd, body.data() + from, send);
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
