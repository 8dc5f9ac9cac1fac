// The builder's output files: written whole through a temporary file of a name nobody can
// predict, then renamed; a target that is not a regular file is refused and left as it is, and a
// build that cannot write an output stops without stamping the stage complete.
#include <sys/stat.h>
#include <tiffio.h>
#include <unistd.h>

#include <functional>

#include "image_io.h"
#include "source_fixture.h"

using namespace pd;
using pd::testing::filesUnder;
using pd::testing::readAll;
using pd::testing::runProgram;
using pd::testing::Scratch;
using pd::testing::writeAll;
namespace fs = std::filesystem;

namespace {

struct Writer {
  const char* format;
  std::function<bool(const std::string& path)> write;
  std::function<bool(const std::string& path)> readsBack;  // the file holds what was written
};

std::vector<Writer> writers() {
  static const Image rgb(5, 3, 3, 200), rgba(5, 3, 4, 90);
  return {
      {"bytes", [](const std::string& p) { return writeFileAtomic(p, "new bytes", 9); },
       [](const std::string& p) { return readAll(p) == "new bytes"; }},
      {"PNG", [](const std::string& p) { return writePng(p, rgb); },
       [](const std::string& p) {
         Image back;
         return readPng(p, back) && back.width == 5 && back.height == 3 && back.pixels == rgb.pixels;
       }},
      {"JPEG", [](const std::string& p) { return writeJpeg(p, rgb, 95, true); },
       [](const std::string& p) {
         Image back;
         return readJpeg(p, back, 3) && back.width == 5 && back.height == 3;
       }},
      {"TIFF", [](const std::string& p) { return writeTiffRgba(p, rgba); },
       [](const std::string& p) {
         TIFF* t = TIFFOpen(p.c_str(), "r");
         if (!t) return false;
         std::uint32_t w = 0, h = 0;
         std::uint16_t samples = 0;
         TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &w);
         TIFFGetField(t, TIFFTAG_IMAGELENGTH, &h);
         TIFFGetField(t, TIFFTAG_SAMPLESPERPIXEL, &samples);
         TIFFClose(t);
         return w == 5 && h == 3 && samples == 4;
       }},
  };
}

mode_t currentUmask() {
  mode_t m = ::umask(0);
  ::umask(m);
  return m;
}

// Targets that are not regular files, and how to tell each is still what it was.
struct Target {
  const char* what;
  std::function<void(const std::string& path, const std::string& victim)> make;
  std::function<bool(const std::string& path)> unchanged;
};

std::vector<Target> irregularTargets() {
  auto kind = [](const std::string& p) {
    struct stat st;
    return ::lstat(p.c_str(), &st) == 0 ? st.st_mode & S_IFMT : 0;
  };
  return {
      {"a link to another file",
       [](const std::string& p, const std::string& victim) { ASSERT_EQ(::symlink(victim.c_str(), p.c_str()), 0); },
       [kind](const std::string& p) { return kind(p) == S_IFLNK; }},
      {"a folder", [](const std::string& p, const std::string&) { fs::create_directories(p); },
       [kind](const std::string& p) { return kind(p) == S_IFDIR; }},
      {"a named pipe", [](const std::string& p, const std::string&) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
       [kind](const std::string& p) { return kind(p) == S_IFIFO; }},
  };
}

}  // namespace

TEST(OutputFiles, ANewFileIsWholeWithTheUsualModeAndNothingElseIsLeftBeside) {
  for (const auto& w : writers()) {
    SCOPED_TRACE(w.format);
    Scratch s;
    fs::create_directories(s / "out");
    const std::string path = s / "out/file";
    writeAll(path, "an older version");
    ASSERT_TRUE(w.write(path));
    EXPECT_TRUE(w.readsBack(path));
    struct stat st;
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~currentUmask());
    EXPECT_EQ(filesUnder(s / "out"), std::vector<std::string>{"file"});
  }
}

TEST(OutputFiles, ATargetThatIsNotARegularFileIsRefusedAndLeftAsItIs) {
  for (const auto& w : writers())
    for (const auto& t : irregularTargets()) {
      SCOPED_TRACE(std::string(w.format) + " onto " + t.what);
      Scratch s;
      fs::create_directories(s / "out");
      writeAll(s / "victim", "precious");
      const std::string path = s / "out/file";
      t.make(path, s / "victim");
      EXPECT_FALSE(w.write(path));
      EXPECT_TRUE(t.unchanged(path));
      EXPECT_EQ(readAll(s / "victim"), "precious");
      EXPECT_EQ(std::distance(fs::directory_iterator(s / "out"), fs::directory_iterator()), 1);  // no temporary
    }
}

TEST(OutputFiles, LinksPlantedAtGuessableTemporaryNamesAreNeverWrittenThrough) {
  for (const auto& w : writers()) {
    SCOPED_TRACE(w.format);
    Scratch s;
    fs::create_directories(s / "out");
    const std::string path = s / "out/file", pid = std::to_string(::getpid());
    const std::vector<std::string> guesses = {path + ".tmp" + pid, path + ".tmp-" + pid, path + ".tmp", path + ".part"};
    for (size_t i = 0; i < guesses.size(); ++i) {
      writeAll(s / ("victim" + std::to_string(i)), "precious");
      ASSERT_EQ(::symlink((s / ("victim" + std::to_string(i))).c_str(), guesses[i].c_str()), 0);
    }
    ASSERT_TRUE(w.write(path));
    EXPECT_TRUE(w.readsBack(path));
    for (size_t i = 0; i < guesses.size(); ++i) EXPECT_EQ(readAll(s / ("victim" + std::to_string(i))), "precious");
  }
}

TEST(OutputFiles, ABuildThatCannotWriteAnOutputStopsAndStampsNothing) {
  for (const auto& t : irregularTargets()) {
    SCOPED_TRACE(t.what);
    Scratch s;
    fs::create_directories(s / "out");
    writeAll(s / "victim", "precious");
    const std::string moon = s / "out/moon0.png";  // the first picture of the first stage that runs
    t.make(moon, s / "victim");
    auto run = runProgram(PANORAMA_DATA_PROGRAM,
                          {"build", "--out", s / "out", "--no-shared", "--cache", s / "cache", "--npm", s / "npm",
                           "--marble", s / "marble", "-j", "2", "--tiles-around", "46.5,9.5,1"});
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("error: " + moon + ": cannot be written: exists and is "), std::string::npos)
        << run.output;
    EXPECT_TRUE(t.unchanged(moon));
    EXPECT_EQ(readAll(s / "victim"), "precious");
    EXPECT_FALSE(fs::exists(s / "out/.stamps/pictures"));
    EXPECT_FALSE(fs::exists(s / "out/.stamps/terrain"));
  }
}

TEST(OutputFiles, TheFlightAssetsRefuseATargetThatIsNotARegularFile) {
  Scratch s;
  fs::create_directories(s / "out");
  writeAll(s / "victim", "precious");
  ASSERT_EQ(::symlink((s / "victim").c_str(), (s / "out/F-18.obj").c_str()), 0);
  auto run = runProgram(PANORAMA_FLIGHT_ASSETS_PROGRAM, {"--out", s / "out"});
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(run.output.find(s / "out/F-18.obj" + ": exists and is a symbolic link"), std::string::npos) << run.output;
  EXPECT_EQ(readAll(s / "victim"), "precious");
}
