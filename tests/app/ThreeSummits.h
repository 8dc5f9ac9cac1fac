#pragma once
// The generated view the photo tests share: three summits 5 to 6 km north of the observer
// (46.5° N 7.5° E) within ±14°, cones on 700 m ground, with their catalogue, and geotagged
// photos made of any picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/Image.h"
#include "terrain/TileGrid.h"
#include "tests/render/RenderFixture.h"
#include "tests/support/PhotoFixture.h"
#include "tests/support/TileFixture.h"

namespace threesummits {

struct Summit {
  const char* name;
  double lat, lon, metres;
};
inline constexpr Summit kSummits[] = {
    {"Westhorn", 46.545, 7.485, 1700}, {"Mittelhorn", 46.552, 7.5, 2300}, {"Osthorn", 46.54, 7.515, 1500}};

inline double gridX(double lon) {
  return (lon - terrain::kMinLongitude) / terrain::kMapWidth * terrain::kColumns * terrain::kTileWidth;
}
inline double gridY(double lat) {
  return (terrain::kMaxLatitude - lat) / terrain::kMapHeight * terrain::kRows * terrain::kTileHeight;
}

// The terrain tiles, the peak catalogue and the window's resources into `folder`.
inline void writeResources(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  testsupport::writeTerrainAround(folder, 46.5f, 7.5f, 9, [=](double x, double y) {
    double h = 700;
    for (const auto& s : kSummits)
      h = std::max(h, 700 + (s.metres - 700) - 37 * std::hypot(x - gridX(s.lon), y - gridY(s.lat)));
    return h;
  });
  std::ofstream peaks(folder / "peakCoord.txt");
  for (const auto& s : kSummits)
    peaks << s.name << "\t" << s.lat << "\t" << s.lon << "\t3\t"
          << terrain::tileNumberAt(static_cast<float>(s.lat), static_cast<float>(s.lon)) << "\t500\n";
  peaks.close();
  rendertest::writeWindowResources(folder);
}

// A photo's position and a summer date, nothing else.
inline testsupport::PhotoTags tagsAt(double lat, double lon) {
  testsupport::PhotoTags tags;
  tags.latitude = lat, tags.longitude = lon, tags.dateTimeOriginal = "2026:07:01 12:00:00";
  return tags;
}

// A geotagged JPEG of a picture file (or, without one, of the tags' own small picture).
inline void writePhoto(const std::filesystem::path& file, testsupport::PhotoTags tags,
                       const std::filesystem::path& picture = {}) {
  if (!picture.empty()) {
    auto image = platform::decodeImageFile(picture, platform::PixelFormat::RGBA);
    ASSERT_TRUE(image);
    std::vector<uint8_t> rgb;
    for (size_t i = 0; i < image->pixels.size(); i += 4)
      rgb.insert(rgb.end(), &image->pixels[i], &image->pixels[i] + 3);
    ASSERT_TRUE(platform::writeJpeg(file, rgb.data(), image->width, image->height, 3, 85));
    std::ifstream in(file, std::ios::binary);
    tags.pictureJpeg.assign(std::istreambuf_iterator<char>(in), {});
  }
  ASSERT_TRUE(testsupport::writeTaggedPhoto(file, tags));
}

}  // namespace threesummits
