#include "labels/SkylineLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace labels {

namespace {

constexpr float kCell = 32;  // pixels a side of the cells that index the placed boxes and leaders
constexpr float kStickiness = 2;

// Rough width of a text without a font: 0.55 em per character (UTF-8 lead bytes counted).
float approximateWidth(std::string_view text, float fontSize) {
  int characters = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++characters;
  return 0.55f * fontSize * static_cast<float>(characters);
}

bool overlaps(const std::array<float, 4>& a, float bx0, float by0, float bx1, float by1, float room) {
  return a[0] - room < bx1 && bx0 < a[2] + room && a[1] - room < by1 && by0 < a[3] + room;
}

// "  3970 m · 62 km" (a tenth of a kilometre below 10 km).
std::string detailText(float altitude, float distance) {
  char text[64];
  const double km = distance / 1000.0;
  std::snprintf(text, sizeof text, km < 10 ? "  %.0f m \xC2\xB7 %.1f km" : "  %.0f m \xC2\xB7 %.0f km",
                static_cast<double>(altitude), km);
  return text;
}

// A candidate's importance: its tier (summits, points of a ridge, places without a prominence)
// and, within the tier, a value (larger first).
struct Importance {
  int tier;
  float value;
};
Importance importance(const SkylineCandidate& c) {
  if (c.prominence >= 0) return {c.prominence >= kIndependentProminence ? 0 : 1, c.prominence + c.altitude / 2};
  return {2, 10 - c.size};
}

// Whether a goes before b, a's value multiplied by `boostA` and b's by `boostB`.
bool before(const SkylineCandidate& a, float boostA, const SkylineCandidate& b, float boostB) {
  const Importance ia = importance(a), ib = importance(b);
  if (ia.tier != ib.tier) return ia.tier < ib.tier;
  const float va = ia.value * boostA, vb = ib.value * boostB;
  if (va != vb) return va > vb;
  if (a.distance != b.distance) return a.distance < b.distance;
  return a.id < b.id;
}

// The importance as one number, larger first, for comparing the summits a box would cover.
float weight(const SkylineCandidate& c) {
  const Importance i = importance(c);
  return static_cast<float>(2 - i.tier) * 1e5f + i.value;
}

}  // namespace

bool ranksBefore(const SkylineCandidate& a, const SkylineCandidate& b) { return before(a, 1, b, 1); }

void SkylineLayout::setMeasureText(MeasureText measure) {
  measure_ = std::move(measure);
  widths_.clear();
}

void SkylineLayout::reset() {
  labels_.clear();
  last_.clear();
  widths_.clear();
}

float SkylineLayout::measure(std::string_view text, float fontSize) const {
  return measure_ ? measure_(text, fontSize) : approximateWidth(text, fontSize);
}

float SkylineLayout::nameWidth(const SkylineCandidate& c, float fontSize) {
  if (fontSize != widthsFont_) {
    widths_.clear();
    widthsFont_ = fontSize;
  }
  auto [it, fresh] = widths_.try_emplace(c.id, 0.0f);
  if (fresh) it->second = measure(c.name, fontSize);
  return it->second;
}

const SkylineLayout::Remembered* SkylineLayout::remembered(int id) const {
  auto it =
      std::lower_bound(last_.begin(), last_.end(), id, [](const auto& entry, int key) { return entry.first < key; });
  return it != last_.end() && it->first == id ? &it->second : nullptr;
}

const SkylineLayout::Remembered* SkylineLayout::shown(int id) const {
  const Remembered* entry = remembered(id);
  return entry && entry->gone == Gone::kNot ? entry : nullptr;
}

