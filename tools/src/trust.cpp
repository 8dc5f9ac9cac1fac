#include "trust.h"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "output_file.h"

namespace pd {

namespace {

bool isHexDigest(const std::string& s) {
  if (s.size() != 64) return false;
  for (char c : s)
    if (!std::isxdigit(static_cast<unsigned char>(c)) || std::isupper(static_cast<unsigned char>(c))) return false;
  return true;
}

// The host of an http(s) address, without brackets, user or port; lower case.
std::string hostOf(const std::string& url) {
  size_t start = url.find("://");
  if (start == std::string::npos) return {};
  start += 3;
  size_t end = url.find_first_of("/?#", start);
  std::string authority = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
  if (size_t at = authority.rfind('@'); at != std::string::npos) authority = authority.substr(at + 1);
  std::string host;
  if (!authority.empty() && authority[0] == '[') {
    host = authority.substr(1, authority.find(']') - 1);
  } else {
    host = authority.substr(0, authority.find(':'));
  }
  for (char& c : host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return host;
}

}  // namespace

PinBook::PinBook(std::string file) : file_(std::move(file)) {
  std::ifstream in(file_);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string hash, path;
    if (fields >> hash >> path && isHexDigest(hash)) pins_[path] = hash;
  }
}

std::optional<std::string> PinBook::recorded(const std::string& path) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = pins_.find(path);
  if (it == pins_.end()) return std::nullopt;
  return it->second;
}

bool PinBook::record(const std::string& path, const std::string& hash, std::string& error) {
  std::lock_guard<std::mutex> lock(mutex_);
  FILE* out = openNamedFile(file_, true, &error);
  if (!out) return false;
  bool ok = std::fprintf(out, "%s  %s\n", hash.c_str(), path.c_str()) > 0;
  ok = std::fclose(out) == 0 && ok;
  if (!ok) {
    error = "cannot write " + file_;
    return false;
  }
  pins_[path] = hash;
  return true;
}

bool isLoopbackAddress(const std::string& url) {
  const std::string host = hostOf(url);
  if (host == "localhost" || host == "::1") return true;
  // 127.a.b.c, four decimal parts.
  int parts = 0;
  std::istringstream in(host);
  for (std::string part; std::getline(in, part, '.');) {
    if (part.empty() || part.size() > 3 || part.find_first_not_of("0123456789") != std::string::npos) return false;
    if (parts++ == 0 && part != "127") return false;
  }
  return parts == 4 && host.back() != '.';
}

std::string firstUseRefusal(const std::string& url, bool requirePinned) {
  if (requirePinned) return "it has no pinned SHA-256 in the source list, and --require-pinned takes only pinned files";
  if (url.rfind("https://", 0) == 0) return {};
  if (url.rfind("http://", 0) == 0 && isLoopbackAddress(url)) return {};
  return "it has no pinned SHA-256, and a file is taken on trust only over HTTPS (or from this machine), not from " +
         url;
}

std::string changedSinceFirstUseAdvice(const PinBook& pins, const std::string& path) {
  return "If the origin has published a new version that you want, delete the line of " + path + " in " + pins.file() +
         " (and the cached copy) and fetch again; otherwise keep the copy you have.";
}

}  // namespace pd
