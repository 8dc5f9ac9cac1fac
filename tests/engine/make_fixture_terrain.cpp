// Writes a small fixture terrain (height tiles around a position) into a folder, for the
// end-to-end tests of the program's headless commands.
#include <cstdio>
#include <cstdlib>

#include "tests/support/TileFixture.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: make_fixture_terrain FOLDER LAT LON TILES\n");
    return 2;
  }
  std::filesystem::create_directories(argv[1]);
  testsupport::writeTerrainAround(argv[1], std::strtof(argv[2], nullptr), std::strtof(argv[3], nullptr),
                                  std::atoi(argv[4]), [](double x, double y) { return 800 + 0.3 * x + 0.1 * y; });
  return 0;
}
