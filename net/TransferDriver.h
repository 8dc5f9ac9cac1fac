#pragma once
#include <memory>

namespace net {

class Downloader;

// The process's libcurl multi handle, advanced by a repeating main-run-loop timer while
// transfers are in flight. Main thread only.
class TransferDriver {
 public:
  static TransferDriver& shared();
  // Adds the prepared easy handle; the driver keeps the downloader alive until it ends.
  bool add(void* easy, std::shared_ptr<Downloader> downloader);
  // Removes the handle without reporting (cancel).
  void remove(void* easy);
  size_t runningCount() const;

 private:
  TransferDriver();
  ~TransferDriver();
  void tick();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace net
