#include <gtest/gtest.h>

#include <fstream>

#include "platform/Paths.h"
#include "platform/Plist.h"
#include "platform/UserDefaults.h"
#include "platform/Uuid.h"
#include "tests/support/TileFixture.h"

using namespace platform;
using testsupport::TempDir;

TEST(Plist, RoundTripOfEveryKind) {
  TempDir dir;
  PlistValue d;
  d["int"] = 42;
  d["bool"] = true;
  d["real"] = 2.5;
  d["text"] = "Zürich";
  d["list"] = PlistValue::Array{PlistValue(1), PlistValue("two")};
  d["nested"]["inner"] = false;
  d["date"] = PlistValue::Date{1700000000};
  d["data"] = PlistValue::Data{std::string("\x00\x01\xFF", 3)};
  auto path = dir.path() / "a.plist";
  ASSERT_TRUE(writePlistAtomically(path, d));
  auto read = readPlist(path);
  ASSERT_TRUE(read);
  EXPECT_EQ(*read, d);
  EXPECT_EQ((*read)["text"].stringValue(), "Zürich");
  EXPECT_EQ((*read)["list"].array().size(), 2u);
}

TEST(Plist, TypedReadsConvertLikePropertyListAccessors) {
  struct Case {
    PlistValue value;
    bool b;
    int64_t i;
  } cases[] = {
      {PlistValue(1), true, 1},   {PlistValue(0), false, 0}, {PlistValue(true), true, 1},
      {PlistValue("7"), true, 7}, {PlistValue(), false, 0},  {PlistValue(2.9), true, 2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.value.boolValue(), c.b);
    EXPECT_EQ(c.value.integerValue(), c.i);
  }
  PlistValue d;
  EXPECT_TRUE(d["missing"].isNone());
}

TEST(Plist, MissingOrCorruptFilesReadAsNothing) {
  TempDir dir;
  EXPECT_FALSE(readPlist(dir.path() / "absent.plist"));
  std::ofstream(dir.path() / "bad.plist") << "<plist><dict><key>A</key>";
  EXPECT_FALSE(readPlist(dir.path() / "bad.plist"));
  std::ofstream(dir.path() / "empty.plist");
  EXPECT_FALSE(readPlist(dir.path() / "empty.plist"));
}

TEST(Plist, AtomicWriteLeavesNoTemporaryAndReplacesWhole) {
  TempDir dir;
  auto path = dir.path() / "s.plist";
  PlistValue a;
  a["A"] = 1;
  ASSERT_TRUE(writePlistAtomically(path, a));
  PlistValue b;
  b["B"] = 2;
  ASSERT_TRUE(writePlistAtomically(path, b));
  EXPECT_EQ(*readPlist(path), b);
  int files = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir.path())) ++files;
  EXPECT_EQ(files, 1);
  // A folder in the way: the write fails and says so.
  std::filesystem::create_directories(dir.path() / "blocked.plist" / "x");
  EXPECT_FALSE(writePlistAtomically(dir.path() / "blocked.plist", b));
}

TEST(UserDefaults, PersistOnlyAfterSynchronize) {
  TempDir dir;
  auto file = dir.path() / "defaults.plist";
  {
    UserDefaults d(file);
    d.setBool("firstTimeLaunch", true);
    d.setInteger("appLaunchVersionCount", 3);
    UserDefaults other(file);
    EXPECT_FALSE(other.boolForKey("firstTimeLaunch"));
    ASSERT_TRUE(d.synchronize());
  }
  UserDefaults again(file);
  EXPECT_TRUE(again.boolForKey("firstTimeLaunch"));
  EXPECT_EQ(again.integerForKey("appLaunchVersionCount"), 3);
  EXPECT_FALSE(again.boolForKey("never"));
}

TEST(Uuid, StandardTextFormAndUnique) {
  std::string a = newUuidString(), b = newUuidString();
  EXPECT_NE(a, b);
  ASSERT_EQ(a.size(), 36u);
  for (size_t i : {8u, 13u, 18u, 23u}) EXPECT_EQ(a[i], '-');
  EXPECT_EQ(a.find_first_not_of("0123456789ABCDEF-"), std::string::npos);
}

TEST(Resources, SearchPathOrderAndNamesOnly) {
  TempDir first, second;
  std::ofstream(first.path() / "a.txt") << "1";
  std::ofstream(second.path() / "a.txt") << "2";
  std::ofstream(second.path() / "b.txt") << "3";
  Resources::setSearchPath({first.path(), second.path()});
  EXPECT_EQ(*Resources::find("a.txt"), first.path() / "a.txt");
  EXPECT_EQ(*Resources::find("b", "txt"), second.path() / "b.txt");
  EXPECT_FALSE(Resources::find("../b.txt"));
  EXPECT_FALSE(Resources::find("c.txt"));
  Resources::resetSearchPath();
}

TEST(Paths, XdgFoldersAreCreatedUnderTheVariables) {
  TempDir dir;
  setenv("XDG_DATA_HOME", (dir.path() / "data").c_str(), 1);
  setenv("XDG_CACHE_HOME", (dir.path() / "cache").c_str(), 1);
  EXPECT_EQ(documentsDirectory(), dir.path() / "data" / "panorama");
  EXPECT_EQ(cachesDirectory(), dir.path() / "cache" / "panorama");
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "data" / "panorama"));
  unsetenv("XDG_DATA_HOME");
  unsetenv("XDG_CACHE_HOME");
}
