#include "fetch.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "fetch_job.h"
#include "fetch_progress.h"
#include "parallel.h"

namespace fs = std::filesystem;

namespace pd {

namespace {

std::vector<FetchJob> jobsOf(const SourceList& list,
                             const std::function<bool(const Source&, const SourceFile&)>& take) {
  std::vector<FetchJob> jobs;
  for (const auto& s : list.sources)
    for (const auto& f : s.files)
      if (take(s, f)) {
        FetchJob job;
        job.source = &s;
        job.file = &f;
        jobs.push_back(std::move(job));
      }
  return jobs;
}

// Prepares every job (several at once: a window is opened over the network to plan it), then
// transfers those that need it.
void runJobs(std::vector<FetchJob>& jobs, Fetcher& fetcher, FetchProgress& progress, int parallel) {
  const int n = static_cast<int>(jobs.size());
  parallelFor(n, parallel, [&](int i) { fetcher.prepare(jobs[static_cast<size_t>(i)]); });
  std::int64_t bytes = 0;
  int files = 0;
  for (const auto& j : jobs)
    if (j.transfer) {
      bytes += j.plannedBytes;
      ++files;
    }
  progress.expect(bytes, files);
  parallelFor(n, parallel, [&](int i) {
    FetchJob& job = jobs[static_cast<size_t>(i)];
    if (job.transfer) fetcher.transfer(job);
    job.window.reset();
  });
}

std::string hostOf(const std::string& url) {
  size_t start = url.find("://");
  if (start == std::string::npos) return url;
  return url.substr(0, url.find('/', start + 3));
}

bool missing(FetchStatus s) { return s == FetchStatus::kFailed || s == FetchStatus::kRefused; }

// A failure or refusal that one file alone had, in full; one that several had, once, with the
// sources and hosts concerned (no network gives one line, not one per file).
void reportFailures(const std::vector<FetchedFile>& files, const std::function<void(const std::string&)>& log) {
  std::vector<std::string> order;
  std::map<std::string, std::vector<const FetchedFile*>> byReason;
  for (const auto& f : files) {
    if (!missing(f.status) || !f.replacedBy.empty() || f.fallback) continue;
    if (byReason[f.reason].empty()) order.push_back(f.reason);
    byReason[f.reason].push_back(&f);
  }
  for (const auto& reason : order) {
    const auto& list = byReason[reason];
    if (list.size() == 1) {
      log("fetch: " + list.front()->message);
      continue;
    }
    std::set<std::string> hosts;
    for (const FetchedFile* f : list) {
      const std::string address = hostOf(f->from);
      hosts.insert(address.substr(address.find("://") == std::string::npos ? 0 : address.find("://") + 3));
    }
    std::string names;
    for (const auto& h : hosts) names += (names.empty() ? "" : ", ") + h;
    std::string said = reason;
    if (size_t at = said.find("its host"); at != std::string::npos)
      said.replace(at, 8, names);
    else
      said += " (" + names + ")";
    log("fetch: " + std::to_string(list.size()) + " files could not be had: " + said);
  }
}

// Fallback files for the tiles whose primary file could not be had.
std::vector<FetchJob> fallbackJobs(const SourceList& list, const std::vector<FetchedFile>& primaries) {
  std::set<std::pair<std::string, std::string>> wanted;  // (primary source id, cell)
  for (const auto& f : primaries)
    if (missing(f.status))
      if (const SourceFile* sf = list.file(f.path); sf && !sf->cell.empty()) wanted.insert({f.sourceId, sf->cell});
  return jobsOf(list, [&](const Source& s, const SourceFile& f) {
    return !s.fallbackFor.empty() && wanted.count({s.fallbackFor, f.cell});
  });
}

std::string megabytes(std::int64_t bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / 1e6);
  return text;
}

}  // namespace

bool FetchReport::ok() const {
  return std::none_of(files.begin(), files.end(),
                      [](const FetchedFile& f) { return missing(f.status) && f.replacedBy.empty(); });
}

const char* statusName(FetchStatus s) {
  switch (s) {
    case FetchStatus::kPresent:
      return "present";
    case FetchStatus::kDownloaded:
      return "downloaded";
    case FetchStatus::kFailed:
      return "failed";
    case FetchStatus::kRefused:
      return "refused";
    case FetchStatus::kNotNeeded:
      return "not needed";
  }
  return "";
}

