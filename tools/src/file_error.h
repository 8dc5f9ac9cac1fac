// A file the build cannot use: a source that is present but unreadable or incomplete, or an
// output that cannot be written. The build stops with exit status 1 and names the file.
#pragma once
#include <stdexcept>
#include <string>

namespace pd {

class FileError : public std::runtime_error {
 public:
  FileError(const std::string& file, const std::string& problem)
      : std::runtime_error(file + ": " + problem), file_(file), problem_(problem) {}
  const std::string& file() const { return file_; }
  const std::string& problem() const { return problem_; }

 private:
  std::string file_, problem_;
};

// Throws a FileError for an output that was not written; `why` is what the writer said.
inline void requireWritten(bool written, const std::string& path, const std::string& why) {
  if (!written) throw FileError(path, "cannot be written: " + why);
}

}  // namespace pd
