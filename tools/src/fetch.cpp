#include "fetch.h"

#include <cpl_string.h>
#include <cpl_vsi.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "download.h"
#include "output_file.h"
#include "sha256.h"
#include "source_folders.h"

namespace fs = std::filesystem;

namespace pd {

namespace {

std::map<std::string, std::string> readPins(const std::string& file) {
  std::map<std::string, std::string> pins;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream ls(line);
    std::string hash, path;
    if (ls >> hash >> path && hash.size() == 64) pins[path] = hash;
  }
  return pins;
}

void appendPin(const std::string& file, const std::string& hash, const std::string& path) {
  if (FILE* out = openNamedFile(file, true)) {
    std::fprintf(out, "%s  %s\n", hash.c_str(), path.c_str());
    std::fclose(out);
  }
}

void removeQuietly(const std::string& path) {
  std::error_code ec;
  fs::remove(path, ec);
}

std::string megabytes(std::int64_t bytes) {
  char b[32];
  std::snprintf(b, sizeof b, "%.1f MB", static_cast<double>(bytes) / 1e6);
  return b;
}

// Copies a member of a zip archive to `dest`; the member may sit in a folder of the archive.
bool extractMember(const std::string& archive, const std::string& member, const std::string& dest, std::string& error) {
  std::string root = "/vsizip/" + archive;
  std::string inside = member;
  VSIStatBufL st;
  if (VSIStatL((root + "/" + member).c_str(), &st) != 0) {
    inside.clear();
    char** entries = VSIReadDirRecursive(root.c_str());
    for (char** e = entries; e && *e; ++e) {
      std::string name = *e;
      if (name == member || (name.size() > member.size() &&
                             name.compare(name.size() - member.size() - 1, member.size() + 1, "/" + member) == 0)) {
        inside = name;
        break;
      }
    }
    CSLDestroy(entries);
    if (inside.empty()) {
      error = "the archive holds no " + member;
      return false;
    }
  }
  VSILFILE* in = VSIFOpenL((root + "/" + inside).c_str(), "rb");
  if (!in) {
    error = "cannot open " + member + " in the archive";
    return false;
  }
  FILE* out = openNamedFile(dest, false);
  bool ok = out != nullptr;
  char buf[1 << 16];
  size_t n;
  while (ok && (n = VSIFReadL(buf, 1, sizeof buf, in)) > 0) ok = std::fwrite(buf, 1, n, out) == n;
  VSIFCloseL(in);
  if (out) ok = std::fclose(out) == 0 && ok;
  if (!ok) {
    error = "cannot unpack " + member;
    removeQuietly(dest);
  }
  return ok;
}

std::string whatToDo(const SourceFile& f) {
  return "To build without the network, pass a folder holding " + f.path +
         " with --sources DIR (elevation files also with --dem to the build), or serve the files from a "
         "mirror with --mirror URL.";
}

class Fetcher {
 public:
  Fetcher(const FetchOptions& o, const std::function<void(const std::string&)>& log) : opt_(o), log_(log) {
    pinsFile_ = (fs::path(o.cache) / kPinsFile).string();
    localPins_ = readPins(pinsFile_);
  }
  ~Fetcher() {
    for (const auto& [url, file] : archives_) removeQuietly(file);
    std::error_code ec;
    fs::remove(fs::path(opt_.cache) / ".downloads", ec);  // only when empty
  }

  FetchedFile fetch(const Source& source, const SourceFile& f, int& downloads) {
    FetchedFile r;
    r.path = f.path;
    r.source = source.name;
    if (auto found = locate(sourceFolders(opt_.userSources, opt_.shared, ""), {f.path})) {
      r.status = FetchStatus::kPresent;
      r.from = found->label;
      r.location = found->path;
      return r;
    }
    std::string pin = f.sha256.empty() && localPins_.count(f.path) ? localPins_[f.path] : f.sha256;
    std::string target = (fs::path(opt_.cache) / f.path).string();
    std::error_code ec;
    if (fs::is_regular_file(target, ec)) {
      std::string have = sha256File(target);
      if (pin.empty() || have == pin) {
        r.status = FetchStatus::kPresent;
        r.from = "cache";
        r.location = target;
        if (pin.empty()) r.message = "no pinned hash to check the cached copy against";
        return r;
      }
      log_("fetch: the cached " + f.path + " fails its checksum; fetching it again");
    }
    std::string url = address(f);
    r.from = url;
    if (pin.empty() && !opt_.acceptUnpinned) {
      r.status = FetchStatus::kRefused;
      r.message = source.name + ": " + f.path + " from " + url +
                  " has no pinned SHA-256 in tools/data-sources.json, so it is not downloaded. Add its hash to the "
                  "list once you have the file from its origin and have checked it, or run fetch with "
                  "--accept-unpinned to take it and record the hash it has. " +
                  whatToDo(f);
      return r;
    }
    fs::create_directories(fs::path(target).parent_path(), ec);
    std::string part = target + ".part";
    std::string error;
    bool got = false;
    if (opt_.mirror.empty() && !f.member.empty()) {
      std::string archive = archiveFor(url, downloads, error);
      got = !archive.empty() && extractMember(archive, f.member, part, error);
    } else {
      // A .part left by an interrupted run is continued; if the result fails its check, the
      // file is fetched once more from its first byte.
      bool continued = false;
      got = download(url, part, f.path, downloads, error, true, &continued);
      if (got && continued && !pin.empty() && sha256File(part) != pin) {
        log_("fetch: " + f.path + ": the continued download fails its checksum; fetching it whole");
        got = download(url, part, f.path, downloads, error, false, nullptr);
      }
    }
    if (got) {
      std::string have = sha256File(part);
      if (pin.empty()) {
        appendPin(pinsFile_, have, f.path);
        localPins_[f.path] = have;
        r.message = "no pinned hash: accepted as it came, SHA-256 " + have + " recorded in " + pinsFile_ +
                    "; add it to tools/data-sources.json once checked";
        log_("fetch: warning: " + f.path + ": " + r.message);
      } else if (have != pin) {
        got = false;
        error = "checksum mismatch (SHA-256 " + have + ", expected " + pin + ")";
      }
    }
    if (std::string why = refusedTarget(target); got && !why.empty()) {
      got = false;
      error = target + " " + why;
    } else if (got && std::rename(part.c_str(), target.c_str()) != 0) {
      got = false;
      error = "cannot move the download into " + target;
    }
    if (!got) {
      removeQuietly(part);
      r.status = FetchStatus::kFailed;
      r.message =
          source.name + ": " + f.path + " from " + url + " failed: " + error + ". No file was kept. " + whatToDo(f);
      return r;
    }
    r.status = FetchStatus::kDownloaded;
    r.location = target;
    return r;
  }

