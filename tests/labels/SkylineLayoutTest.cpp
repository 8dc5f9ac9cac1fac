// The skyline layout on generated frames: what a reader needs of it (no overlaps, nothing outside
// the frame, every leader reaching its own label only, the most important summits kept when
// room runs out, one label for one point, no flicker while the view turns), checked by a plain
// geometric test of the output written apart from the layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "labels/SkylineLayout.h"
#include "tests/labels/SkylineFrames.h"

namespace {

using labels::SkylineCandidate;
using labels::SkylineLabel;
using labels::SkylineLayout;
using labels::SkylineMetrics;

// What is wrong with a layout, "" when nothing: boxes inside the frame and apart, each leader
// (the vertical segment from the summit up to its box) inside its own box's width and crossing no
// other box, each label over its own candidate's summit and named after it.
std::string faults(const std::vector<SkylineLabel>& out, const std::vector<SkylineCandidate>& in, float width,
                   float height) {
  for (size_t i = 0; i < out.size(); ++i) {
    const auto& a = out[i];
    const auto& c = in.at(static_cast<size_t>(a.candidate));
    const std::string who = "label " + a.text;
    if (a.box[0] < 0 || a.box[1] < 0 || a.box[2] > width || a.box[3] > height) return who + " leaves the frame";
    if (!(a.box[0] < a.box[2] && a.box[1] < a.box[3])) return who + " has an empty box";
    if (a.summitX != c.x || a.summitY != c.y || a.id != c.id) return who + " is not at its candidate";
    if (a.text.compare(0, c.name.size(), c.name) != 0) return who + " is not named after its candidate";
    if (a.summitX < a.box[0] || a.summitX > a.box[2] || a.box[3] > a.summitY) return who + " misses its leader";
    for (size_t j = 0; j < out.size(); ++j) {
      if (j == i) continue;
      const auto& b = out[j];
      if (a.box[0] < b.box[2] && b.box[0] < a.box[2] && a.box[1] < b.box[3] && b.box[1] < a.box[3])
        return who + " overlaps " + b.text;
      // b's leader: x = b.summitX from y = b.box[3] down to b.summitY.
      if (b.summitX > a.box[0] && b.summitX < a.box[2] && b.box[3] < a.box[3] && b.summitY > a.box[1])
        return who + " lies on the leader of " + b.text;
    }
  }
  return "";
}

SkylineCandidate candidate(int id, const char* name, float x, float y, float prominence, float altitude = 2000,
                           float distance = 20000) {
  SkylineCandidate c;
  c.id = id;
  c.name = name;
  c.x = x;
  c.y = y;
  c.prominence = prominence;
  c.altitude = altitude;
  c.distance = distance;
  return c;
}

SkylineMetrics frameOf(float width, float height) {
  SkylineMetrics m;
  m.width = width;
  m.height = height;
  return m;
}

std::set<int> labelled(const std::vector<SkylineLabel>& out) {
  std::set<int> ids;
  for (const auto& l : out) ids.insert(l.id);
  return ids;
}

}  // namespace

TEST(SkylineLayout, GeneratedFramesGiveSoundLayouts) {
  struct Case {
    const char* what;
    unsigned seed;
    int summits;
    float width, height;
    size_t atLeast;  // labels a reader gets at the least; 0: every summit in the frame
  } cases[] = {
      {"a sparse range", 1, 12, 1600, 900, 0},
      {"a full range", 2, 300, 1600, 900, 25},
      {"a full range on a small window", 3, 300, 640, 360, 6},
      {"a wide window", 4, 600, 1920, 1080, 35},
  };
  for (const auto& c : cases) {
    const auto frame = skylinetest::realisticFrame(c.seed, c.summits, c.width, c.height);
    const auto in = frame.candidates();
    SkylineLayout layout;
    const auto& out = layout.layout(in, frame.metrics());
    EXPECT_EQ(faults(out, in, c.width, c.height), "") << c.what;
    size_t inFrame = 0;
    for (const auto& s : in) inFrame += s.x >= 0 && s.x <= c.width;
    EXPECT_GE(out.size(), c.atLeast ? c.atLeast : inFrame) << c.what << ", " << inFrame << " in the frame";
    EXPECT_EQ(labelled(out).size(), out.size()) << c.what << ": a place labelled twice";
  }
}

