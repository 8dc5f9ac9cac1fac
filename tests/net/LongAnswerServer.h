#pragma once
// A hostile service on 127.0.0.1 for the client's limits: to every request (read whole, whatever
// its path) it answers 200 with "OK" and then `length` more bytes, sent as fast as the client
// takes them, with a Content-Length or delimited by the end of the connection. It counts what it
// managed to send: a client that stops reading at its limit makes that far less than `length`.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>

namespace nettest {

class LongAnswerServer {
 public:
  enum class Framing { kContentLength, kConnectionClose };

  LongAnswerServer(size_t length, Framing framing) : length_(length), framing_(framing) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
    ::listen(listener_, 4);
    thread_ = std::thread([this] { serve(); });
  }
  ~LongAnswerServer() {
    stop_ = true;
    thread_.join();
    ::close(listener_);
  }
  LongAnswerServer(const LongAnswerServer&) = delete;
  LongAnswerServer& operator=(const LongAnswerServer&) = delete;

  std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
  // Bytes of answer (head included) sent over all connections so far, and connections answered.
  size_t bytesSent() const { return sent_; }
  int answered() const { return answered_; }

 private:
  void serve() {
    while (!stop_) {
      pollfd p{listener_, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      const int fd = ::accept(listener_, nullptr, nullptr);
      if (fd < 0) continue;
      if (readRequest(fd)) answer(fd);
      ::close(fd);
    }
  }

  // The head, then as many body bytes as its Content-Length says.
  static bool readRequest(int fd) {
    std::string request;
    char buffer[4096];
    size_t headEnd = std::string::npos, wanted = 0;
    while (headEnd == std::string::npos || request.size() < headEnd + 4 + wanted) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 5000) <= 0) return false;
      const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) return false;
      request.append(buffer, static_cast<size_t>(n));
      if (headEnd == std::string::npos && (headEnd = request.find("\r\n\r\n")) != std::string::npos) {
        std::string head = request.substr(0, headEnd);
        std::transform(head.begin(), head.end(), head.begin(), ::tolower);
        const size_t field = head.find("\r\ncontent-length:");
        if (field != std::string::npos) wanted = std::strtoul(head.c_str() + field + 17, nullptr, 10);
      }
    }
    return true;
  }

  bool sendAll(int fd, const char* data, size_t n) {
    while (n > 0 && !stop_) {
      const ssize_t w = ::send(fd, data, n, MSG_NOSIGNAL);
      if (w <= 0) return false;  // the client closed the connection
      sent_ += static_cast<size_t>(w);
      data += w;
      n -= static_cast<size_t>(w);
    }
    return n == 0;
  }

  void answer(int fd) {
    ++answered_;
    std::string head = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n";
    head += framing_ == Framing::kContentLength ? "Content-Length: " + std::to_string(2 + length_) + "\r\n"
                                                : std::string("Connection: close\r\n");
    head += "\r\nOK";
    if (!sendAll(fd, head.data(), head.size())) return;
    const std::string block(1 << 16, '7');
    for (size_t left = length_; left > 0;) {
      const size_t n = std::min(left, block.size());
      if (!sendAll(fd, block.data(), n)) return;
      left -= n;
    }
    ::shutdown(fd, SHUT_WR);
  }

  size_t length_;
  Framing framing_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<size_t> sent_{0};
  std::atomic<int> answered_{0};
  std::thread thread_;
};

}  // namespace nettest