FetchReport fetchSources(const SourceList& list, const FetchOptions& options,
                         const std::function<void(const std::string&)>& log) {
  FetchReport report;
  std::error_code ec;
  fs::create_directories(options.cache, ec);
  FetchProgress progress(options.progressLine, log);
  Fetcher fetcher(options, progress);
  const int parallel = std::max(1, options.parallel);
  std::vector<FetchJob> jobs = jobsOf(list, [](const Source& s, const SourceFile&) { return s.fallbackFor.empty(); });
  runJobs(jobs, fetcher, progress, parallel);
  for (auto& j : jobs) report.files.push_back(std::move(j.result));
  std::vector<FetchJob> fallbacks = fallbackJobs(list, report.files);
  runJobs(fallbacks, fetcher, progress, parallel);
  for (auto& j : fallbacks) {
    j.result.fallback = true;
    if (!missing(j.result.status))
      for (auto& p : report.files)
        if (const SourceFile* sf = list.file(p.path);
            sf && sf->cell == j.file->cell && missing(p.status) && p.sourceId == j.source->fallbackFor)
          p.replacedBy = j.result.path;
    report.files.push_back(std::move(j.result));
  }
  progress.finish();
  report.downloads = fetcher.downloads();
  reportFailures(report.files, log);
  const bool anyHad = std::any_of(report.files.begin(), report.files.end(), [](const FetchedFile& f) {
    return f.status == FetchStatus::kDownloaded || f.status == FetchStatus::kPresent;
  });
  if (anyHad)
    for (const auto& line : fetchSummary(report)) log(line);
  if (std::string line = missingLine(report); !line.empty()) log(line);
  return report;
}

std::vector<std::string> fetchSummary(const FetchReport& report) {
  struct Tally {
    int files = 0, downloaded = 0, present = 0, missing = 0, firstUse = 0;
    std::int64_t bytes = 0;
    std::set<std::string> from, folders;
  };
  std::vector<std::string> order;
  std::map<std::string, Tally> bySource;
  for (const auto& f : report.files) {
    if (f.status == FetchStatus::kNotNeeded) continue;
    if (!bySource.count(f.source)) order.push_back(f.source);
    Tally& t = bySource[f.source];
    ++t.files;
    t.bytes += f.bytes;
    if (f.trust == "first use") ++t.firstUse;
    if (f.status == FetchStatus::kDownloaded) {
      ++t.downloaded;
      t.from.insert(hostOf(f.from));
    } else if (f.status == FetchStatus::kPresent) {
      ++t.present;
      t.folders.insert(f.from);
    } else if (f.replacedBy.empty()) {
      ++t.missing;
    }
  }
  std::vector<std::string> lines = {"fetch: what came from where:"};
  for (const auto& name : order) {
    const Tally& t = bySource[name];
    std::string line = "  " + name + ": " + std::to_string(t.files) + (t.files == 1 ? " file" : " files");
    if (t.downloaded) {
      line += "; " + std::to_string(t.downloaded) + " fetched (" + megabytes(t.bytes) + ") from";
      for (const auto& h : t.from) line += " " + h;
    }
    for (const auto& folder : t.folders) line += "; at hand in " + folder;
    if (t.present) line += " (" + std::to_string(t.present) + ")";
    if (t.firstUse) line += "; " + std::to_string(t.firstUse) + " taken on first use, hash recorded";
    if (t.missing) line += "; " + std::to_string(t.missing) + " missing";
    lines.push_back(line);
  }
  return lines;
}

std::string missingLine(const FetchReport& report) {
  // Several sources named "Family, part" are listed as "Family (part, part)".
  std::vector<std::string> sources, families;
  std::map<std::string, int> files;
  std::map<std::string, std::vector<std::string>> parts;
  std::string example;
  for (const auto& f : report.files) {
    if (!missing(f.status) || !f.replacedBy.empty() || f.fallback) continue;
    if (!files[f.source]++) sources.push_back(f.source);
    if (example.empty()) example = f.path;
  }
  if (sources.empty()) return {};
  for (const auto& s : sources) {
    const std::string family = s.substr(0, s.find(", "));
    if (parts[family].empty()) families.push_back(family);
    parts[family].push_back(s);
  }
  std::string line = "fetch: missing:";
  for (size_t i = 0; i < families.size(); ++i) {
    const std::vector<std::string>& members = parts[families[i]];
    line += i ? "; " : " ";
    if (members.size() == 1) {
      line += members[0] + (files[members[0]] > 1 ? " (" + std::to_string(files[members[0]]) + " files)" : "");
      continue;
    }
    line += families[i] + " (";
    for (size_t k = 0; k < members.size(); ++k) line += (k ? ", " : "") + members[k].substr(families[i].size() + 2);
    line += ")";
  }
  return line + ". The build goes on without them. Give them with --sources DIR (a folder holding " + example +
         " and the others at the same paths; PANORAMA_DATA_SOURCES=DIR for make run) or --mirror URL.";
}

std::string fetchReportJson(const FetchReport& report) {
  nlohmann::json files = nlohmann::json::array();
  for (const auto& f : report.files) {
    nlohmann::json j = {{"path", f.path}, {"source", f.source}, {"status", statusName(f.status)}, {"from", f.from}};
    if (!f.location.empty()) j["file"] = f.location;
    if (!f.message.empty()) j["message"] = f.message;
    if (!f.trust.empty()) j["trust"] = f.trust;
    if (f.bytes > 0) j["bytes"] = f.bytes;
    if (!f.replacedBy.empty()) j["replaced_by"] = f.replacedBy;
    if (f.fallback) j["fallback"] = true;
    files.push_back(std::move(j));
  }
  return nlohmann::json({{"ok", report.ok()}, {"downloads", report.downloads}, {"files", files}}).dump(2);
}

}  // namespace pd
