#include <gtest/gtest.h>

#include <cmath>

#include "settings/Manager.h"
#include "tests/support/TileFixture.h"

using namespace settings;
using testsupport::TempDir;

namespace {
class Store : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Resources::setSearchPath({testsupport::repositoryResources()});
    ManagerEnvironment env;
    env.documents = dir.path() / "documents";
    env.caches = dir.path() / "caches";
    env.bundleVersion = "test";
    env.defaults = &defaults;
    env.now = platform::instantFromUtc({2026, 7, 1, 10, 0, 0});
    m = std::make_unique<Manager>(env);
  }
  void TearDown() override { platform::Resources::resetSearchPath(); }
  TempDir dir;
  platform::UserDefaults defaults{dir.path() / "defaults.plist"};
  std::unique_ptr<Manager> m;
};
}  // namespace

TEST_F(Store, EveryLoadForcesTheSixEffects) {
  m->settingDictionary["LIGHT"] = false;
  m->settingDictionary["SHADOWS"] = true;
  m->settingDictionary["BIG_TEXT"] = false;
  m->loadSettings();
  EXPECT_TRUE(m->useLight);
  EXPECT_FALSE(m->useShadows);
  EXPECT_TRUE(m->useBigText && m->useGrain && m->useFieldBlur && m->useAtmosphere);
  auto stored = *platform::readPlist(m->settingPath);
  EXPECT_TRUE(stored["LIGHT"].boolValue());
  EXPECT_FALSE(stored["SHADOWS"].boolValue());
}

TEST_F(Store, StartTargetTable) {
  struct Case {
    int value;
    int mode;
  } cases[] = {{4, 2}, {1, 9}, {2, 0}, {7, 3}, {11, 10}, {12, 10}, {0, 10}};
  m->changeStartTarget(11);
  for (const auto& c : cases) {
    m->changeStartTarget(c.value);
    EXPECT_EQ(m->startingTargetMode, c.mode) << c.value;
    EXPECT_EQ(platform::readPlist(m->settingPath).value()["START_TARGET"].intValue(), c.value);
  }
}

TEST_F(Store, StartRenderIsIgnoredInFastModeAndStartModeIsStored) {
  m->changeStartRender(3);
  EXPECT_EQ(m->startingDisplayMode, 2);
  m->setFastMode(true);
  m->changeStartRender(1);
  EXPECT_EQ(m->startingDisplayMode, 2);
  m->changeStartMode(1);
  EXPECT_EQ(platform::readPlist(m->settingPath).value()["START_MODE"].intValue(), 1);
  m->settingDictionary["SLOPE"] = true;
  m->showSlope = false;
  m->resetSlopeAndDayLightAccordingToSettings();
  EXPECT_TRUE(m->showSlope);
}

TEST_F(Store, SelectedDayIsUsedOnlyWhenItParses) {
  m->settingDictionary["DAY_SELECTION"] = true;
  m->settingDictionary["SELECTED_DAY"] = "2026-01-10 08:30";
  m->loadSettings();
  ASSERT_TRUE(m->daySelected);
  m->checkDate(std::nullopt);
  EXPECT_EQ(m->myMonth, 1);
  EXPECT_EQ(m->myHour, 8);
  EXPECT_EQ(m->myMinute, 30);
  EXPECT_FALSE(m->summerDay);
  EXPECT_FALSE(m->summerTexture);  // January: winter colours

  m->settingDictionary["SELECTED_DAY"] = "-";
  m->loadSettings();
  EXPECT_FALSE(m->daySelected);
  m->checkDate(std::nullopt);  // the present moment of the test: 1 July 12:00 civil
  EXPECT_EQ(m->myMonth, 7);
  EXPECT_EQ(m->myHour, 12);
  EXPECT_TRUE(m->summerDay);
  EXPECT_TRUE(m->summerTexture);
}

TEST_F(Store, SummerTimeLimitsAndSeason) {
  auto inJuly = platform::instantFromUtc({2026, 7, 1, 10, 0, 0});
  EXPECT_EQ(platform::utcFromInstant(m->getSummerTime(1, inJuly)), (platform::CivilDateTime{2026, 3, 29, 3, 0, 0}));
  EXPECT_EQ(platform::utcFromInstant(m->getSummerTime(0, inJuly)), (platform::CivilDateTime{2026, 10, 25, 3, 0, 0}));
  m->winter = 1;
  m->checkDate(inJuly);
  EXPECT_FALSE(m->summerTexture);
  m->winter = 2;
  m->checkDate(platform::instantFromUtc({2026, 12, 24, 10, 0, 0}));
  EXPECT_TRUE(m->summerTexture);
  EXPECT_FALSE(m->summerDay);
}

// The refraction coefficient and the far field come from the settings when they are there.
TEST_F(Store, RefractionAndFarFieldSettings) {
  m->loadSettings();
  EXPECT_DOUBLE_EQ(m->refraction, 0.13);
  EXPECT_TRUE(m->farField);
  m->settingDictionary["REFRACTION"] = 0.2;
  m->settingDictionary["FAR_FIELD"] = false;
  m->loadSettings();
  EXPECT_DOUBLE_EQ(m->refraction, 0.2);
  EXPECT_FALSE(m->farField);
}

// Coefficients between straight lines (0) and lines bent as much as the earth (1) are taken; the
// others are refused with the value named.
TEST(Refraction, RangeOfTheCoefficient) {
  for (double k : {0.0, 0.13, 0.5, 1.0}) EXPECT_EQ(refractionProblem(k), "") << k;
  for (double k : {-0.01, 1.01, 7.0, std::nan(""), HUGE_VAL}) {
    const std::string problem = refractionProblem(k);
    EXPECT_NE(problem.find("out of range"), std::string::npos) << k;
    EXPECT_NE(problem.find("between 0"), std::string::npos) << k;
  }
  EXPECT_NE(refractionProblem(1.5).find("1.5"), std::string::npos);
}

TEST_F(Store, TheLabelLayoutIsStoredAndAValueNoReaderTakesIsNamed) {
  // The shipped settings have no layout: the focus fan, and the file stays readable.
  EXPECT_EQ(m->labelLayout, 0);
  EXPECT_EQ(m->settingOutOfRange(), "");
  ASSERT_TRUE(platform::readPlist(m->settingPath));
  m->changeLabelLayout(1);
  EXPECT_EQ(m->labelLayout, 1);
  EXPECT_EQ(platform::readPlist(m->settingPath).value()["LABEL_LAYOUT"].intValue(), 1);
  m->changeLabelLayout(3);  // not a layout: nothing changes
  EXPECT_EQ(platform::readPlist(m->settingPath).value()["LABEL_LAYOUT"].intValue(), 1);
  m->loadSettings();
  EXPECT_EQ(m->labelLayout, 1);

  struct Case {
    platform::PlistValue value;
    bool accepted;
  } cases[] = {{0, true}, {1, true}, {2, false}, {-1, false}, {"skyline", false}, {true, false}};
  for (const auto& c : cases) {
    m->settingDictionary["LABEL_LAYOUT"] = c.value;
    const std::string problem = m->settingOutOfRange();
    if (c.accepted) {
      EXPECT_EQ(problem, "") << c.value.stringValue();
    } else {
      EXPECT_NE(problem.find("LABEL_LAYOUT"), std::string::npos) << problem;
      EXPECT_NE(problem.find("0 (the focus fan of labels) or 1 (the skyline)"), std::string::npos) << problem;
    }
  }
}
