#include "fetch_job.h"

#include <cpl_string.h>
#include <cpl_vsi.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "download.h"
#include "file_error.h"
#include "output_file.h"
#include "sha256.h"
#include "source_checks.h"
#include "source_folders.h"

namespace fs = std::filesystem;

namespace pd {

namespace {

void removeQuietly(const std::string& path) {
  std::error_code ec;
  fs::remove(path, ec);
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

std::string megabytes(std::int64_t bytes) {
  char b[32];
  std::snprintf(b, sizeof b, "%.1f MB", static_cast<double>(bytes) / 1e6);
  return b;
}

}  // namespace

Fetcher::Fetcher(const FetchOptions& o, FetchProgress& progress)
    : opt_(o), progress_(progress), pins_((fs::path(o.cache) / kPinsFile).string()) {}

Fetcher::~Fetcher() {
  for (const auto& [url, archive] : archives_) removeQuietly(archive->file);
  std::error_code ec;
  fs::remove(fs::path(opt_.cache) / ".downloads", ec);  // only when empty
}

std::string Fetcher::address(const SourceFile& f) const {
  if (opt_.mirror.empty()) return f.url;
  std::string base = opt_.mirror;
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base + "/" + f.path;
}

void Fetcher::fail(FetchJob& job, FetchStatus status, const std::string& why, bool kept) {
  job.transfer = false;
  job.result.status = status;
  job.result.reason = why;
  // Without the file's own name and address (and its host's), so that a reason many files share reads alike.
  const size_t hostStart = job.url.find("://") == std::string::npos ? 0 : job.url.find("://") + 3;
  const std::string host = job.url.substr(hostStart, job.url.find_first_of("/:", hostStart) - hostStart);
  for (auto [own, said] :
       {std::pair<std::string, std::string>{job.url, "the file"}, {job.file->path, "the file"}, {host, "its host"}})
    for (size_t at; !own.empty() && (at = job.result.reason.find(own)) != std::string::npos;)
      job.result.reason.replace(at, own.size(), said);
  job.result.location.clear();
  job.result.message = job.source->name + ": " + job.file->path + " from " + job.url + " " +
                       (status == FetchStatus::kRefused ? "was refused: " : "failed: ") + why + "." +
                       (kept ? "" : " No file was kept.") + " " + whatToDo(*job.file);
}

// At hand already: in the user's or the team's folder (taken as given), or in the cache with
// the hash it must have. A cached copy without any hash yet is checked and recorded now.
bool Fetcher::presentCopy(FetchJob& job) {
  FetchedFile& r = job.result;
  if (auto found = locate(sourceFolders(opt_.userSources, opt_.shared, ""), {job.file->path})) {
    r.status = FetchStatus::kPresent;
    r.from = found->label;
    r.location = found->path;
    r.trust = "as given";
    return true;
  }
  std::error_code ec;
  if (!fs::is_regular_file(job.target, ec)) return false;
  if (!job.expected.empty()) {
    if (sha256File(job.target) == job.expected) {
      r.status = FetchStatus::kPresent;
      r.from = "cache";
      r.location = job.target;
      r.trust = job.pinned ? "pinned" : "recorded";
      return true;
    }
    progress_.message("fetch: the cached " + job.file->path + " differs from its " +
                      (job.pinned ? "pinned" : "recorded") + " SHA-256; fetching it again");
    return false;
  }
  bool refused = false;
  std::string fault = judge(job, job.target, refused);
  if (!fault.empty()) {
    progress_.message("fetch: the cached " + job.file->path + " " + fault + "; fetching it again");
    return false;
  }
  r.status = FetchStatus::kPresent;
  r.from = "cache";
  r.location = job.target;
  recordFirstUse(job);
  return true;
}

void Fetcher::prepare(FetchJob& job) {
  const SourceFile& f = *job.file;
  job.result.path = f.path;
  job.result.source = job.source->name;
  job.result.sourceId = job.source->id;
  job.target = (fs::path(opt_.cache) / f.path).string();
  if (!f.sha256.empty()) {
    job.expected = f.sha256;
    job.pinned = true;
  } else if (auto recorded = pins_.recorded(f.path)) {
    job.expected = *recorded;
  }
  job.url = address(f);
  if (presentCopy(job)) return;
  job.result.from = job.url;
  if (job.expected.empty())
    if (std::string refusal = firstUseRefusal(job.url, opt_.requirePinned); !refusal.empty())
      return fail(job, FetchStatus::kRefused, refusal, false);
  job.transfer = true;
  plan(job);
}

// The bytes a transfer will cost: the window's blocks, the file's listed or announced size (an
// archive shared by several files counted once).
void Fetcher::plan(FetchJob& job) {
  if (job.source->window) {
    // A plain request first: it says at once (and plainly) when the tile or the network is not there.
    if (RemoteHead head = remoteHead(job.url); !head.ok) return fail(job, FetchStatus::kFailed, head.error);
    job.window = std::make_unique<WindowReader>();
    std::string error;
    if (!job.window->open(job.url, job.source->raster, job.file->south, job.file->west, error))
      return fail(job, error.rfind("is not a tile", 0) == 0 ? FetchStatus::kRefused : FetchStatus::kFailed,
                  "it " + error);
    if (!job.window->plan().touches) {
      job.transfer = false;
      job.result.status = FetchStatus::kNotNeeded;
      job.result.message = "the tile lies outside the covered area";
      return;
    }
    job.plannedBytes = job.window->plan().bytes;
    return;
  }
  const std::string url = !opt_.mirror.empty() || job.file->member.empty() ? job.url : job.file->url;
  {
    std::lock_guard<std::mutex> lock(archivesMutex_);
    if (!job.file->member.empty() && opt_.mirror.empty() && plannedArchives_[url]++) return;
  }
  job.plannedBytes = job.file->size >= 0 && job.file->member.empty() ? job.file->size : remoteHead(url).size;
  job.plannedBytes = std::max<std::int64_t>(0, job.plannedBytes);
}

bool Fetcher::download(const std::string& url, const std::string& file, FetchJob& job, std::string& error,
                       bool continueFile, bool* continued) {
  ++downloads_;
  std::int64_t last = 0;
  auto progress = [&](std::int64_t got, std::int64_t) {
    if (got > last) progress_.advance(got - last);
    last = got;
  };
  DownloadResult d = downloadFile(url, file, progress, opt_.maxResumes, continueFile);
  job.result.bytes += d.bytes - d.continuedFrom;
  if (continued) *continued = d.continuedFrom > 0;
  if (d.continuedFrom > 0)
    progress_.message("fetch: " + job.file->path + ": continued from the " + megabytes(d.continuedFrom) +
                      " of an interrupted run");
  if (d.resumes > 0)
    progress_.message("fetch: " + job.file->path + ": resumed " + std::to_string(d.resumes) +
                      " time(s) after a dropped connection");
  if (!d.ok) error = d.error;
  return d.ok;
}

// One download per archive and run, shared by the files it holds.
std::string Fetcher::archiveFor(const std::string& url, FetchJob& job, std::string& error) {
  std::shared_ptr<Archive> archive;
  {
    std::lock_guard<std::mutex> lock(archivesMutex_);
    auto& slot = archives_[url];
    if (!slot) slot = std::make_shared<Archive>();
    archive = slot;
  }
  std::lock_guard<std::mutex> lock(archive->mutex);
  if (!archive->done) {
    archive->done = true;
    fs::path dir = fs::path(opt_.cache) / ".downloads";
    std::error_code ec;
    fs::create_directories(dir, ec);
    // A name of its own: the zip reader keeps what it read of an archive by its name.
    static std::atomic<int> serial{0};
    std::string file = (dir / (std::to_string(::getpid()) + "-" + std::to_string(serial++) + ".zip")).string();
    if (download(url, file, job, archive->error, false, nullptr)) archive->file = file;
  }
  error = archive->error;
  return archive->file;
}

bool Fetcher::fetchWhole(FetchJob& job, const std::string& part, std::string& error) {
  if (opt_.mirror.empty() && !job.file->member.empty()) {
    std::string archive = archiveFor(job.file->url, job, error);
    return !archive.empty() && extractMember(archive, job.file->member, part, error);
  }
  // A .part left by an interrupted run is continued; if the result fails its check, the file is
  // fetched once more from its first byte.
  bool continued = false;
  bool got = download(job.url, part, job, error, true, &continued);
  if (got && continued && !job.expected.empty() && sha256File(part) != job.expected) {
    progress_.message("fetch: " + job.file->path + ": the continued download fails its checksum; fetching it whole");
    got = download(job.url, part, job, error, false, nullptr);
  }
  return got;
}

std::string Fetcher::judge(FetchJob& job, const std::string& part, bool& refused) {
  refused = true;
  const Source& s = *job.source;
  if (job.expected.empty()) {
    if (s.check == "geonames") {
      try {
        checkCountryDump(part, s.country, s.minRows);
      } catch (const FileError& e) {
        return e.problem();
      }
    } else if (s.window) {
      if (std::string fault = localWindowFault(part, s.raster); !fault.empty()) return fault;
    }
    return {};
  }
  const std::string have = sha256File(part);
  if (have == job.expected) return {};
  if (job.pinned) {
    refused = false;
    return "checksum mismatch (SHA-256 " + have + ", expected " + job.expected + ")";
  }
  return "differs from the copy first used: SHA-256 " + have + ", recorded " + job.expected + " in " + pins_.file() +
         ". The origin changed it, or it was damaged on the way. " + changedSinceFirstUseAdvice(pins_, job.file->path);
}

bool Fetcher::extractWindow(FetchJob& job, const std::string& part, std::string& error, bool& refused) {
  ++downloads_;
  removeQuietly(part);
  auto progress = [&](std::int64_t bytes) {
    job.result.bytes += bytes;
    progress_.advance(bytes);
  };
  if (job.window->extract(part, progress, error)) return true;
  refused = error.rfind("is not a tile", 0) == 0;
  error = "it " + error;
  return false;
}

// The checked copy moved onto its place in the cache, its hash recorded on first use.
bool Fetcher::place(FetchJob& job, const std::string& part, std::string& error) {
  if (std::string why = refusedTarget(job.target); !why.empty()) {
    error = job.target + " " + why;
    return false;
  }
  if (std::rename(part.c_str(), job.target.c_str()) != 0) {
    error = "cannot move the download into " + job.target;
    return false;
  }
  if (job.expected.empty())
    recordFirstUse(job);
  else
    job.result.trust = job.pinned ? "pinned" : "recorded";
  return true;
}

void Fetcher::recordFirstUse(FetchJob& job) {
  std::string hash = sha256File(job.target), why;
  if (!pins_.record(job.file->path, hash, why)) progress_.message("fetch: warning: " + why);
  job.result.trust = "first use";
  job.result.message =
      "no published hash: checked and accepted on first use, SHA-256 " + hash + " recorded in " + pins_.file();
}

void Fetcher::transfer(FetchJob& job) {
  std::error_code ec;
  fs::create_directories(fs::path(job.target).parent_path(), ec);
  const std::string part = job.target + ".part";
  std::string error;
  bool refused = false;
  bool got = job.window ? extractWindow(job, part, error, refused) : fetchWhole(job, part, error);
  if (got) {
    error = judge(job, part, refused);
    got = error.empty();
  }
  if (got) got = place(job, part, error);
  progress_.fileDone();
  if (!got) {
    removeQuietly(part);
    return fail(job, refused ? FetchStatus::kRefused : FetchStatus::kFailed, error);
  }
  job.result.status = FetchStatus::kDownloaded;
  job.result.location = job.target;
}

}  // namespace pd