std::vector<int> SkylineLayout::rankedCandidates(const std::vector<SkylineCandidate>& candidates,
                                                 const SkylineMetrics& m) const {
  std::vector<int> order;
  order.reserve(candidates.size());
  for (size_t i = 0; i < candidates.size(); ++i) {
    const auto& c = candidates[i];
    if (c.visibility > 0 && !c.name.empty() && c.x >= 0 && c.x <= m.width && c.y >= 0 && c.y <= m.height)
      order.push_back(static_cast<int>(i));
  }
  // A label shown in the last frame keeps its place against a newcomer of up to kStickiness
  // times its importance.
  std::vector<float> boost(candidates.size(), 1);
  for (int i : order)
    if (shown(candidates[static_cast<size_t>(i)].id)) boost[static_cast<size_t>(i)] = kStickiness;
  std::sort(order.begin(), order.end(), [&](int a, int b) {
    return before(candidates[static_cast<size_t>(a)], boost[static_cast<size_t>(a)], candidates[static_cast<size_t>(b)],
                  boost[static_cast<size_t>(b)]);
  });
  return order;
}

SkylineLayout::Fit SkylineLayout::boxFor(float summitX, float summitY, float width, int row, SkylineSide side,
                                         const SkylineMetrics& m, Box& box) const {
  const float bottom = summitY - m.leaderMin - static_cast<float>(row) * (m.lineHeight + m.rowGap);
  // The margins along the sides give way to a summit standing in them.
  const float low = std::min(m.margin, summitX), high = std::max(m.width - m.margin, summitX);
  float x0 = summitX - width / 2, x1 = x0 + width;
  if (side == SkylineSide::kRight) {
    x0 = std::max(summitX - m.padding, low);
    x1 = x0 + width;
  } else if (side == SkylineSide::kLeft) {
    x1 = std::min(summitX + m.padding, high);
    x0 = x1 - width;
  }
  box = {x0, bottom - m.lineHeight, x1, bottom};
  if (box[0] < low) return Fit::kPastLeft;
  if (box[2] > high) return Fit::kPastRight;
  return box[1] >= m.margin ? Fit::kFits : Fit::kPastTop;
}

bool SkylineLayout::clear(const Box& area, float room, int self) const {
  const int c0 = std::max(0, static_cast<int>((area[0] - room) / kCell));
  const int c1 = std::min(columns_ - 1, static_cast<int>((area[2] + room) / kCell));
  const int r0 = std::max(0, static_cast<int>((area[1] - room) / kCell));
  const int r1 = std::min(rows_ - 1, static_cast<int>((area[3] + room) / kCell));
  for (int r = r0; r <= r1; ++r)
    for (int c = c0; c <= c1; ++c)
      for (int index : cells_[static_cast<size_t>(r * columns_ + c)]) {
        const Item& i = items_[static_cast<size_t>(index)];
        if (i.label != self && overlaps(area, i.x0, i.y0, i.x1, i.y1, room)) return false;
      }
  return true;
}

void SkylineLayout::insert(const Item& item) {
  const int index = static_cast<int>(items_.size());
  items_.push_back(item);
  const int c0 = std::max(0, static_cast<int>(item.x0 / kCell)),
            c1 = std::min(columns_ - 1, static_cast<int>(item.x1 / kCell));
  const int r0 = std::max(0, static_cast<int>(item.y0 / kCell)),
            r1 = std::min(rows_ - 1, static_cast<int>(item.y1 / kCell));
  for (int r = r0; r <= r1; ++r)
    for (int c = c0; c <= c1; ++c) cells_[static_cast<size_t>(r * columns_ + c)].push_back(index);
}

bool SkylineLayout::comesBack(const SkylineCandidate& c, const Remembered& gone, float width,
                              const SkylineMetrics& m) const {
  if (gone.gone == Gone::kLeftSide) return c.x >= width + m.margin;
  if (gone.gone == Gone::kRightSide) return m.width - c.x >= width + m.margin;
  // Crowded out: back once its summit has moved by its width, unless on its way out by the
  // nearer side.
  const bool leaving =
      c.x < m.width / 2 ? c.x < gone.x && c.x < width + m.margin : c.x > gone.x && m.width - c.x < width + m.margin;
  return std::fabs(c.x - gone.x) >= width && !leaving;
}

SkylineLayout::Box SkylineLayout::leaderFor(const SkylineCandidate& c, int row, const SkylineMetrics& m) const {
  const float bottom = c.y - m.leaderMin - static_cast<float>(row) * (m.lineHeight + m.rowGap);
  return {c.x - m.leaderGap / 2, bottom, c.x + m.leaderGap / 2, c.y};
}

