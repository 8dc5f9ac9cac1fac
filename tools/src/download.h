// One HTTP(S) download into a file, with progress, resuming where a dropped connection stopped.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace pd {

// Bytes received so far and the expected total (-1 when the server did not say).
using DownloadProgress = std::function<void(std::int64_t received, std::int64_t total)>;

struct DownloadResult {
  bool ok = false;
  std::string error;    // what went wrong, for a message ("HTTP 404", "connection closed after 1000 bytes", ...)
  long httpStatus = 0;  // last status seen, 0 when no answer came
  int resumes = 0;      // times the transfer went on from where a dropped connection left it
  std::int64_t continuedFrom = 0;  // bytes of an earlier run kept (with continueFile)
  std::int64_t bytes = 0;
};

// Writes the body of `url` to `file`. With `continueFile`, bytes already in `file` (left by an
// interrupted run) are kept and only the rest is asked for; otherwise the file is started empty.
// A connection that drops mid-file is resumed with a range request, up to `maxResumes` times while
// each attempt makes progress; a server that ignores the range, or refuses it, starts the file
// again. Only http and https are followed. On failure `file` is removed.
DownloadResult downloadFile(const std::string& url, const std::string& file, const DownloadProgress& progress,
                            int maxResumes = 4, bool continueFile = false);

// What a HEAD request learns of `url`: whether it is there, and its size (-1 when not given).
struct RemoteHead {
  bool ok = false;
  std::int64_t size = -1;
  std::string error;  // "HTTP 404", "Could not resolve host: ...", ...
};
RemoteHead remoteHead(const std::string& url);

}  // namespace pd
