// The build's sources read with their sanity checks. A source that is absent is only warned
// about by the build; one that is present but unreadable, incomplete or implausible is reported
// here as "<file>: <what is wrong>" (a FileError, or one line per file), before any stage runs.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "places.h"
#include "sources.h"
#include "terrain_stage.h"

namespace pd {

// Larger source files than this are refused rather than read.
constexpr std::uint64_t kMaxSourceBytes = std::uint64_t{1} << 30;

// A text file whole (throws a FileError when it cannot be read or is too large).
std::string readSourceText(const std::string& path);

// The rows of a GeoNames dump: XX.zip with its member XX.txt, or the text file itself.
std::vector<GeoRow> readGeoNamesDump(const std::string& path);
// The same with the member named (a download not yet under its final name), the rows inside `box`.
std::vector<GeoRow> readGeoNamesDump(const std::string& path, const std::string& member, bool zipped,
                                     const GeoBox& box = {});

// A country dump as GeoNames publishes it: the archive whole with `country`.txt, every row of the
// 19 columns, at least `minRows` rows, and nine in ten of them of that country. Throws a FileError.
void checkCountryDump(const std::string& path, const std::string& country, long minRows);

// The catalogues and outlines of the terrain and places stages: the GeoNames rows of Switzerland
// and of the neighbour countries' dumps around the grid, the towns of cities1000 around the grid
// in the countries without a dump, the lakes and the borders. Each present source that cannot be
// used adds a line to `problems`.
TerrainContext readTerrainContext(const Sources& src, std::vector<std::string>& problems);

// An SRTM tile: named like N46E009.hgt, 1201 x 1201 or 3601 x 3601 big-endian 16-bit posts,
// each a plausible height or the void value -32768, and at least one height.
void checkSrtmTile(const std::string& path);

// An imported elevation file: an SRTM tile or R raster grid as above, else a raster GDAL opens,
// with a band of a sane size every block of which reads.
void checkElevationFile(const std::string& path);

// A JPEG picture that decodes (width and height 0: of any size); `what` it should be, for the
// message ("a moon map").
void checkJpegPicture(const std::string& path, const std::string& what, int width, int height);

// The elevation sources of the terrain stage (the Swiss grid, the SRTM tiles, the imported
// files and the relief tiles present): one line for each that is broken.
std::vector<std::string> elevationSourceProblems(const Sources& src);
// The files the build takes from the cache, each against the hash it must have: pinned in the
// source list `listFile`, or recorded in the cache's pins file on its first use. One line for
// each that differs (a copy changed after its first use is refused).
std::vector<std::string> cacheHashProblems(const Sources& src, const std::string& cache, const std::string& listFile,
                                           int threads);

// The moon map, when present.
std::vector<std::string> pictureSourceProblems(const Sources& src);

}  // namespace pd
