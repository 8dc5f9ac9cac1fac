// The list of source files the data builder reads: where each file lies in a sources folder,
// its public origin, its licence, how a copy is checked and its pinned SHA-256 when one can be
// known (tools/data-sources.json). Tiled origins are listed once with a pattern ("tiles") and
// expanded here into one file per tile.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace pd {

// What a raster of a tiled origin must look like, and which part of it the builder needs.
struct RasterShape {
  double tileDegrees = 0;         // side of one of the origin's tiles
  int pixelsPerDegree = 0;        // at full resolution
  bool halfPixelOrigin = false;   // pixel centres on the whole degrees (the tile reaches half a pixel beyond)
  std::string type;               // GDAL data type name: "Float32", "Int16", "Byte"
  double min = 0, max = 0;        // plausible values, when `values` is empty
  std::vector<int> values;        // the only values a class raster may hold
  bool colourResolution = false;  // sampled on the colour tiles' pixels (three per height pixel)
};

struct SourceFile {
  std::string path;    // relative place in a sources folder and under a mirror, e.g. "dem/glo30/N46E009.tif"
  std::string url;     // public origin (the archive when `member` is set)
  std::string member;  // file inside the zip archive the origin serves; empty: the origin serves the file
  std::string sha256;  // lowercase hex; empty when not pinned
  std::int64_t size = -1;
  // Tiled origins: the tile's south-west corner in whole degrees, and its name ("N46E009").
  int south = 0, west = 0;
  std::string cell;
};

struct Source {
  std::string id, name, licence, attribution, note;
  std::vector<std::string> documentation;  // where the origin and the licence are stated
  // How a copy without a pinned hash is checked before it is taken: "geonames" (the archive, the
  // 19 columns, at least `minRows` rows, of `country`), "raster" (`raster`), or "" (none).
  std::string check;
  long minRows = 0;
  std::string country;  // ISO code of a GeoNames country dump
  RasterShape raster;
  // Read by HTTP range requests: only the part over the covered area, at the resolution the
  // builder needs, is fetched and kept (a cloud-optimised GeoTIFF).
  bool window = false;
  // The source whose files this one stands in for, tile by tile, when they cannot be had.
  std::string fallbackFor;
  std::vector<SourceFile> files;
};

struct SourceList {
  std::vector<Source> sources;
  // The source a relative path belongs to, or nullptr.
  const Source* sourceOf(const std::string& path) const;
  const SourceFile* file(const std::string& path) const;
};

// Parses the list. Throws std::runtime_error naming the fault: malformed JSON, a missing field, a
// path that is absolute or climbs out of its folder, a hash that is not 64 hex digits, a check
// the builder does not know, a tile pattern that is not sound.
SourceList parseSourceList(const std::string& json);
SourceList loadSourceList(const std::string& file);

// True for a relative path without "..", "." or empty components.
bool isSafeRelativePath(const std::string& path);

// "N46E009" / "S05W012": the name of the tile whose south-west corner is at (south, west).
std::string cellName(int south, int west);
// `pattern` with {N} replaced by "N46" (hemisphere and two digits) and {E} by "E009".
std::string expandCell(const std::string& pattern, int south, int west);

}  // namespace pd