 private:
  std::string address(const SourceFile& f) const {
    if (opt_.mirror.empty()) return f.url;
    std::string base = opt_.mirror;
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base + "/" + f.path;
  }

  bool download(const std::string& url, const std::string& file, const std::string& name, int& downloads,
                std::string& error, bool continueFile = false, bool* continued = nullptr) {
    ++downloads;
    int lastPercent = -1;
    bool shown = false;
    auto progress = [&](std::int64_t got, std::int64_t total) {
      int percent = total > 0 ? static_cast<int>(100 * got / total) : -1;
      if (percent == lastPercent || (percent < 0 && got - lastShown_ < 1000000)) return;
      lastPercent = percent;
      lastShown_ = got;
      std::string line = "[fetch] " + name + " " + megabytes(got);
      if (total > 0) line += " of " + megabytes(total) + " (" + std::to_string(percent) + "%)";
      std::fprintf(stderr, "\r%s", line.c_str());
      std::fflush(stderr);
      shown = true;
    };
    lastShown_ = 0;
    DownloadResult d = downloadFile(url, file, progress, opt_.maxResumes, continueFile);
    if (shown) std::fprintf(stderr, "\n");
    if (continued) *continued = d.continuedFrom > 0;
    if (d.continuedFrom > 0)
      log_("fetch: " + name + ": continued from the " + megabytes(d.continuedFrom) + " of an interrupted run");
    if (d.resumes > 0)
      log_("fetch: " + name + ": resumed " + std::to_string(d.resumes) + " time(s) after a dropped connection");
    if (!d.ok) error = d.error;
    return d.ok;
  }

  // One download per archive and run, shared by the files it holds.
  std::string archiveFor(const std::string& url, int& downloads, std::string& error) {
    auto it = archives_.find(url);
    if (it != archives_.end()) {
      if (it->second.empty()) error = archiveErrors_[url];
      return it->second;
    }
    fs::path dir = fs::path(opt_.cache) / ".downloads";
    std::error_code ec;
    fs::create_directories(dir, ec);
    // A name of its own: the zip reader keeps what it read of an archive by its name.
    static std::atomic<int> serial{0};
    std::string file = (dir / (std::to_string(::getpid()) + "-" + std::to_string(serial++) + ".zip")).string();
    if (!download(url, file, url.substr(url.rfind('/') + 1), downloads, error)) {
      archives_[url] = "";
      archiveErrors_[url] = error;
      return {};
    }
    archives_[url] = file;
    return file;
  }

  const FetchOptions& opt_;
  const std::function<void(const std::string&)>& log_;
  std::string pinsFile_;
  std::map<std::string, std::string> localPins_;
  std::map<std::string, std::string> archives_, archiveErrors_;
  std::int64_t lastShown_ = 0;
};

}  // namespace

bool FetchReport::ok() const {
  for (const auto& f : files)
    if (f.status == FetchStatus::kFailed || f.status == FetchStatus::kRefused) return false;
  return true;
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
  }
  return "";
}

FetchReport fetchSources(const SourceList& list, const FetchOptions& options,
                         const std::function<void(const std::string&)>& log) {
  FetchReport report;
  std::error_code ec;
  fs::create_directories(options.cache, ec);
  Fetcher fetcher(options, log);
  std::string refused;
  for (const auto& s : list.sources)
    for (const auto& f : s.files) {
      FetchedFile r = fetcher.fetch(s, f, report.downloads);
      if (r.status == FetchStatus::kFailed) log("fetch: " + r.message);
      if (r.status == FetchStatus::kRefused) refused += (refused.empty() ? "" : ", ") + r.path;
      report.files.push_back(std::move(r));
    }
  if (!refused.empty())
    log("fetch: not downloaded, no pinned SHA-256 in tools/data-sources.json: " + refused +
        ". Add their hashes once the files are obtained and checked, or run fetch with --accept-unpinned; or give "
        "the files you have with --sources DIR or --dem.");
  return report;
}

std::string fetchReportJson(const FetchReport& report) {
  nlohmann::json files = nlohmann::json::array();
  for (const auto& f : report.files) {
    nlohmann::json j = {{"path", f.path}, {"source", f.source}, {"status", statusName(f.status)}, {"from", f.from}};
    if (!f.location.empty()) j["file"] = f.location;
    if (!f.message.empty()) j["message"] = f.message;
    files.push_back(std::move(j));
  }
  return nlohmann::json({{"ok", report.ok()}, {"downloads", report.downloads}, {"files", files}}).dump(2);
}

}  // namespace pd