bool SkylineLayout::fits(const SkylineCandidate& c, float width, int row, SkylineSide side, float room, int self,
                         const SkylineMetrics& m, Box& box, Box& leader) const {
  // The box keeps clear of every box and leader, and the leader of every box and of the leaders
  // running beside it.
  if (boxFor(c.x, c.y, width, row, side, m, box) != Fit::kFits) return false;
  leader = leaderFor(c, row, m);
  return clear(leader, 0, self) && clear(box, room, self);
}

std::pair<float, int> SkylineLayout::summitsUnder(const Box& box, int id, const SkylineMetrics& m) const {
  // A summit far enough below the box keeps a row for its own label under it.
  const float under = m.leaderMin + m.lineHeight + m.rowGap;
  auto it = std::lower_bound(byX_.begin(), byX_.end(), box[0], [](const Summit& s, float x) { return s.x < x; });
  std::pair<float, int> covered{-1, 0};
  for (; it != byX_.end() && it->x <= box[2]; ++it)
    if (it->id != id && it->y > box[3] && it->y < box[3] + under) {
      covered.first = std::max(covered.first, it->weight);
      ++covered.second;
    }
  return covered;
}

void SkylineLayout::add(const SkylineCandidate& c, int candidate, const Box& box, const Box& leader, int row,
                        SkylineSide side) {
  const int self = static_cast<int>(labels_.size());
  SkylineLabel label;
  label.id = c.id;
  label.candidate = candidate;
  label.text.assign(c.name);
  label.nameBytes = c.name.size();
  label.summitX = c.x;
  label.summitY = c.y;
  label.box = box;
  label.row = row;
  label.side = side;
  label.visibility = c.visibility;
  labels_.push_back(std::move(label));
  boxItems_.push_back(static_cast<int>(items_.size()));
  insert({box[0], box[1], box[2], box[3], self, false});
  insert({leader[0], leader[1], leader[2], leader[3], self, true});
}

bool SkylineLayout::place(const SkylineCandidate& c, int candidate, const SkylineMetrics& m) {
  const float width = nameWidth(c, m.fontSize) + 2 * m.padding;
  const Remembered* before = remembered(c.id);
  if (before && before->gone != Gone::kNot) {
    if (!comesBack(c, *before, width, m)) {
      next_.push_back({c.id, *before});
      return false;
    }
    before = nullptr;
  }
  const float room = before ? 0 : m.newcomerRoom;
  const int self = static_cast<int>(labels_.size());
  Box box, leader;
  if (before) {
    if (fits(c, width, before->row, before->side, room, self, m, box, leader)) {
      add(c, candidate, box, leader, before->row, before->side);
      return true;
    }
    // A label that reaches the frame's side goes with its summit, rather than jumping to the other
    // side of its leader over its neighbours' places.
    const Fit fit = boxFor(c.x, c.y, width, before->row, before->side, m, box);
    if (fit == Fit::kPastLeft || fit == Fit::kPastRight) {
      next_.push_back(
          {c.id, {before->row, before->side, false, fit == Fit::kPastLeft ? Gone::kLeftSide : Gone::kRightSide, c.x}});
      return false;
    }
  }
  // The lowest free row; in it the side whose box covers the least important other summits (the
  // leaders it would block: the most important of them, then how many), else the one running
  // towards the middle of the frame (it will not meet the side it comes from). A place that would
  // cover a summit of at least half this one's importance is taken only when no higher row
  // offers one that covers none.
  using Side = SkylineSide;
  const float third = m.width / 3;
  const std::array<Side, 3> sides = c.x < third             ? std::array{Side::kRight, Side::kCentred, Side::kLeft}
                                    : c.x > m.width - third ? std::array{Side::kLeft, Side::kCentred, Side::kRight}
                                                            : std::array{Side::kCentred, Side::kRight, Side::kLeft};
  const float rival = weight(c) - importance(c).value / 2;
  struct Slot {
    int row = -1;
    Side side = Side::kCentred;
    Box box{}, leader{};
  } fallback;
  for (int row = 0; row < m.maxRows; ++row) {
    // A higher row's leader holds this one's: once it is blocked, every row above is too.
    if (!clear(leaderFor(c, row, m), 0, self)) break;
    Slot best;
    std::pair<float, int> fewest{};
    for (Side side : sides) {
      if (!fits(c, width, row, side, room, self, m, box, leader)) continue;
      const auto covered = summitsUnder(box, c.id, m);
      if (best.row < 0 || covered < fewest) {
        best = {row, side, box, leader};
        fewest = covered;
      }
    }
    if (best.row < 0) continue;
    if (fewest.first < rival) {
      add(c, candidate, best.box, best.leader, row, best.side);
      return true;
    }
    if (fallback.row < 0) fallback = best;
  }
  if (fallback.row >= 0) {
    add(c, candidate, fallback.box, fallback.leader, fallback.row, fallback.side);
    return true;
  }
  if (before) next_.push_back({c.id, {before->row, before->side, false, Gone::kCrowded, c.x}});
  return false;
}

