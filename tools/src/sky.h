// Star catalogue, constellation labels, stick figures and the constellation drawing atlas.
#pragma once
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "image_io.h"

namespace pd {

struct SkyOutput {
  std::string starCoord, constellationCoord, linkedStarMesh, constellationImage;
  Image atlas;  // grey
  int stars = 0, constellations = 0, meshLines = 0, meshSegments = 0, drawnConstellations = 0;
};

// `dataDir` is the data folder of the celestial package (stars.6.json, starnames.json,
// constellations.json, constellations.lines.json). Throws a FileError naming the file when a
// file is missing or no JSON, and a JSON error when its content is not what is expected.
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

// The steps of buildSky for the stick figures and their drawings.

// Figures whose stars climb above this declination rise over the country.
constexpr double kLowestRisingDeclination = -44.0;

struct SkyFigure {
  std::string id;
  int rank = 3;  // 1 best known
  double maxDec = -90, meanDec = -90;
  std::vector<std::vector<std::pair<double, double>>> polylines;  // right ascension deg 0..360, declination deg
};
// The figures of a constellations.lines.json text that rise over the country. Throws on malformed JSON.
std::vector<SkyFigure> readFigures(const std::string& linesJson);

// The figures' stars as shared vertices (unit vectors), their segments once each, and the
// fewest file lines that draw them.
struct SkyFigureGraph {
  std::vector<MeshLine> lines;
  std::vector<std::array<double, 3>> positions;
  size_t segments = 0;
};
SkyFigureGraph figureGraph(const std::vector<SkyFigure>& figures);

// The best known figures (then the most northern) that fit `maxFigures` drawings and
// `maxLines` lines of linkedStarMesh.txt.
std::vector<SkyFigure> selectFigures(std::vector<SkyFigure> figures, size_t maxFigures = 85, size_t maxLines = 700);

// linkedStarMesh.txt: per line the star's right ascension and declination fields and the
// 1-based line it links to (0 for none).
std::string linkedStarMeshText(const SkyFigureGraph& graph);

// Draws a figure into the size x size cell at (x0, y0) of the grey atlas by sending every texel
// back through the two triangles the viewer draws; returns the six constellationImage.txt lines
// of those triangles.
std::string drawFigureCell(Image& atlas, const SkyFigure& figure, int x0, int y0, int size);

}  // namespace pd
