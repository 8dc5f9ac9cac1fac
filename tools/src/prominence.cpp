#include "prominence.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <unordered_map>

#include "grid.h"

namespace pd {

namespace {

// The heights as the viewer's tiles hold them: 16-bit levels of 5000 / 65535 m.
std::vector<std::uint16_t> tileLevels(const Field& heights) {
  std::vector<std::uint16_t> levels(heights.v.size());
  for (size_t i = 0; i < levels.size(); ++i) levels[i] = encodeHeight(heights.v[i]);
  return levels;
}

// The sample indices from the highest level down, equal levels in index order (one counting pass).
std::vector<std::uint32_t> descendingOrder(const std::vector<std::uint16_t>& levels) {
  std::vector<size_t> start(65537, 0);
  for (std::uint16_t level : levels) ++start[65535u - level + 1];
  for (size_t d = 1; d < start.size(); ++d) start[d] += start[d - 1];
  std::vector<std::uint32_t> order(levels.size());
  for (size_t i = 0; i < levels.size(); ++i) order[start[65535u - levels[i]]++] = static_cast<std::uint32_t>(i);
  return order;
}

// The sweep: regions of the samples reached so far, each led by its highest ground (a measured
// sample, a summit, or the ground beyond the edge, higher than any), with the summits whose key col
// is not yet known. A region of unmeasured samples without a summit has no height of its own.
class Sweep {
 public:
  Sweep(const Field& heights, const std::vector<std::uint8_t>& measured, const std::vector<Summit>& summits)
      : w_(heights.w),
        h_(heights.h),
        levels_(tileLevels(heights)),
        outside_(static_cast<std::int32_t>(levels_.size())),
        parent_(levels_.size() + 1, -1),
        next_(summits.size(), -1),
        col_(summits.size(), -1),
        flags_(levels_.size() + 1, kMeasured) {
    parent_[static_cast<size_t>(outside_)] = outside_;
    if (!measured.empty())
      for (size_t i = 0; i < levels_.size(); ++i)
        if (!measured[i]) flags_[i] = 0;
    for (size_t q = 0; q < summits.size(); ++q) {
      const auto [x, y] = summits[q].cell;
      if (x < 0 || y < 0 || x >= w_ || y >= h_) continue;
      const std::int32_t cell = y * w_ + x;
      const int rank = (flags_[static_cast<size_t>(cell)] & kMeasured) || std::isnan(summits[q].surveyed)
                           ? levels_[static_cast<size_t>(cell)]
                           : encodeHeight(summits[q].surveyed);
      // Several summits may share a sample: a list per sample, the sample as high as the highest.
      flags_[static_cast<size_t>(cell)] |= kQueried;
      auto [it, fresh] = queries_.try_emplace(cell, static_cast<std::int32_t>(q), static_cast<std::int32_t>(q));
      if (!fresh) {
        next_[static_cast<size_t>(it->second.second)] = static_cast<std::int32_t>(q);
        it->second.second = static_cast<std::int32_t>(q);
      }
      auto [r, first] = ranks_.try_emplace(cell, rank);
      if (!first) r->second = std::max(r->second, rank);
    }
  }

  void run() {
    const std::vector<std::uint32_t> order = descendingOrder(levels_);
    // The sweep waits mostly on memory: the rows around a sample a few steps ahead are fetched early.
    constexpr size_t kAhead = 8;
    for (size_t i = 0; i < order.size(); ++i) {
      if (i + kAhead < order.size()) {
        const size_t ahead = order[i + kAhead];
        for (size_t row : {ahead - std::min<size_t>(ahead, static_cast<size_t>(w_)), ahead, ahead + w_})
          if (row < parent_.size()) __builtin_prefetch(&parent_[row]);
      }
      reach(static_cast<std::int32_t>(order[i]));
    }
  }

  // Key col of a summit in metres, NaN when none was found.
  double col(size_t query) const { return col_[query] < 0 ? std::nan("") : decodeLevel(col_[query]); }
  double level(int x, int y) const { return decodeLevel(levels_[static_cast<size_t>(y * w_ + x)]); }
  static double decodeLevel(int level) { return level * kHeightScale / 65535.0; }

 private:
  using List = std::pair<std::int32_t, std::int32_t>;  // first and last summit of a list

  std::int32_t find(std::int32_t x) {
    std::int32_t* parent = parent_.data();
    while (parent[x] != x) {
      parent[x] = parent[parent[x]];
      x = parent[x];
    }
    return x;
  }

  // The height level of a region's highest ground: its leader's; the ground beyond the edge is
  // higher than any, a region of unmeasured samples without a summit lower than any (−1).
  int top(std::int32_t root) const {
    if (root == outside_) return 65536;
    const std::uint8_t flags = flags_[static_cast<size_t>(root)];
    if (flags & kQueried) return ranks_.at(root);
    return flags & kMeasured ? levels_[static_cast<size_t>(root)] : -1;
  }

  void reach(std::int32_t cell) {
    std::int32_t* parent = parent_.data();
    parent[cell] = cell;
    if (flags_[static_cast<size_t>(cell)] & kQueried) {
      pending_.emplace(cell, queries_.at(cell));
      flags_[static_cast<size_t>(cell)] |= kPending;
    }
    const int x = cell % w_, y = cell / w_;
    const int height = levels_[static_cast<size_t>(cell)];
    std::int32_t root = cell;
    auto meet = [&](std::int32_t neighbour) {
      if (parent[neighbour] < 0) return;
      const std::int32_t other = find(neighbour);
      if (other != root) root = join(root, other, height);
    };
    if (x > 0 && y > 0 && x < w_ - 1 && y < h_ - 1) {
      // Inside: the eight neighbours, no bounds to test (most samples).
      for (const std::int32_t offset : {-w_ - 1, -w_, -w_ + 1, -1, 1, w_ - 1, w_, w_ + 1}) meet(cell + offset);
      return;
    }
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const int nx = x + dx, ny = y + dy;
        if ((dx != 0 || dy != 0) && nx >= 0 && ny >= 0 && nx < w_ && ny < h_) meet(ny * w_ + nx);
      }
    join(root, find(outside_), height);
  }

