// One file of a fetch, in two steps run on worker threads: prepare (is it at hand, may it be
// taken, how many bytes will it cost) and transfer (download or read its window, check it, record
// or compare its hash, move it into the cache).
#pragma once
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "fetch.h"
#include "fetch_progress.h"
#include "source_list.h"
#include "trust.h"
#include "window_read.h"

namespace pd {

struct FetchJob {
  const Source* source = nullptr;
  const SourceFile* file = nullptr;
  FetchedFile result;
  bool transfer = false;  // prepare found that it must be fetched
  std::string url, target;
  std::string expected;  // the hash it must have: pinned in the list, or recorded on first use; empty: none yet
  bool pinned = false;
  std::unique_ptr<WindowReader> window;
  std::int64_t plannedBytes = 0;
};

class Fetcher {
 public:
  Fetcher(const FetchOptions& options, FetchProgress& progress);
  ~Fetcher();
  Fetcher(const Fetcher&) = delete;
  Fetcher& operator=(const Fetcher&) = delete;

  void prepare(FetchJob& job);
  void transfer(FetchJob& job);
  int downloads() const { return downloads_; }

 private:
  struct Archive {
    std::mutex mutex;
    bool done = false;
    std::string file, error;
  };
  bool presentCopy(FetchJob& job);
  void plan(FetchJob& job);
  bool fetchWhole(FetchJob& job, const std::string& part, std::string& error);
  bool download(const std::string& url, const std::string& file, FetchJob& job, std::string& error, bool continueFile,
                bool* continued);
  std::string archiveFor(const std::string& url, FetchJob& job, std::string& error);
  bool extractWindow(FetchJob& job, const std::string& part, std::string& error, bool& refused);
  bool place(FetchJob& job, const std::string& part, std::string& error);
  void recordFirstUse(FetchJob& job);
  // Empty when the fetched copy may be kept; else the refusal (`refused` true) or failure.
  std::string judge(FetchJob& job, const std::string& part, bool& refused);
  std::string address(const SourceFile& f) const;
  void fail(FetchJob& job, FetchStatus status, const std::string& why, bool kept = false);

  const FetchOptions& opt_;
  FetchProgress& progress_;
  PinBook pins_;
  std::atomic<int> downloads_{0};
  std::mutex archivesMutex_;
  std::map<std::string, std::shared_ptr<Archive>> archives_;
  std::map<std::string, int> plannedArchives_;
};

}  // namespace pd
