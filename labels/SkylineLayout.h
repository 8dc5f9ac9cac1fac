#pragma once
// The skyline layout of the labels: every notable summit in the frame named, in rows above the
// skyline, each label joined to its summit by a vertical leader line. No two labels overlap, no
// label crosses another's leader, none leaves the frame; where room is left a label also gives
// the summit's altitude and distance. Pure layout, apart from its drawing (labels/LabelDrawing.h)
// and from where the candidates come from (LabelOverlay): no GL, SDL or ImGui here.
//
// Ranking: the candidates claim room in order of importance, so when room runs out the least
// important go. A summit of at least kIndependentProminence (30 m, the usual threshold of an
// independent summit) comes before a mere point on a ridge; among each, the larger
// prominence + height / 2 first: prominence counts twice as much as height, so a 3970 m summit
// of 360 m prominence comes before a 1600 m hill of 600 m, and that before a 900 m hill of
// 300 m. Places without a prominence (towns, lakes, passes …) go by their catalogue size class.
// Ties: the nearer first.
//
// Placing: a label sits in the lowest free row above its summit (row 0 is `leaderMin` above it),
// centred on its leader or with the leader at its left or right end: of those that are free, the
// one that covers the least important other summits (those too near below it for a label of
// their own under it: the most important of them first, then how many), among equals the one
// running towards the middle of the frame; a place covering a summit of at least half its own
// importance only when no higher row has one covering none. Once every label has its place, the most important
// ones that can grow without touching another label get the altitude and distance too. Two
// leaders may not run side by side closer than `leaderGap`: two candidates at one point (two
// catalogue entries of one summit, or two summits one behind the other) give one label, the more
// important one's.
//
// Stability: a SkylineLayout remembers each label's row, side and text form from the last frame
// and tries them first; a label shown in the last frame keeps its place against a newcomer up to
// twice as important; a label that was not shown needs a few pixels more room than one that was.
// A label that reaches the frame's side goes (it does not jump to the other side of its leader)
// and stays away while its summit is that near the side; one that lost its room to a more
// important one stays away until its summit has moved by its label's width. So while the view
// turns the labels move with their summits instead of reshuffling, and none blinks.
#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace labels {

inline constexpr float kIndependentProminence = 30;  // metres

// One place that may be labelled in this frame.
struct SkylineCandidate {
  int id = 0;             // the same place in every frame (its catalogue index)
  std::string_view name;  // UTF-8; must stay valid while the layout runs
  float x = 0, y = 0;     // the summit on the frame, pixels from the top-left
  float distance = 0;     // metres
  float altitude = 0;     // metres
  float prominence = -1;  // metres; < 0 when the catalogue has none
  float size = 5;         // catalogue size class: smaller is more important
  float visibility = 1;   // 0 … 1 from the line of sight; 0 is never labelled
};

struct SkylineMetrics {
  float width = 0, height = 0;  // the frame, pixels
  float fontSize = 18;          // of the label text, pixels
  float lineHeight = 22;        // a label's box height
  float padding = 4;            // inside the box, left and right of the text
  float rowGap = 3;             // between rows
  float leaderMin = 12;         // from the summit to the first row
  float margin = 4;             // kept free along the frame's edges
  float leaderGap = 4;          // two leaders closer than this may not run side by side
  float newcomerRoom = 3;       // more room a label needs when it was not shown in the last frame
  int maxRows = 8;
};

enum class SkylineSide { kCentred, kRight, kLeft };  // where the text runs from the leader

struct SkylineLabel {
  int id = 0;
  int candidate = 0;  // its index in the frame's candidates
  std::string text;   // the name, and with `detailed` "  3970 m · 62 km" after it
  size_t nameBytes = 0;
  bool detailed = false;
  float summitX = 0, summitY = 0;
  std::array<float, 4> box{};  // x0, y0, x1, y1, pixels from the top-left
  int row = 0;
  SkylineSide side = SkylineSide::kCentred;
  float visibility = 1;
};

class SkylineLayout {
 public:
  // Width in pixels of a text at a font size; without one a rough 0.55 em a character.
  using MeasureText = std::function<float(std::string_view text, float fontSize)>;
  void setMeasureText(MeasureText measure);

  // Lays out one frame; the labels are in order of importance.
  const std::vector<SkylineLabel>& layout(const std::vector<SkylineCandidate>& candidates,
                                          const SkylineMetrics& metrics);
  const std::vector<SkylineLabel>& labels() const { return labels_; }
  // No labels until the next layout, which still remembers the last frame's.
  void hide() { labels_.clear(); }
  // Forgets the last frame too (another place kind, another panorama).
  void reset();

 private:
  // Why a label of the last frames is not shown.
  enum class Gone { kNot, kLeftSide, kRightSide, kCrowded };
  struct Remembered {
    int row = 0;
    SkylineSide side = SkylineSide::kCentred;
    bool detailed = false;
    Gone gone = Gone::kNot;
    float x = 0;  // where its summit was when it went
  };
  struct Item {
    float x0, y0, x1, y1;
    int label;
    bool leader;
  };
  using Box = std::array<float, 4>;

  std::vector<int> rankedCandidates(const std::vector<SkylineCandidate>& candidates,
                                    const SkylineMetrics& metrics) const;
  bool place(const SkylineCandidate& c, int candidate, const SkylineMetrics& m);
  bool comesBack(const SkylineCandidate& c, const Remembered& gone, float width, const SkylineMetrics& m) const;
  bool fits(const SkylineCandidate& c, float width, int row, SkylineSide side, float room, int self,
            const SkylineMetrics& m, Box& box, Box& leader) const;
  // The frame's other summits the box leaves no row under it for (it would cover their leaders):
  // the weight of the most important of them (−1 for none) and how many.
  std::pair<float, int> summitsUnder(const Box& box, int id, const SkylineMetrics& m) const;
  void add(const SkylineCandidate& c, int candidate, const Box& box, const Box& leader, int row, SkylineSide side);
  void addDetails(const std::vector<SkylineCandidate>& candidates, const SkylineMetrics& m);
  enum class Fit { kFits, kPastLeft, kPastRight, kPastTop };
  Fit boxFor(float summitX, float summitY, float width, int row, SkylineSide side, const SkylineMetrics& m,
             Box& box) const;
  // Whether the area, grown by `room`, meets no item but label `self`'s.
  bool clear(const Box& area, float room, int self) const;
  Box leaderFor(const SkylineCandidate& c, int row, const SkylineMetrics& m) const;
  void insert(const Item& item);
  float nameWidth(const SkylineCandidate& c, float fontSize);
  float measure(std::string_view text, float fontSize) const;
  const Remembered* remembered(int id) const;  // the last frame's entry, shown or gone
  const Remembered* shown(int id) const;       // the last frame's label

  MeasureText measure_;
  std::unordered_map<int, float> widths_;  // name widths by id, at widthsFont_
  float widthsFont_ = 0;
  std::vector<std::pair<int, Remembered>> last_, next_;  // by id, sorted (next_ unsorted while built)
  std::vector<SkylineLabel> labels_;
  struct Summit {
    float x, y;
    int id;
    float weight;  // its importance as one number, larger first
  };
  std::vector<Summit> byX_;  // the frame's candidates by x
  std::vector<Item> items_;
  std::vector<int> boxItems_;  // each label's box among the items
  // The frame in cells of kCell pixels, each with the items that touch it.
  std::vector<std::vector<int>> cells_;
  int columns_ = 0, rows_ = 0;
};

// The order in which two candidates claim room (true when `a` goes first).
bool ranksBefore(const SkylineCandidate& a, const SkylineCandidate& b);

}  // namespace labels
