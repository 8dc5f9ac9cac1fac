// Trust in a source file without a pinned hash: a file that changes at its origin (the daily
// GeoNames dumps) or whose hash nobody has published (the Copernicus and WorldCover tiles) is taken
// only over HTTPS (or from this machine), only once it has passed the structural checks of its
// source, and its SHA-256 is then recorded in the cache's pins file. From then on that hash holds
// it like a pinned one: a copy that differs later is refused until the user drops the record.
#pragma once
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace pd {

// The cache's record of the hashes accepted on first use: "<sha256>  <path>" lines (the format
// sha256sum -c reads, run in the cache folder).
constexpr const char* kPinsFile = "pins.sha256";

class PinBook {
 public:
  // Reads `file` when it exists; lines that are not "<64 hex digits> <path>" are passed over.
  explicit PinBook(std::string file);
  const std::string& file() const { return file_; }
  // The hash recorded for a relative path.
  std::optional<std::string> recorded(const std::string& path) const;
  // Appends a record (safe from several threads); false and `error` when the file cannot be written.
  bool record(const std::string& path, const std::string& hash, std::string& error);

 private:
  std::string file_;
  mutable std::mutex mutex_;
  std::map<std::string, std::string> pins_;
};

// An address on this machine (127.0.0.0/8, [::1], localhost): a mirror the user runs here.
bool isLoopbackAddress(const std::string& url);

// Empty when a file without a pinned hash may be taken from `url` on first use; else why not.
std::string firstUseRefusal(const std::string& url, bool requirePinned);

// What a user does about a copy that differs from the hash recorded on its first use.
std::string changedSinceFirstUseAdvice(const PinBook& pins, const std::string& path);

}  // namespace pd
