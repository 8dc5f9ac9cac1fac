// Output files written whole or not at all. The bytes go to a new file of an unpredictable name
// in the target's folder, created exclusively (O_EXCL: never an existing file, never through a
// symbolic link), which is renamed onto the target once it is complete. A target that exists and
// is not a regular file (a folder, a link, a device, a pipe) is refused and left as it is.
#pragma once
#include <cstddef>
#include <cstdio>
#include <string>

namespace pd {

// Empty when `path` may be replaced by a new file; else why not.
std::string refusedTarget(const std::string& path);

class OutputFile {
 public:
  // Creates the temporary file; ok() tells whether that worked.
  explicit OutputFile(std::string target);
  // Removes the temporary file unless it was committed.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  bool ok() const { return fd_ >= 0 && error_.empty(); }
  int fd() const { return fd_; }
  const std::string& error() const { return error_; }
  // Every byte or false.
  bool write(const void* data, size_t size);
  // Closes the file and renames it onto the target; false (and error()) when anything failed.
  bool commit();

 private:
  bool fail(const std::string& what);
  std::string target_, temporary_, error_;
  int fd_ = -1;
  bool committed_ = false;
};

// The whole of `data` as the file `path`; on failure false, `error` (when given) says why and no
// file is left.
bool writeFileAtomic(const std::string& path, const void* data, size_t size, std::string* error = nullptr);

// A file whose name must stay known (a download continued by a later run): opened for writing
// (appending, or from its first byte) without following a symbolic link, and only when it is a
// regular file or absent; nullptr (and `error`) otherwise.
std::FILE* openNamedFile(const std::string& path, bool append, std::string* error = nullptr);

}  // namespace pd
