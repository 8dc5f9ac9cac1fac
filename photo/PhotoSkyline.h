#pragma once
// The skyline of a photograph: for each column band, the row where the sky ends and the land
// begins, with a confidence. No fixed threshold of colour or brightness: the picture is reduced to
// about kAnalysisSide pixels on its longer side, a colour model of the sky and one of the land are
// learnt from the picture itself (first from its top and bottom, then from each side of the
// boundary found, a few rounds), and the boundary is the path across the columns that best puts
// sky-like colours above and land-like ones below, runs along the strongest colour edges and
// bends as little as it can (dynamic programming over the columns; a jump, as at a cliff or a
// foreground object's side, costs a bounded amount). Each column's row is then refined to a tenth
// of a pixel on the full picture at the edge's steepest point.
//
// A column's confidence (0 … 1) grows with the edge's contrast against the picture's noise and
// with how well the colours above and below its row fit their models; a column without sky at its
// top, or whose boundary reaches the picture's top or bottom, has none. Haze (land of nearly the
// sky's colour) lowers the confidence but the edge still holds the row; clouds, which the sky's
// model learns, and foreground objects are left to the aligner's robust fit.
#include <string>
#include <vector>

#include "platform/Image.h"

namespace photo {

inline constexpr int kAnalysisSide = 800;

struct SkylineColumn {
  double x = 0;           // the band's middle, pixels of the picture
  double y = 0;           // the boundary: the top edge of the first land pixel's row, pixels
  double confidence = 0;  // 0 … 1
};

struct PhotoSkyline {
  int width = 0, height = 0;  // the picture's
  std::vector<SkylineColumn> columns;
  // Whether the picture shows a landscape against a sky (enough confident columns); `why` says
  // what is missing when it does not.
  bool found = false;
  std::string why;
  double confidentShare = 0;  // of the columns with a confidence of at least kConfident
};

inline constexpr double kConfident = 0.3;

// Finds the skyline of an upright picture (1, 3 or 4 bytes a pixel; alpha ignored).
PhotoSkyline extractSkyline(const platform::Image& picture);

}  // namespace photo
