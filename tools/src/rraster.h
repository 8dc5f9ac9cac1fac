// The R raster package's elevation grids: a text header (.grd) and the cells (.gri) beside it,
// one band of rows north to south in longitude/latitude. Read here because some GDAL versions
// reject its data type names, and checked whole: the header must give a sound frame and type,
// the cells file must be exactly columns × rows cells big, and every cell must be a plausible
// height or the no-data value.
#pragma once
#include <string>
#include <vector>

namespace pd {

struct RRaster {
  int rows = 0, cols = 0;
  double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
  std::vector<float> cells;  // rows × cols from the north-west, NaN where no data
};

// The grid of `grdPath`; throws a FileError naming the header or the cells file and what is
// wrong with it.
RRaster readRRaster(const std::string& grdPath);

// The cells file beside a header: the same name with .gri.
std::string rRasterCellsPath(const std::string& grdPath);

}  // namespace pd
