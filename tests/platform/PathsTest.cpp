// Reading and writing the program's files: whole files written through a temporary file of their
// own, never through a link or over something that is not a regular file, never into a folder
// that does not exist; folders, devices and pipes never read as files.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <sstream>

#include "platform/Paths.h"
#include "tests/support/TileFixture.h"

namespace fs = std::filesystem;

namespace {

std::string contentOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> namesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

TEST(Paths, AWrittenFileReplacesTheOldOneWholeAndNothingElseStaysInItsFolder) {
  testsupport::TempDir dir;
  const fs::path target = dir.path() / "out.json";
  ASSERT_TRUE(platform::writeFileAtomically(target, "first"));
  ASSERT_TRUE(platform::writeFileAtomically(target, "second, longer"));
  EXPECT_EQ(contentOf(target), "second, longer");
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"out.json"});
  // A bare name is a file of the working folder.
  const fs::path before = fs::current_path();
  fs::current_path(dir.path());
  EXPECT_EQ(platform::writeFile("bare.txt", "x"), std::nullopt);
  fs::current_path(before);
  EXPECT_EQ(contentOf(dir.path() / "bare.txt"), "x");
}

TEST(Paths, WhatIsNotARegularFileAtTheTargetIsLeftAsItWas) {
  testsupport::TempDir dir;
  const fs::path victim = dir.path() / "victim.txt";
  std::ofstream(victim) << "keep me";
  const fs::path pipe = dir.path() / "pipe", folder = dir.path() / "folder", link = dir.path() / "link.png";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  fs::create_directory(folder);
  fs::create_symlink(victim, link);
  const struct {
    fs::path target;
    const char* message;
    fs::file_type type;
  } cases[] = {
      {pipe, " is not a regular file (a device, pipe or socket)", fs::file_type::fifo},
      {folder, " is a folder, not a file", fs::file_type::directory},
      {link, " is a symbolic link, not a file", fs::file_type::symlink},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    EXPECT_FALSE(platform::writeFileAtomically(c.target, "new bytes"));
    EXPECT_EQ(fs::symlink_status(c.target).type(), c.type);
    const auto error = platform::writeFile(c.target, "new bytes");
    ASSERT_TRUE(error);
    EXPECT_EQ(*error, c.target.string() + c.message);
    EXPECT_EQ(platform::outputFileError(c.target), error);
  }
  EXPECT_EQ(contentOf(victim), "keep me");
  EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"folder", "link.png", "pipe", "victim.txt"}));
}

TEST(Paths, ALinkPlantedUnderATemporaryNameIsNotWrittenThrough) {
  testsupport::TempDir dir;
  const fs::path victim = dir.path() / "victim.txt", target = dir.path() / "snapshot.png";
  std::ofstream(victim) << "keep me";
  // The names a writer of this process could be expected to pick beside its target.
  for (const std::string& suffix :
       std::vector<std::string>{".tmp", ".tmp-" + std::to_string(::getpid()), "~", ".new"}) {
    fs::path planted = target;
    planted += suffix;
    fs::create_symlink(victim, planted);
  }
  ASSERT_TRUE(platform::writeFileAtomically(target, "picture"));
  EXPECT_EQ(contentOf(victim), "keep me");
  EXPECT_EQ(contentOf(target), "picture");
  EXPECT_EQ(fs::symlink_status(target).type(), fs::file_type::regular);
}

TEST(Paths, AMissingFolderIsRefusedByNameAndNotCreated) {
  testsupport::TempDir dir;
  const fs::path missing = dir.path() / "missing";
  EXPECT_FALSE(platform::writeFileAtomically(missing / "deeper" / "x.png", "picture"));
  EXPECT_FALSE(fs::exists(missing));
  EXPECT_EQ(platform::writeFile(missing / "x.png", "picture"), "the folder " + missing.string() + " does not exist");
  std::ofstream(dir.path() / "plain") << "a file";
  EXPECT_EQ(platform::outputFileError(dir.path() / "plain" / "x.png"),
            (dir.path() / "plain").string() + " is not a folder");
  EXPECT_EQ(platform::outputFileError(""), "no file name given");
  EXPECT_EQ(platform::outputFileError(dir.path() / "new.png"), std::nullopt);
  EXPECT_FALSE(fs::exists(dir.path() / "new.png"));
}

TEST(Paths, AWriteThatFailsHalfWayLeavesTheOldFileAndNoTemporary) {
  testsupport::TempDir dir;
  const fs::path target = dir.path() / "userCoord.txt";
  std::ofstream(target) << "old";
  // A child process whose files may not grow beyond 8 bytes: the write stops half-way.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{8, 8};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const auto error = platform::writeFile(target, "a catalogue longer than eight bytes");
    ::_exit(error && error->find("File too large") != std::string::npos ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child's write did not fail as expected";
  EXPECT_EQ(contentOf(target), "old");
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"userCoord.txt"});
}

TEST(Paths, FoldersAndDevicesAreNotReadAsFiles) {
  testsupport::TempDir dir;
  std::ofstream(dir.path() / "script.txt") << "state\n";
  EXPECT_EQ(platform::readFile(dir.path() / "script.txt"), "state\n");
  EXPECT_EQ(platform::readFile(dir.path()), std::nullopt);
  EXPECT_EQ(platform::readFile("/dev/null"), std::nullopt);
  EXPECT_EQ(platform::readFile(dir.path() / "absent.txt"), std::nullopt);
  // Files of the kernel's that report no size are read whole.
  const auto meminfo = platform::readFile("/proc/self/status");
  ASSERT_TRUE(meminfo);
  EXPECT_NE(meminfo->find("Pid:"), std::string::npos);
}

TEST(Paths, InputFilesAreRefusedWithTheReason) {
  testsupport::TempDir dir;
  const fs::path file = dir.path() / "replay.rec", pipe = dir.path() / "pipe";
  std::ofstream(file) << "0123456789";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const struct {
    fs::path path;
    std::string message;
  } cases[] = {
      {dir.path(), "a folder, not a file"},
      {pipe, "not a regular file (a device, pipe or socket)"},
      {dir.path() / "absent", "No such file or directory"},
      {file / "below", "Not a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(platform::inputFileError(c.path), c.message);
    std::string error;
    EXPECT_EQ(platform::readInputFile(c.path, 100, error), std::nullopt);
    EXPECT_EQ(error, c.message);
  }
  std::string error;
  EXPECT_EQ(platform::readInputFile(file, 10, error), "0123456789");
  EXPECT_EQ(platform::readInputFile(file, 9, error), std::nullopt);
  EXPECT_EQ(error, "larger than 9 bytes");
  EXPECT_EQ(platform::inputFileError(file), std::nullopt);
}
