// panorama-data fetch: brings every listed source file the builder does not find elsewhere into
// the cache, from its public origin or from one mirror, each checked against its pinned SHA-256.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "source_list.h"

namespace pd {

struct FetchOptions {
  std::string cache;            // the sources folder fetch fills (dem/, places/)
  std::string userSources;      // --sources: files found here are not fetched
  std::string shared;           // the team's copy: files found here are not fetched
  std::string mirror;           // base address holding every file at its relative path; empty: the origins
  bool acceptUnpinned = false;  // download files without a pinned hash, record the hash seen
  int maxResumes = 4;
};

enum class FetchStatus { kPresent, kDownloaded, kFailed, kRefused };

struct FetchedFile {
  std::string path;    // relative path
  std::string source;  // the source's name
  FetchStatus status = FetchStatus::kFailed;
  std::string from;      // folder label when present, address when downloaded or failed
  std::string location;  // the file on disk (present or downloaded)
  std::string message;   // why it failed or was refused, and what to do; warnings otherwise
};

struct FetchReport {
  std::vector<FetchedFile> files;
  int downloads = 0;  // HTTP transfers started
  bool ok() const;    // nothing failed or refused
};

// Lines for the user (progress and messages) go to `log`.
FetchReport fetchSources(const SourceList& list, const FetchOptions& options,
                         const std::function<void(const std::string&)>& log);

std::string fetchReportJson(const FetchReport& report);
const char* statusName(FetchStatus s);

// The cache's record of hashes accepted for unpinned files ("<sha256>  <path>" lines, the
// format sha256sum -c reads).
constexpr const char* kPinsFile = "pins.sha256";

}  // namespace pd
