// Topographic prominence of summits on the height field: the height one must descend from a
// summit before the ground rises higher than the summit again.
//
// On the grid the ground is the graph of the height samples, each joined to its eight
// neighbours. A summit's key col is the highest height c such that the samples of height ≥ c
// connected to the summit hold a sample higher than the summit or a sample on the grid's edge;
// its prominence is its height minus c. Beyond the edge lies unknown ground, counted as higher
// ground: a summit whose higher neighbour may stand outside the grid gets the height it must
// descend to reach the edge, a lower bound of its true prominence (it keeps a hill near the
// border from looking as prominent as the range beyond). Samples of equal height are one summit
// (a plateau), so every sample of a plateau has the plateau's prominence.
//
// Computed in one sweep of all samples from the highest down, merging the regions they join
// (union-find): O(N) memory for N samples, O(N α(N)) time after a radix sort.
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "raster.h"

namespace pd {

// Prominence in metres of the samples at `cells` (column, row) of `heights`, every sample a true
// height.
std::vector<double> prominenceOfCells(const Field& heights, const std::vector<std::pair<int, int>>& cells);

// A catalogue summit: the sample standing for it and its surveyed height (NaN when not known).
struct Summit {
  std::pair<int, int> cell;
  double surveyed;
};

// Prominence in metres of catalogue summits where only part of the field is measured (`measured`,
// one flag a sample, row by row; empty: all of it). Elsewhere the field is a coarse source with
// invented detail: its crests may rise above every surveyed summit around (by 185 m at a massif
// whose highest summit is 2915 m), so there a sample is no higher ground by its height, only the
// summits are, ranked by their surveyed heights (by their samples' when none is known). Higher
// ground is then a measured sample higher than the summit (than its surveyed height on coarse
// ground), a summit ranked higher, or the edge; the cols and the summits' heights are the field's
// (the col is never above the summit's sample). With every sample measured this is
// `prominenceOfCells`.
std::vector<double> prominenceOfSummits(const Field& heights, const std::vector<std::uint8_t>& measured,
                                        const std::vector<Summit>& summits);

// The sample that stands for a catalogue summit at grid position (x, y) (columns east, rows south
// of the north-west corner): the highest sample within `reach` samples of the nearest one that can
// be reached from it without descending more than `dip` metres (the nearest of equal ones). A
// summit's catalogued position may lie a sample or two off the field's top, and on coarse ground
// (where the builder does not move it onto a measured top) the field's top of the massif may stand
// a few hundred metres away, the position itself on a bump of a few metres: 12 samples are 450 m,
// the distance the builder moves a summit onto a measured top, and 30 m is the drop of an
// independent summit. A fore-summit of its own (more than `dip` above its col) stays where it is.
std::pair<int, int> summitCell(const Field& heights, double x, double y, int reach = 12, float dip = 30);

}  // namespace pd
