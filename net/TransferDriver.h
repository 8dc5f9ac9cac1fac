#pragma once
#include <memory>

namespace net {

class Downloader;

// The process's libcurl multi handle, advanced by a repeating main-run-loop timer while
// transfers are in flight. Main thread only. Its connection cache keeps finished connections
// open for the next transfer to the same host; its share handle keeps TLS sessions and name
// look-ups, so a new connection to the service resumes the previous TLS session.
class TransferDriver {
 public:
  static TransferDriver& shared();
  // Adds the prepared easy handle; the driver keeps the downloader alive until it ends.
  bool add(void* easy, std::shared_ptr<Downloader> downloader);
  // Removes the handle without reporting (cancel).
  void remove(void* easy);
  size_t runningCount() const;
  // The share handle (CURLSH*) every transfer joins.
  void* share() const;

 private:
  TransferDriver();
  ~TransferDriver();
  void tick();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace net