TEST(SkylineLayout, EdgesTopAndHiddenSummits) {
  const std::vector<SkylineCandidate> in = {
      candidate(1, "Left Edge Horn", 2, 400, 500),  // its label runs into the frame
      candidate(2, "Right Edge Horn", 1598, 400, 500),
      candidate(3, "High Up", 800, 20, 900),             // no room above it: unlabelled
      candidate(4, "Behind The Camera", -40, 400, 900),  // not on the frame
      [] {
        auto c = candidate(5, "Hidden", 800, 500, 900);
        c.visibility = 0;
        return c;
      }(),
      candidate(6, "Low Hill", 800, 880, 50),
  };
  SkylineLayout layout;
  const auto& out = layout.layout(in, frameOf(1600, 900));
  EXPECT_EQ(faults(out, in, 1600, 900), "");
  EXPECT_EQ(labelled(out), (std::set<int>{1, 2, 6}));
}

TEST(SkylineLayout, WhenRoomRunsOutTheMostImportantKeepTheirLabels) {
  // Summits one pixel apart compete for one leader: only one of each group is labelled, whatever
  // the order they come in. Each group's winner by the ranking: prominence counts twice as much
  // as height; a point on a ridge (under 30 m) after every summit; places without a prominence by
  // their size class; equal ones the nearer.
  struct Group {
    const char* what;
    std::vector<SkylineCandidate> rivals;
    int winner;
  } groups[] = {
      {"a famous north face against a higher hill of the foothills",
       {candidate(1, "Jura Hill", 300, 500, 600, 1600), candidate(2, "Eiger", 301, 500, 360, 3967),
        candidate(3, "Lake Hill", 302, 500, 300, 900)},
       2},
      {"a 4000 m shoulder against a small summit",
       {candidate(4, "Shoulder", 700, 500, 12, 4000), candidate(5, "Small Summit", 701, 500, 40, 1500)},
       5},
      {"towns by size class",
       [] {
         auto a = candidate(6, "Village", 1100, 500, -1), b = candidate(7, "Town", 1101, 500, -1);
         a.size = 6;
         b.size = 2;
         return std::vector<SkylineCandidate>{a, b};
       }(),
       7},
      {"twins: the nearer",
       {candidate(8, "Far Twin", 1400, 500, 200, 3000, 40000), candidate(9, "Near Twin", 1401, 500, 200, 3000, 9000)},
       9},
  };
  std::vector<SkylineCandidate> in;
  for (const auto& g : groups) in.insert(in.end(), g.rivals.begin(), g.rivals.end());
  for (bool reversed : {false, true}) {
    if (reversed) std::reverse(in.begin(), in.end());
    SkylineLayout layout;
    const auto& out = layout.layout(in, frameOf(1600, 900));
    EXPECT_EQ(faults(out, in, 1600, 900), "");
    for (const auto& g : groups) {
      std::set<int> ids;
      for (const auto& r : g.rivals)
        if (labelled(out).count(r.id)) ids.insert(r.id);
      EXPECT_EQ(ids, std::set<int>{g.winner}) << g.what;
    }
  }
}

TEST(SkylineLayout, ACrowdedRangeKeepsItsHighestRankedSummits) {
  // Forty summits 8 pixels apart on one ridge of a narrow window: far more than fit. No unlabelled
  // summit may rank above every labelled one, and the best is always labelled.
  std::vector<std::string> names;
  for (int i = 0; i < 40; ++i) names.push_back("Summit " + std::to_string(i));
  std::vector<SkylineCandidate> in;
  for (int i = 0; i < 40; ++i)
    in.push_back(candidate(i, names[i].c_str(), 20 + 8.0f * i, 300, static_cast<float>((i * 37) % 40) * 50 + 30));
  SkylineLayout layout;
  const auto& out = layout.layout(in, frameOf(360, 320));
  EXPECT_EQ(faults(out, in, 360, 320), "");
  ASSERT_GE(out.size(), 3u);
  ASSERT_LT(out.size(), 40u);
  const auto best = std::min_element(in.begin(), in.end(), labels::ranksBefore);
  EXPECT_TRUE(labelled(out).count(best->id));
  // The labels come in order of importance.
  for (size_t i = 1; i < out.size(); ++i)
    EXPECT_TRUE(
        labels::ranksBefore(in[static_cast<size_t>(out[i - 1].candidate)], in[static_cast<size_t>(out[i].candidate)]));
}

