#include "pickers/PhotoLibrary.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <tuple>

namespace fs = std::filesystem;

namespace pickers {

namespace {
fs::path home() {
  const char* h = std::getenv("HOME");
  return h && *h ? fs::path(h) : fs::path("/tmp");
}

bool isJpeg(const fs::path& path) {
  std::string extension = path.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  return extension == ".jpg" || extension == ".jpeg";
}
}  // namespace

fs::path picturesFolder() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const fs::path file = (config && *config ? fs::path(config) : home() / ".config") / "user-dirs.dirs";
  std::ifstream in(file);
  std::string line;
  const std::string key = "XDG_PICTURES_DIR=";
  while (std::getline(in, line)) {
    if (line.rfind(key, 0) != 0) continue;
    std::string value = line.substr(key.size());
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    if (value.rfind("$HOME", 0) == 0) return home() / value.substr(value.size() > 5 && value[5] == '/' ? 6 : 5);
    if (!value.empty() && value.front() == '/') return value;
  }
  return home() / "Pictures";
}

std::optional<std::vector<LibraryPhoto>> listPhotos(const fs::path& folder, std::string& error) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) {
    error = "cannot read the folder " + folder.string() + ": " + ec.message();
    return std::nullopt;
  }
  std::vector<LibraryPhoto> photos;
  for (const auto& entry : it) {
    std::error_code fileError;
    if (!entry.is_regular_file(fileError) || !isJpeg(entry.path())) continue;
    photos.push_back({entry.path(), readPhotoPlace(entry.path().string())});
  }
  auto key = [](const LibraryPhoto& p) {
    const auto& t = p.place.taken;
    return t ? std::make_tuple(t->year, t->month, t->day, t->hour, t->minute, t->second)
             : std::make_tuple(0, 0, 0, 0, 0, 0);
  };
  std::stable_sort(photos.begin(), photos.end(), [&](const LibraryPhoto& a, const LibraryPhoto& b) {
    const auto ka = key(a), kb = key(b);
    if (ka != kb) return ka > kb;  // newest first; no date (all zero) last
    return a.path.filename() < b.path.filename();
  });
  return photos;
}

FolderState folderState(const fs::path& folder) {
  std::error_code ec;
  const auto status = fs::status(folder, ec);
  if (status.type() == fs::file_type::not_found) return FolderState::kMissing;
  if (!ec && status.type() != fs::file_type::directory) return FolderState::kNotAFolder;
  fs::directory_iterator it(folder, ec);
  return ec ? FolderState::kUnreadable : FolderState::kReadable;
}

std::string displayedFolder(const fs::path& folder) {
  std::string h = home().lexically_normal().string();
  while (h.size() > 1 && h.back() == '/') h.pop_back();
  const std::string f = folder.lexically_normal().string();
  if (h.size() > 1 && f.rfind(h, 0) == 0 && (f.size() == h.size() || f[h.size()] == '/'))
    return "~" + f.substr(h.size());
  return f;
}

fs::path typedFolder(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  const std::string t = text.substr(first, text.find_last_not_of(" \t") - first + 1);
  if (t == "~") return home();
  if (t.rfind("~/", 0) == 0) return home() / t.substr(2);
  return t;
}

}  // namespace pickers
