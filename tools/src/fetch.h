// panorama-data fetch: brings every listed source file the builder does not find elsewhere into
// the cache, from its public origin or from one mirror, several at once, with one progress line.
// A file with a pinned SHA-256 must match it; one without (trust.h) is taken on first use over
// HTTPS after its source's structural checks, and held to the hash recorded then. A tiled raster
// source read by windows (window_read.h) keeps only the part over the covered area. A file that
// cannot be had is replaced, tile by tile, by its fallback source's (GLO-90 for GLO-30).
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "source_list.h"
#include "trust.h"

namespace pd {

struct FetchOptions {
  std::string cache;           // the sources folder fetch fills (dem/, places/, landcover/)
  std::string userSources;     // --sources: files found here are not fetched
  std::string shared;          // the team's copy: files found here are not fetched
  std::string mirror;          // base address holding every file at its relative path; empty: the origins
  bool requirePinned = false;  // take only files with a pinned hash (no trust on first use)
  int parallel = 4;            // transfers at once
  int maxResumes = 4;
  // Draws the one progress line (each call replaces the last); empty: no progress line.
  std::function<void(const std::string&)> progressLine;
};

enum class FetchStatus { kPresent, kDownloaded, kFailed, kRefused, kNotNeeded };

struct FetchedFile {
  std::string path;      // relative path
  std::string source;    // the source's name
  std::string sourceId;  // the source's id
  FetchStatus status = FetchStatus::kFailed;
  std::string from;        // folder label when present, address when downloaded or failed
  std::string location;    // the file on disk (present or downloaded)
  std::string message;     // why it failed or was refused, and what to do; warnings otherwise
  std::string reason;      // why it failed or was refused, without the file's name and address
  std::string trust;       // "pinned", "recorded" (first used earlier), "first use" (recorded now), "as given"
  std::int64_t bytes = 0;  // received over the network for it
  std::string replacedBy;  // the fallback file standing in for it
  bool fallback = false;   // a fallback source's file
};

struct FetchReport {
  std::vector<FetchedFile> files;
  int downloads = 0;  // transfers started (whole files and windows)
  // Nothing failed or refused, except what a fallback stands in for.
  bool ok() const;
};

// Lines for the user (messages and the summary) go to `log`; the progress line to
// `options.progressLine`. Safe against a missing network: every file then fails with its reason.
FetchReport fetchSources(const SourceList& list, const FetchOptions& options,
                         const std::function<void(const std::string&)>& log);

std::string fetchReportJson(const FetchReport& report);
const char* statusName(FetchStatus s);

// What came from where, a line per source; and one line naming what is missing and how to give
// it (empty when nothing is).
std::vector<std::string> fetchSummary(const FetchReport& report);
std::string missingLine(const FetchReport& report);

}  // namespace pd
