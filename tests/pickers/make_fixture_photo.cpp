// Writes a small geotagged JPEG for the command tests: make_fixture_photo OUT LAT LON "YYYY:MM:DD HH:MM:SS".
#include <cstdio>
#include <cstdlib>

#include "tests/support/PhotoFixture.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: make_fixture_photo OUT LAT LON \"YYYY:MM:DD HH:MM:SS\"\n");
    return 2;
  }
  testsupport::PhotoTags tags{std::atof(argv[2]), std::atof(argv[3]), argv[4]};
  std::filesystem::create_directories(std::filesystem::path(argv[1]).parent_path());
  return testsupport::writeTaggedPhoto(argv[1], tags) ? 0 : 1;
}
