// Star catalogue, constellation labels, stick figures and the constellation drawing atlas.
#pragma once
#include <string>
#include <vector>

#include "image_io.hpp"

namespace pd {

struct SkyOutput {
  std::string starCoord, constellationCoord, linkedStarMesh, constellationImage;
  Image atlas;  // grey
  int stars = 0, constellations = 0, meshLines = 0, meshSegments = 0, drawnConstellations = 0;
};

// `dataDir` is the data folder of the celestial package (stars.6.json, starnames.json,
// constellations.json, constellations.lines.json). Throws std::runtime_error when a file
// is missing or malformed.
SkyOutput buildSky(const std::string& dataDir, int atlasSize = 2048);

// A stick-figure graph as lines of a file whose each line can start one segment: returns,
// for vertices 0..n-1 and undirected edges, a list of (vertex, target line index or -1)
// with the fewest lines: max(V, E) per connected component.
struct MeshLine {
  int vertex;
  int link;  // 0-based index of the target line, -1 for none
};
std::vector<MeshLine> orientSegments(int vertices, const std::vector<std::pair<int, int>>& edges);

std::string greekLetterName(const std::string& bayerUtf8);  // "α1" -> "Alpha1"

}  // namespace pd
