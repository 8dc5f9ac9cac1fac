// The list of source files the data builder reads: where each file lies in a sources folder,
// its public origin, its licence and its pinned SHA-256 (tools/data-sources.json).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace pd {

struct SourceFile {
  std::string path;    // relative place in a sources folder and under a mirror, e.g. "dem/N46E009.hgt"
  std::string url;     // public origin (the archive when `member` is set)
  std::string member;  // file inside the zip archive the origin serves; empty: the origin serves the file
  std::string sha256;  // lowercase hex; empty when not pinned yet
  std::int64_t size = -1;
};

struct Source {
  std::string id, name, licence, attribution, note;
  std::vector<SourceFile> files;
};

struct SourceList {
  std::vector<Source> sources;
  // The source a relative path belongs to, or nullptr.
  const Source* sourceOf(const std::string& path) const;
  const SourceFile* file(const std::string& path) const;
};

// Parses the list. Throws std::runtime_error naming the fault: malformed JSON, a missing field, a
// path that is absolute or climbs out of its folder, a hash that is not 64 hex digits.
SourceList parseSourceList(const std::string& json);
SourceList loadSourceList(const std::string& file);

// True for a relative path without "..", "." or empty components.
bool isSafeRelativePath(const std::string& path);

}  // namespace pd
