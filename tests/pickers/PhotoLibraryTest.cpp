#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "pickers/PhotoLibrary.h"
#include "tests/support/PhotoFixture.h"
#include "tests/support/TileFixture.h"

using pickers::PhotoStatus;

TEST(PhotoLibrary, PhotosAreListedNewestFirstWithWhatEachOffers) {
  testsupport::TempDir dir;
  const auto f = dir.path();
  testsupport::writeTaggedPhoto(f / "old.jpg", {46.02, 7.75, "2024:02:01 10:00:00"});
  testsupport::writeTaggedPhoto(f / "new.JPG", {46.5, 7.5, "2026:07:01 21:45:00"});
  testsupport::writeTaggedPhoto(f / "paris.jpeg", {48.85, 2.35, "2025:05:05 12:00:00"});
  testsupport::writeTaggedPhoto(f / "b-nogps.jpg", {std::nullopt, std::nullopt, "2023:01:01 09:00:00"});
  testsupport::writeTaggedPhoto(f / "a-noexif.jpg", {std::nullopt, std::nullopt, "", false});
  std::ofstream(f / "notes.txt") << "not a photo";
  std::filesystem::create_directory(f / "sub.jpg");  // a folder, not a photo

  std::string error;
  auto photos = pickers::listPhotos(f, error);
  ASSERT_TRUE(photos) << error;
  struct Expected {
    const char* name;
    PhotoStatus status;
  } expected[] = {
      {"new.JPG", PhotoStatus::kUsable},      {"paris.jpeg", PhotoStatus::kOutsideArea},
      {"old.jpg", PhotoStatus::kUsable},      {"b-nogps.jpg", PhotoStatus::kNoPosition},
      {"a-noexif.jpg", PhotoStatus::kNoExif},
  };
  ASSERT_EQ(photos->size(), std::size(expected));
  for (size_t i = 0; i < photos->size(); ++i) {
    EXPECT_EQ((*photos)[i].path.filename(), expected[i].name) << i;
    EXPECT_EQ((*photos)[i].place.status, expected[i].status) << expected[i].name;
  }
}

TEST(PhotoLibrary, AnUnreadableFolderIsAClearErrorAndThePicturesFolderFollowsTheUsersDirectories) {
  std::string error;
  EXPECT_FALSE(pickers::listPhotos("/nonexistent/photos", error));
  EXPECT_NE(error.find("/nonexistent/photos"), std::string::npos);

  testsupport::TempDir dir;
  const std::string oldConfig = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
  const std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
  setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
  setenv("HOME", "/home/someone", 1);
  EXPECT_EQ(pickers::picturesFolder(), "/home/someone/Pictures");
  std::ofstream(dir.path() / "user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                                  "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
  EXPECT_EQ(pickers::picturesFolder(), "/home/someone/Bilder");
  setenv("XDG_CONFIG_HOME", oldConfig.c_str(), 1);
  setenv("HOME", oldHome.c_str(), 1);
}

// A folder named as the user reads and types it (the home folder as "~"), and why one offers no
// photos: missing, a file, or not readable.
TEST(PhotoLibrary, FoldersAreShownAndTypedWithTheHomeAsTildeAndAProblemIsNamed) {
  const std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
  setenv("HOME", "/home/someone/", 1);
  struct Shown {
    const char* folder;
    const char* shown;
  } shown[] = {{"/home/someone/Pictures", "~/Pictures"},
               {"/home/someone", "~"},
               {"/home/someone/./Bilder/", "~/Bilder/"},
               {"/home/someoneelse/Pictures", "/home/someoneelse/Pictures"},
               {"/srv/photos", "/srv/photos"}};
  for (const auto& c : shown) EXPECT_EQ(pickers::displayedFolder(c.folder), c.shown) << c.folder;
  struct Typed {
    const char* text;
    const char* folder;
  } typed[] = {{"  ~/Photos ", "/home/someone/Photos"}, {"~", "/home/someone/"},      {"/srv/photos", "/srv/photos"},
               {"relative/folder", "relative/folder"},  {"~someone/x", "~someone/x"}, {"   ", ""}};
  for (const auto& c : typed) EXPECT_EQ(pickers::typedFolder(c.text), std::filesystem::path(c.folder)) << c.text;
  setenv("HOME", oldHome.c_str(), 1);

  testsupport::TempDir dir;
  std::ofstream(dir.path() / "photo.jpg") << "not a folder";
  EXPECT_EQ(pickers::folderState(dir.path()), pickers::FolderState::kReadable);
  EXPECT_EQ(pickers::folderState(dir.path() / "missing"), pickers::FolderState::kMissing);
  EXPECT_EQ(pickers::folderState(dir.path() / "photo.jpg"), pickers::FolderState::kNotAFolder);
}
