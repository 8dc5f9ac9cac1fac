/*
 * Checks the built-in tracks against fixed figures, then the lookup by number, the rounding of
 * distances and the visibility test that decides whether a track may be chosen. Distances and
 * required visibility are whole kilometres, while the visibility passed to trackSelected is in
 * metres.
 */
#include <gtest/gtest.h>

#include "flight/PlaneTrack.h"

namespace {

struct TrackFigures {
  int id;
  const char* name;
  size_t orbs;
  int distanceKm;
  int visibilityKm;
};

// Lengths and required visibility as the menu shows them for the four built-in tracks.
TEST(PlaneTrack, BuiltInTracksHaveTheirNamesOrbCountsAndDerivedFigures) {
  const TrackFigures expected[] = {
      {0, "Val d'Hérens & Grande Dixence", 18, 66, 19},
      {1, "Aletsch & Matterhorn", 22, 74, 39},
      {2, "Interlaken & Jungfraujoch", 19, 47, 19},
      {3, "Lac léman", 13, 36, 14},
  };
  auto tracks = flight::builtInTracks();
  ASSERT_EQ(tracks.size(), 4u);
  for (const auto& e : expected) {
    SCOPED_TRACE(e.name);
    // The ID doubles as the index into the list, so the order of the built-in tracks must follow
    // their IDs.
    const auto& t = tracks[static_cast<size_t>(e.id)];
    EXPECT_EQ(t.ID, e.id);
    EXPECT_EQ(t.name, e.name);
    EXPECT_EQ(t.orbArray.size(), e.orbs);
    EXPECT_EQ(t.distance, e.distanceKm);
    EXPECT_EQ(t.visibilityRequired, e.visibilityKm);
    EXPECT_FLOAT_EQ(t.startRoll, 1.5707964f);
  }
}

TEST(PlaneTrack, TrackNumbersOutsideTheListGiveNoTrack) {
  // Covers the values just outside both ends, -1 and 4, as well as one far off.
  for (int id : {-1, 4, 100}) EXPECT_FALSE(flight::trackWithID(id).has_value()) << id;
  for (int id : {0, 3}) EXPECT_TRUE(flight::trackWithID(id).has_value()) << id;
}

TEST(PlaneTrack, DistancesAreTruncatedWholeKilometres) {
  // Start and one orb 0.0185° of latitude apart: about 2.06 km, shown as 2.
  auto t = flight::PlaneTrack::initWithID(7, "short", {46.0, 7.0}, {46.0, 7.0}, 0, 1.5707964f, {{46.0185, 7.0}});
  // Rounding up would give 3 here, so this separates truncation from a ceiling.
  EXPECT_EQ(t.distance, 2);
  EXPECT_EQ(t.visibilityRequired, 7);  // 2.06 km + 5 km
}

TEST(PlaneTrack, VisibilityMustExceedTheRequirementOrTheChoiceIsRefusedWithTheKilometres) {
  auto track = *flight::trackWithID(2);  // needs 19 km
  struct Case {
    // In metres. The limit itself is refused: 19000 m equals the required 19 km, and 19001 m is
    // the first whole metre that passes.
    float visibility;
    bool accepted;
  } cases[] = {{19001, true}, {21092, true}, {19000, false}, {12980, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.visibility);
    auto choice = flight::trackSelected(track, c.visibility);
    EXPECT_EQ(choice.accepted, c.accepted);
    if (!c.accepted) {
      EXPECT_FALSE(choice.alertTitle.empty());
      // Looks for the number alone, so the check does not depend on the wording of the message.
      EXPECT_NE(choice.alertMessage.find("19"), std::string::npos) << choice.alertMessage;
    } else {
      EXPECT_TRUE(choice.alertMessage.empty());
    }
  }
}

}  // namespace
