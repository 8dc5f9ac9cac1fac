#include <gtest/gtest.h>

#include <fstream>

#include "settings/Manager.h"
#include "tests/support/TileFixture.h"

using namespace settings;
using platform::PlistValue;
using testsupport::TempDir;
namespace fs = std::filesystem;

namespace {

class DataSetup : public ::testing::Test {
 protected:
  void SetUp() override {
    // Shipped resources: the repository's property lists plus small catalogues.
    resources = dir.path() / "resources";
    fs::create_directories(resources);
    for (const char* name : {"userSetting.plist", "userTarget.plist", "update.plist"})
      fs::copy_file(testsupport::repositoryResources() / name, resources / name);
    for (const char* name :
         {"cityCoord.txt", "cityCoord_all.txt", "peakCoord.txt", "starCoord.txt", "constellationCoord.txt",
          "userCoord.txt", "passCoord.txt", "glacierCoord.txt", "seeCoord.txt", "buildingCoord.txt"})
      std::ofstream(resources / name) << "shipped " << name << "\n";
    platform::Resources::setSearchPath({resources});
  }
  void TearDown() override { platform::Resources::resetSearchPath(); }

  std::unique_ptr<Manager> launch(const std::string& version) {
    ManagerEnvironment env;
    env.documents = dir.path() / "documents";
    env.caches = dir.path() / "caches";
    env.bundleVersion = version;
    env.defaults = &defaults;
    env.device.cores = 4;
    env.device.memoryBytes = 8ull << 30;
    env.device.renderer = DeviceCapabilities::Renderer::Hardware;
    return std::make_unique<Manager>(env);
  }
  fs::path documents() const { return dir.path() / "documents"; }

  TempDir dir;
  fs::path resources;
  platform::UserDefaults defaults{dir.path() / "defaults.plist"};
};

}  // namespace

TEST_F(DataSetup, FirstLaunchInstallsFilesFlagsIdentityAndPreset) {
  auto m = launch("1.0");
  EXPECT_TRUE(fs::exists(documents() / "userTarget.plist"));
  EXPECT_TRUE(fs::exists(documents() / "userSetting.plist"));
  for (const char* flag :
       {"firstTimeLaunch", "firstLaunchEngine", "firstPhotoMode", "planeGyroControl", "firstVersionLaunch"})
    EXPECT_TRUE(defaults.boolForKey(flag)) << flag;
  EXPECT_EQ(m->coordinatePathDictionnary.size(), 10u);
  EXPECT_EQ(m->coordinatePath(2), (dir.path() / "caches" / "peakCoord.txt").string());
  EXPECT_EQ(m->coordinatePath(9), "");  // the dynamic kind has no catalogue
  EXPECT_TRUE(fs::exists(m->coordinatePath(10)));
  EXPECT_FALSE(m->errorFileNotFound);
  EXPECT_EQ(m->userID.size(), 36u);
  EXPECT_EQ(m->appLaunchVersionCount, 1);
  // 4 cores, 8 GiB and a hardware renderer: the very high preset, stored.
  EXPECT_EQ(m->appliedPreset, GraphicsPreset::VeryHigh);
  auto stored = platform::readPlist(documents() / "userSetting.plist");
  EXPECT_EQ((*stored)["IMAGE_NUMBER"].intValue(), 169);
  EXPECT_EQ((*stored)["USER"].stringValue(), m->userID);
  EXPECT_EQ((*platform::readPlist(documents() / "update.plist"))["UPDATE"].stringValue(), "1.0");
}

TEST_F(DataSetup, SecondLaunchOfTheSameVersionOnlyRestoresMissingCatalogues) {
  auto first = launch("1.0");
  std::string user = first->userID;
  first->settingDictionary["IMAGE_NUMBER"] = 81;
  first->writeSettings();
  std::ofstream(first->coordinatePath(0)) << "downloaded\n";
  fs::remove(first->coordinatePath(2));
  defaults.setBool("firstLaunchEngine", false);
  defaults.setBool("firstTimeLaunch", false);
  defaults.synchronize();

  auto second = launch("1.0");
  EXPECT_EQ(second->userID, user);
  EXPECT_EQ(second->neighboorsImagesNumber, 81);
  EXPECT_FALSE(second->resetGraphics);
  EXPECT_FALSE(defaults.boolForKey("firstLaunchEngine"));
  std::ifstream city(second->coordinatePath(0));
  std::string line;
  std::getline(city, line);
  EXPECT_EQ(line, "downloaded");
  EXPECT_TRUE(fs::exists(second->coordinatePath(2)));
  EXPECT_EQ(second->appLaunchVersionCount, 2);
}

TEST_F(DataSetup, VersionChangeKeepsTheUsersSettingsAndIdentity) {
  auto first = launch("1.0");
  std::string user = first->userID;
  // The user's choices, one stored as an integer flag, and a key the old version never wrote.
  first->settingDictionary["IMAGE_NUMBER"] = 121;
  first->settingDictionary["WINTER"] = 2;
  first->settingDictionary["DAY_LIGHT"] = true;
  first->settingDictionary["SELECTED_DAY"] = "2026-07-01 12:00";
  first->settingDictionary["LABEL_LAYOUT"] = 1;
  first->settingDictionary.erase("PERFORMANCES");
  first->writeSettings();
  std::ofstream(first->coordinatePath(0)) << "old catalogue\n";
  defaults.setBool("firstLaunchEngine", false);
  defaults.setBool("firstVersionLaunch", false);
  defaults.setBool("firstTimeLaunch", false);
  defaults.synchronize();

  auto second = launch("2.0");
  EXPECT_TRUE(defaults.boolForKey("firstVersionLaunch"));
  EXPECT_TRUE(defaults.boolForKey("firstLaunchEngine"));
  EXPECT_TRUE(second->resetGraphics);
  auto stored = *platform::readPlist(documents() / "userSetting.plist");
  EXPECT_EQ(stored["USER"].stringValue(), user);
  EXPECT_EQ(stored["WINTER"].intValue(), 2);
  EXPECT_TRUE(stored["DAY_LIGHT"].boolValue());
  EXPECT_EQ(stored["SELECTED_DAY"].stringValue(), "2026-07-01 12:00");
  EXPECT_EQ(stored["LABEL_LAYOUT"].intValue(), 1);
  EXPECT_EQ(second->labelLayout, 1);
  EXPECT_TRUE(stored.contains("PERFORMANCES"));
  EXPECT_EQ((*platform::readPlist(documents() / "update.plist"))["UPDATE"].stringValue(), "2.0");
  std::ifstream city(second->coordinatePath(0));
  std::string line;
  std::getline(city, line);
  EXPECT_EQ(line, "shipped cityCoord.txt");
}