TEST(SkylineLayout, TwoEntriesAtOnePointGiveOneLabel) {
  const std::vector<SkylineCandidate> in = {candidate(1, "Pizzo Bianco", 800, 400, 20, 3995),
                                            candidate(2, "Piz Bernina", 800, 400, 1669, 4049),
                                            candidate(3, "Piz Morteratsch", 1100, 450, 400, 3751)};
  SkylineLayout layout;
  const auto& out = layout.layout(in, frameOf(1600, 900));
  EXPECT_EQ(labelled(out), (std::set<int>{2, 3}));
}

TEST(SkylineLayout, RoomLeftGivesAltitudeAndDistance) {
  const std::vector<SkylineCandidate> in = {candidate(1, "Matterhorn", 800, 400, 1031, 4478, 9400),
                                            candidate(2, "Dom", 1300, 380, 1046, 4545, 31200)};
  SkylineLayout layout;
  const auto& out = layout.layout(in, frameOf(1600, 900));
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].text, "Dom  4545 m \xC2\xB7 31 km");
  EXPECT_EQ(out[1].text, "Matterhorn  4478 m \xC2\xB7 9.4 km");
  EXPECT_TRUE(out[0].detailed && out[1].detailed);
  EXPECT_EQ(out[1].nameBytes, 10u);
  // On a window too narrow for the long text the name stays.
  SkylineLayout narrow;
  const std::vector<SkylineCandidate> one = {candidate(1, "Matterhorn", 60, 200, 1031, 4478, 9400)};
  const auto& short_ = narrow.layout(one, frameOf(120, 240));
  ASSERT_EQ(short_.size(), 1u);
  EXPECT_EQ(short_[0].text, "Matterhorn");
  EXPECT_EQ(faults(short_, one, 120, 240), "");
}

TEST(SkylineLayout, TurningTheViewNoLabelBlinksAndMostKeepTheirPlaces) {
  // Full ranges turned 0.2° a frame (12° a second at 60 frames a second) for 75 frames to the
  // right, and back. A blink is a label shown for fewer than 10 frames between two absences, or
  // hidden for fewer than 10 between two showings (a sixth of a second).
  const float step = 0.2f * static_cast<float>(M_PI) / 180;
  constexpr int kBlink = 10;
  for (unsigned seed : {7u, 8u, 9u}) {
    const auto frame = skylinetest::realisticFrame(seed, 300);
    SkylineLayout layout;
    std::map<int, std::vector<int>> shownAt[2];                      // frames each label was shown in, each way
    std::map<int, std::set<std::pair<int, int>>> placesInTheMiddle;  // rows and sides, well inside the frame
    for (int way = 0; way < 2; ++way)
      for (int k = 0; k <= 75; ++k) {
        const int turn = way == 0 ? k : 75 - k;
        const auto in = frame.candidates(step * static_cast<float>(turn));
        const auto& out = layout.layout(in, frame.metrics());
        ASSERT_EQ(faults(out, in, frame.width, frame.height), "") << "seed " << seed << ", turned " << turn;
        for (const auto& l : out) {
          shownAt[way][l.id].push_back(k);
          if (l.summitX > 400 && l.summitX < frame.width - 400)
            placesInTheMiddle[l.id].insert({l.row, static_cast<int>(l.side)});
        }
      }
    for (const auto& shown : shownAt) {
      EXPECT_GT(shown.size(), 40u);
      for (const auto& [id, frames] : shown) {
        size_t runStart = 0;
        for (size_t k = 1; k <= frames.size(); ++k) {
          if (k < frames.size() && frames[k] == frames[k - 1] + 1) continue;
          // A run frames[runStart … k − 1]; in the middle of the turn it must last.
          const bool first = runStart == 0, last = k == frames.size();
          if (!first && !last) {
            EXPECT_GE(k - runStart, static_cast<size_t>(kBlink)) << "seed " << seed << ": label " << id << " blinks on";
          }
          if (!last) {
            EXPECT_GE(frames[k] - frames[k - 1] - 1, kBlink) << "seed " << seed << ": label " << id << " blinks off";
          }
          runStart = k;
        }
      }
    }
    // Away from the sides, where summits come and go, five labels in six keep their row and their
    // side all the way (the others make room for a more important summit coming in).
    int moved = 0;
    for (const auto& [id, placesUsed] : placesInTheMiddle) moved += placesUsed.size() > 1;
    EXPECT_LE(moved, static_cast<int>(placesInTheMiddle.size()) / 6)
        << "seed " << seed << ": " << moved << " of " << placesInTheMiddle.size() << " labels moved";
  }
}
