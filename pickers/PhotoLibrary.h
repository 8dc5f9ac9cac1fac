#pragma once
// The photo picker's library: the JPEG photos of a folder with what each offers as an observer
// position (read from its EXIF block), newest first.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "pickers/PhotoLocation.h"

namespace pickers {

struct LibraryPhoto {
  std::filesystem::path path;
  PhotoPlace place;
};

// The user's pictures folder: XDG_PICTURES_DIR of $XDG_CONFIG_HOME/user-dirs.dirs (or
// ~/.config/user-dirs.dirs), else ~/Pictures.
std::filesystem::path picturesFolder();

// The JPEG files (".jpg", ".jpeg", any case) directly inside `folder`, each with its place,
// newest first by the date the photo was taken; photos without a date follow, by name. Nothing
// (and `error` set) when the folder cannot be read.
std::optional<std::vector<LibraryPhoto>> listPhotos(const std::filesystem::path& folder, std::string& error);

// Why a folder offers no photos, for a message in words.
enum class FolderState { kReadable, kMissing, kNotAFolder, kUnreadable };
FolderState folderState(const std::filesystem::path& folder);

// A folder as the user reads it: the home folder as "~" ("~/Pictures"), any other path as it is.
std::string displayedFolder(const std::filesystem::path& folder);
// A folder as the user typed it: spaces around it dropped, a leading "~" for the home folder; an
// empty path for an empty text.
std::filesystem::path typedFolder(const std::string& text);

}  // namespace pickers
