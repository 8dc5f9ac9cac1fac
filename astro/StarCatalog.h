#pragma once
#include <optional>
#include <string>
#include <vector>

namespace astro {

// One line of "starCoord.txt" / "constellationCoord.txt", or a planet record of the same layout.
struct StarRecord {
  std::string name;
  float raHours = 0, raMinutes = 0, decDegrees = 0, decMinutes = 0;
  float magnitude = 0;
  float distance = 0;  // light-years
};

// One line of "linkedStarMesh.txt": a star position and the 1-based line it is joined to (0: none).
struct LinkedStar {
  float raHours = 0, raMinutes = 0, decDegrees = 0, decMinutes = 0;
  int link = 0;
};

// One line of "constellationImage.txt": a triangle vertex with its drawing texture coordinates.
struct ConstellationVertex {
  float raHours = 0, raMinutes = 0, decDegrees = 0, decMinutes = 0;
  float u = 0, v = 0;
};

inline constexpr int kLineBuffer = 200;      // characters read per line, terminator included
inline constexpr int kMaxLinkedStars = 700;  // lines of "linkedStarMesh.txt"
inline constexpr int kMaxConstellationVertices = 510;

// The number at the start of the `width`-character window that begins just after the
// `tabIndex`-th tab (0: the start of the line): its longest numeric prefix, 0 when there is none.
// "-0" keeps its sign (minus zero).
float readNumericWindow(const std::string& line, int tabIndex, int width);

StarRecord parseStarLine(const std::string& line);
LinkedStar parseLinkedStarLine(const std::string& line);
ConstellationVertex parseConstellationVertexLine(const std::string& line);

// The lines of a catalogue file, each cut to the line buffer; nothing when it cannot be opened.
std::optional<std::vector<std::string>> readCatalogueLines(const std::string& path);

std::optional<std::vector<StarRecord>> readStarFile(const std::string& path);
// At most 700 lines are kept.
std::optional<std::vector<LinkedStar>> readLinkedStarFile(const std::string& path);
// At most 510 lines are kept.
std::optional<std::vector<ConstellationVertex>> readConstellationImageFile(const std::string& path);

}  // namespace astro
