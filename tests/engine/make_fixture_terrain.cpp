// Writes a small fixture terrain (height tiles around a position) into a folder, for the
// end-to-end tests of the program's headless commands.
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "tests/support/TileFixture.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: make_fixture_terrain FOLDER LAT LON TILES\n");
    return 2;
  }
  std::filesystem::create_directories(argv[1]);
  testsupport::writeTerrainAround(argv[1], std::strtof(argv[2], nullptr), std::strtof(argv[3], nullptr),
                                  std::atoi(argv[4]), [](double x, double y) { return 800 + 0.3 * x + 0.1 * y; });
  // Catalogues: one town and one peak in the observer's tile (with its prominence and a second
  // name, as the data set writes them), everything else empty.
  std::filesystem::path folder = argv[1];
  std::ofstream(folder / "cityCoord.txt") << "Thun\t46.7580000\t7.6280000\t3\t412\n";
  std::ofstream(folder / "peakCoord.txt") << "Niesen\t46.6460000\t7.6520000\t5\t412\t1360\tNiesen Kulm\n";
  for (const char* name :
       {"cityCoord_all.txt", "userCoord.txt", "passCoord.txt", "glacierCoord.txt", "seeCoord.txt", "buildingCoord.txt",
        "starCoord.txt", "constellationCoord.txt", "linkedStarMesh.txt", "constellationImage.txt"})
    std::ofstream(folder / name).flush();
  return 0;
}