TEST_F(DataSetup, MissingPeakCatalogueIsReported) {
  fs::remove(resources / "peakCoord.txt");
  auto m = launch("1.0");
  EXPECT_TRUE(m->errorFileNotFound);
}

TEST_F(DataSetup, CorruptFilesAreKeptAsideAndTheSettingsStartFromTheShippedOnes) {
  launch("1.0");
  std::ofstream(documents() / "userSetting.plist") << "<plist><dict><key>IMA";
  std::ofstream(documents() / "userTarget.plist") << "garbage";
  auto m = launch("1.0");
  EXPECT_GT(m->neighboorsImagesNumber, 0);
  EXPECT_TRUE(m->targetArray.isArray());
  EXPECT_TRUE(fs::exists(documents() / "userSetting.plist.corrupt-1"));
  EXPECT_TRUE(fs::exists(documents() / "userTarget.plist.corrupt-1"));
  EXPECT_TRUE(platform::readPlist(documents() / "userSetting.plist")->isDictionary());
  EXPECT_EQ(m->userID.size(), 36u);
}

// A second corruption is kept in a copy of its own: the first kept copy is still there, unchanged.
TEST_F(DataSetup, EachCorruptionIsKeptInANewNumberedCopy) {
  launch("1.0");
  const std::string first = "<plist><dict><key>IMA", second = "<plist><array><integer>1";
  std::ofstream(documents() / "userSetting.plist") << first;
  launch("1.0");
  std::ofstream(documents() / "userSetting.plist") << second;
  auto m = launch("1.0");
  EXPECT_EQ(platform::readFile(documents() / "userSetting.plist.corrupt-1"), first);
  EXPECT_EQ(platform::readFile(documents() / "userSetting.plist.corrupt-2"), second);
  EXPECT_TRUE(platform::readPlist(documents() / "userSetting.plist")->isDictionary());
  EXPECT_GT(m->neighboorsImagesNumber, 0);
}

// 30,000 nested arrays in the settings (450 KB) are a corrupt file like any other: kept aside,
// and the program starts from the shipped settings.
TEST_F(DataSetup, ADeeplyNestedSettingsFileIsKeptAsideAndTheShippedOnesUsed) {
  launch("1.0");
  std::string nested = "<?xml version=\"1.0\"?><plist version=\"1.0\">";
  for (int i = 0; i < 30000; ++i) nested += "<array>";
  for (int i = 0; i < 30000; ++i) nested += "</array>";
  nested += "</plist>";
  std::ofstream(documents() / "userSetting.plist") << nested;
  auto m = launch("1.0");
  EXPECT_EQ(platform::readFile(documents() / "userSetting.plist.corrupt-1"), nested);
  EXPECT_TRUE(platform::readPlist(documents() / "userSetting.plist")->isDictionary());
  EXPECT_EQ(m->userID.size(), 36u);
}

TEST_F(DataSetup, ARebuiltDataSetHasANewStamp) {
  std::string before = dataSetStamp();
  EXPECT_FALSE(before.empty());
  std::ofstream(resources / "peakCoord.txt", std::ios::app) << "Balmhorn\t46.4250600\t7.6935200\t1\t370\n";
  EXPECT_NE(dataSetStamp(), before);
  platform::Resources::setSearchPath({dir.path() / "nothing"});
  EXPECT_EQ(dataSetStamp(), "");
}

// Once the first launch is over, the stored graphics choices are the user's: a preset chosen then
// (as --preset or the settings screen store it) is still the one in use at the next start, and a
// choice changed one by one is no preset at all.
TEST_F(DataSetup, AStoredPresetLastsOnceTheFirstLaunchIsOver) {
  {
    auto first = launch("1.0");  // the machine's preset: very high
    EXPECT_EQ(first->storedPreset(), GraphicsPreset::VeryHigh);
    first->setMediumGraphics();
    defaults.setBool("firstTimeLaunch", false);
  }
  auto second = launch("1.0");
  EXPECT_EQ(second->storedPreset(), GraphicsPreset::Medium);
  EXPECT_EQ(second->neighboorsImagesNumber, 81);
  EXPECT_EQ(second->viewAngle, 2);

  second->settingDictionary["IMAGE_NUMBER"] = 121;
  second->writeSettings();
  auto third = launch("1.0");
  EXPECT_EQ(third->neighboorsImagesNumber, 121);
  EXPECT_FALSE(third->storedPreset().has_value());

  // While the first launch is not over, each start chooses the machine's preset again.
  third->setMediumGraphics();
  defaults.setBool("firstTimeLaunch", true);
  EXPECT_EQ(launch("1.0")->storedPreset(), GraphicsPreset::VeryHigh);
}