  // Joins the regions led by a and b at the level of the sample being reached; returns the
  // leader of the whole. The summits of a lower region have found higher ground: their key col is
  // that level.
  std::int32_t join(std::int32_t a, std::int32_t b, int height) {
    if (a == b) return a;
    if (top(b) > top(a)) std::swap(a, b);
    parent_[static_cast<size_t>(b)] = a;
    if (!(flags_[static_cast<size_t>(b)] & kPending)) return a;
    flags_[static_cast<size_t>(b)] &= static_cast<std::uint8_t>(~kPending);
    const auto lower = pending_.find(b);
    const List list = lower->second;
    pending_.erase(lower);
    if (top(a) > top(b)) {
      for (std::int32_t q = list.first; q >= 0; q = next_[static_cast<size_t>(q)])
        col_[static_cast<size_t>(q)] = height;
      return a;
    }
    // Equal tops: one summit, its lists joined.
    auto [it, fresh] = pending_.try_emplace(a, list);
    if (!fresh) {
      next_[static_cast<size_t>(it->second.second)] = list.first;
      it->second.second = list.second;
    }
    if (a != outside_) flags_[static_cast<size_t>(a)] |= kPending;
    return a;
  }

  const int w_, h_;
  const std::vector<std::uint16_t> levels_;
  const std::int32_t outside_;        // the ground beyond the edge
  std::vector<std::int32_t> parent_;  // −1: not reached yet
  std::vector<std::int32_t> next_;    // the next summit of the same list
  std::vector<int> col_;              // key col level of each summit, −1 until found
  // has summits; leads a region with pending ones; a true height
  static constexpr std::uint8_t kQueried = 1, kPending = 2, kMeasured = 4;
  std::vector<std::uint8_t> flags_;
  std::unordered_map<std::int32_t, List> queries_;  // sample → its summits
  std::unordered_map<std::int32_t, int> ranks_;     // sample → the level of its highest summit
  std::unordered_map<std::int32_t, List> pending_;  // region leader → summits without a col
};

}  // namespace

std::vector<double> prominenceOfSummits(const Field& heights, const std::vector<std::uint8_t>& measured,
                                        const std::vector<Summit>& summits) {
  if (!measured.empty() && measured.size() != heights.v.size())
    throw std::invalid_argument("prominence: the measured flags do not cover the height field");
  std::vector<double> out(summits.size(), 0.0);
  if (heights.v.empty()) return out;
  Sweep sweep(heights, measured, summits);
  sweep.run();
  for (size_t q = 0; q < summits.size(); ++q) {
    const auto [x, y] = summits[q].cell;
    if (x < 0 || y < 0 || x >= heights.w || y >= heights.h) continue;
    const double col = sweep.col(q);
    if (!std::isnan(col)) out[q] = sweep.level(x, y) - col;
  }
  return out;
}

std::vector<double> prominenceOfCells(const Field& heights, const std::vector<std::pair<int, int>>& cells) {
  std::vector<Summit> summits;
  summits.reserve(cells.size());
  for (const auto& cell : cells) summits.push_back({cell, std::nan("")});
  return prominenceOfSummits(heights, {}, summits);
}

std::pair<int, int> summitCell(const Field& heights, double x, double y, int reach, float dip) {
  const int cx = std::clamp(static_cast<int>(std::lround(x)), 0, heights.w - 1);
  const int cy = std::clamp(static_cast<int>(std::lround(y)), 0, heights.h - 1);
  const int x0 = std::max(0, cx - reach), y0 = std::max(0, cy - reach);
  const int x1 = std::min(heights.w - 1, cx + reach), y1 = std::min(heights.h - 1, cy + reach);
  const int w = x1 - x0 + 1;
  const float floor = heights.at(cx, cy) - dip;
  // A flood over the window through the samples no lower than the floor.
  std::vector<char> seen(static_cast<size_t>(w * (y1 - y0 + 1)), 0);
  std::vector<std::pair<int, int>> todo{{cx, cy}};
  seen[static_cast<size_t>((cy - y0) * w + (cx - x0))] = 1;
  std::pair<int, int> best{cx, cy};
  double bestDistance = (cx - x) * (cx - x) + (cy - y) * (cy - y);
  while (!todo.empty()) {
    const auto [px, py] = todo.back();
    todo.pop_back();
    const double distance = (px - x) * (px - x) + (py - y) * (py - y);
    const float here = heights.at(px, py), held = heights.at(best.first, best.second);
    if (here > held || (here == held && distance < bestDistance)) {
      best = {px, py};
      bestDistance = distance;
    }
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const int nx = px + dx, ny = py + dy;
        if (nx < x0 || ny < y0 || nx > x1 || ny > y1) continue;
        char& s = seen[static_cast<size_t>((ny - y0) * w + (nx - x0))];
        if (s || heights.at(nx, ny) < floor) continue;
        s = 1;
        todo.emplace_back(nx, ny);
      }
  }
  return best;
}

}  // namespace pd