void SkylineLayout::addDetails(const std::vector<SkylineCandidate>& candidates, const SkylineMetrics& m) {
  for (size_t i = 0; i < labels_.size(); ++i) {
    SkylineLabel& label = labels_[i];
    const SkylineCandidate& c = candidates[static_cast<size_t>(label.candidate)];
    const std::string text = std::string(c.name) + detailText(c.altitude, c.distance);
    const float width = measure(text, m.fontSize) + 2 * m.padding;
    const Remembered* before = shown(c.id);
    const float room = before && before->detailed ? 0 : m.newcomerRoom;
    // A label shown in the last frame keeps its side; a new one may take another for the room.
    std::vector<SkylineSide> sides{label.side};
    if (!before)
      for (SkylineSide side : {SkylineSide::kCentred, SkylineSide::kRight, SkylineSide::kLeft})
        if (side != label.side) sides.push_back(side);
    for (SkylineSide side : sides) {
      Box box;
      if (boxFor(c.x, c.y, width, label.row, side, m, box) != Fit::kFits) continue;
      if (!clear(box, room, static_cast<int>(i))) continue;
      // The short box gives way to the long one (an item of no extent meets nothing).
      Item& shorter = items_[static_cast<size_t>(boxItems_[i])];
      shorter.x1 = shorter.x0 - 1;
      boxItems_[i] = static_cast<int>(items_.size());
      insert({box[0], box[1], box[2], box[3], static_cast<int>(i), false});
      label.box = box;
      label.side = side;
      label.text = text;
      label.detailed = true;
      break;
    }
  }
}

const std::vector<SkylineLabel>& SkylineLayout::layout(const std::vector<SkylineCandidate>& candidates,
                                                       const SkylineMetrics& m) {
  labels_.clear();
  items_.clear();
  boxItems_.clear();
  columns_ = std::max(1, static_cast<int>(std::ceil(m.width / kCell)));
  rows_ = std::max(1, static_cast<int>(std::ceil(m.height / kCell)));
  cells_.resize(static_cast<size_t>(columns_ * rows_));
  for (auto& cell : cells_) cell.clear();

  next_.clear();
  const std::vector<int> order = rankedCandidates(candidates, m);
  byX_.clear();
  for (int i : order)
    byX_.push_back({candidates[static_cast<size_t>(i)].x, candidates[static_cast<size_t>(i)].y,
                    candidates[static_cast<size_t>(i)].id, weight(candidates[static_cast<size_t>(i)])});
  std::sort(byX_.begin(), byX_.end(), [](const Summit& a, const Summit& b) { return a.x < b.x; });
  for (int i : order) place(candidates[static_cast<size_t>(i)], i, m);
  addDetails(candidates, m);

  for (const auto& label : labels_) next_.push_back({label.id, {label.row, label.side, label.detailed, Gone::kNot, 0}});
  std::sort(next_.begin(), next_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::swap(last_, next_);
  return labels_;
}

}  // namespace labels
