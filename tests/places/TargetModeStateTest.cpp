#include <gtest/gtest.h>

#include "places/PlaceKinds.h"
#include "places/TargetModeState.h"
#include "tests/support/TileFixture.h"

namespace {

using namespace places;

class TargetModeStateTest : public ::testing::Test {
 protected:
  void SetUp() override { testsupport::installTestManager(dir_.path()); }
  testsupport::TempDir dir_;
};

TEST_F(TargetModeStateTest, EachKindSetsItsState) {
  struct Row {
    int kind;
    bool quiz, planeGame;
    float added;  // addedMyAltitude and addedTargetAltitude
    bool starMode, dynamicMode;
    float focusFactor;  // defaultFocusFOV / saveFocusFOV
    const char* mapImage;
    bool gameEnabled;
    float constellationAlpha;
  } rows[] = {
      {kPeak, false, false, 5, false, false, 1, "peak", true, 0},
      {kPeak, true, false, 0, false, false, 1, "peak", true, 0},  // quiz: plain line of sight
      {kPeak, false, true, 0, false, false, 1, "peak", true, 0},  // flight game
      {kCity, false, false, 0, false, false, 1, "city", true, 0},
      {kUser, false, false, 0, false, false, 1, "user", false, 0},
      {kStar, false, false, 0, true, false, 2, "user", false, 0},  // map image left unchanged
      {kStar, true, false, 0, true, false, 1, "user", false, 0},
      {kConstellation, false, false, 0, true, false, 2, "user", false, 0.6f},
      {kDynamic, false, false, 0, false, true, 1, "dynamic", false, 0},
      {kBuilding, false, false, 0, false, false, 1, "building", true, 0},
  };
  for (const auto& row : rows) {
    TargetModeState state;
    state.changeTargetMode(kUser, {});  // a known previous map image
    TargetModeContext context;
    context.gameMode = row.quiz;
    context.planeGameMode = row.planeGame;
    context.saveFocusFOV = 0.25f;
    context.targetNumber = 3;
    context.catalogue = [](int kind) { return settings::Manager::sharedInstance().coordinatePath(kind); };
    state.changeTargetMode(row.kind, context);
    SCOPED_TRACE(row.kind);
    EXPECT_EQ(state.targetMode, row.kind);
    EXPECT_EQ(state.addedMyAltitude, row.added);
    EXPECT_EQ(state.addedTargetAltitude, row.added);
    EXPECT_EQ(state.starMode, row.starMode);
    EXPECT_EQ(state.dynamicMode, row.dynamicMode);
    EXPECT_FLOAT_EQ(state.defaultFocusFOV, 0.25f * row.focusFactor);
    EXPECT_EQ(state.targetMapImage, row.mapImage);
    if (!row.planeGame) {
      EXPECT_EQ(state.gameButtonEnabled, row.gameEnabled);
    }
    EXPECT_FLOAT_EQ(state.constellationAlpha, row.constellationAlpha);
    EXPECT_EQ(state.nbreTarget, 10);
  }
}

TEST_F(TargetModeStateTest, CataloguePathComesFromTheContextAndStaysForTheDynamicKind) {
  TargetModeState state;
  TargetModeContext context;
  context.catalogue = [](int kind) { return settings::Manager::sharedInstance().coordinatePath(kind); };
  state.changeTargetMode(kGlacier, context);
  EXPECT_EQ(state.targetModePath, settings::Manager::sharedInstance().coordinatePath(7));
  EXPECT_NE(state.targetModePath.find("glacierCoord.txt"), std::string::npos);
  state.changeTargetMode(kDynamic, context);
  EXPECT_NE(state.targetModePath.find("glacierCoord.txt"), std::string::npos);
  EXPECT_EQ(state.modeButtonImage, "dynamic_selected");
}

TEST(KindButtonPlan, OutsideAndInsideTheFlightGame) {
  KindButtonPlan peak = kindButtonPlan(kPeak, false);
  EXPECT_TRUE(peak.rebuild);
  EXPECT_EQ(peak.startTarget, 4);
  EXPECT_EQ(peak.shownText, "peak");
  KindButtonPlan dynamic = kindButtonPlan(kDynamic, false);
  EXPECT_FALSE(dynamic.rebuild);
  EXPECT_TRUE(dynamic.openDynamicDetail);
  EXPECT_EQ(dynamic.startTarget, 1);
  EXPECT_TRUE(kindButtonPlan(kSee, true).restartPlaneOnly);
  EXPECT_TRUE(kindButtonPlan(kStar, true).disabled);
  EXPECT_TRUE(kindButtonPlan(kUser, true).disabled);
  EXPECT_EQ(kindButtonPlan(kBuilding, false).startTarget, 11);
  EXPECT_EQ(placeKindFromName("city-all"), kCityAll);
  EXPECT_EQ(placeKindFromName("lake"), kSee);
  EXPECT_EQ(placeKindFromName("volcano"), -1);
}

}  // namespace
