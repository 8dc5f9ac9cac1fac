#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <mutex>
#include <set>
#include <thread>

#include "terrain/ColorMap.h"
#include "terrain/ColorShading.h"
#include "terrain/MeshBuilder.h"
#include "terrain/TileGrid.h"
#include "tests/platform/HostileImages.h"
#include "tests/support/TileFixture.h"

using namespace terrain;
using testsupport::TempDir;

namespace {

constexpr int kTileWidthC = 3 * kTileWidth, kTileHeightC = 3 * kTileHeight;

// Colour of colour-tile pixel (x, y) of tile number t.
using ColorFunction = std::function<std::array<uint8_t, 3>(int t, int x, int y)>;

// Every pixel tells its tile and position: red = tile number mod 256, green = x mod 256, blue = y mod 256.
std::array<uint8_t, 3> pattern(int t, int x, int y) {
  return {static_cast<uint8_t>(t % 256), static_cast<uint8_t>(x % 256), static_cast<uint8_t>(y % 256)};
}

std::array<uint8_t, 3> brown(int, int, int) { return {200, 100, 0}; }

void writeColorTile(const std::filesystem::path& folder, const std::string& name, int t, const ColorFunction& color) {
  std::vector<uint8_t> rgb(static_cast<size_t>(kTileWidthC) * kTileHeightC * 3);
  for (int y = 0; y < kTileHeightC; ++y)
    for (int x = 0; x < kTileWidthC; ++x) {
      auto c = color(t, x, y);
      std::copy(c.begin(), c.end(), &rgb[(static_cast<size_t>(y) * kTileWidthC + x) * 3]);
    }
  ASSERT_TRUE(platform::writePng(folder / name, rgb.data(), kTileWidthC, kTileHeightC, 3));
}

struct Recorder : LoadingStatusDelegate {
  std::vector<std::pair<std::string, float>> reports;
  void heightMapLoadingStatus(const std::string& stage, float percent) override {
    reports.emplace_back(stage, percent);
  }
};

// A sun calculator standing in for the astronomy: a fixed share of sunny day, with a record of its
// calls and of the threads that made them.
struct FakeSun {
  float share = 0.5f;
  std::mutex mutex;
  std::vector<std::pair<float, float>> calls;
  std::set<std::thread::id> threads;
  int samplers = 0;
  std::vector<std::set<std::thread::id>> threadsPerSampler;

  struct Sampler : DayLightSampler {
    FakeSun& sun;
    int id;
    Sampler(FakeSun& s, int i) : sun(s), id(i) {}
    float dayShare(float latitude, float longitude) override {
      std::lock_guard lock(sun.mutex);
      sun.calls.emplace_back(latitude, longitude);
      sun.threadsPerSampler[id].insert(std::this_thread::get_id());
      return sun.share;
    }
  };
  DayLightSamplerFactory factory() {
    return [this]() -> std::unique_ptr<DayLightSampler> {
      threadsPerSampler.emplace_back();
      return std::make_unique<Sampler>(*this, samplers++);
    };
  }
};

class ColorMapTest : public ::testing::Test {
 protected:
  void TearDown() override { platform::Resources::resetSearchPath(); }

  // 3 × 3 tiles around 46.5° N 7.5° E at 1000 m with summer colour tiles.
  std::unique_ptr<HeightMap> load(int texCount, const ColorFunction& color = pattern, float visibility = 30000,
                                  float lat = 46.5f, float lon = 7.5f) {
    testsupport::writeTerrainAround(dir.path(), lat, lon, 9, [](double, double) { return 1000.0; });
    tiles = neighbourTiles(lookForIndex(lat, lon), 9);
    for (auto tile : tiles)
      if (tile.first > 0)
        writeColorTile(dir.path(), tileImageBaseName(tile, "c") + ".png", tile.first + (tile.second - 1) * 44, color);
    HeightMapSettings s;
    s.neighboorsImagesNumber = 9;
    s.useLight = false;
    s.texCount = texCount;
    s.texSize = 2048;
    s.visibilityDistance = visibility;
    auto map = std::make_unique<HeightMap>(9, s);
    map->setDelegate(&recorder);
    map->computeHeightMap(lat, lon, tiles);
    return map;
  }

  static std::array<uint8_t, 4> pixel(const ColorMap& c, int row, int column) {
    const uint8_t* p = &c.cpixels[static_cast<size_t>(row) * c.cbytesPerRow + column * 4];
    return {p[0], p[1], p[2], p[3]};
  }
  // Tile number of the loaded block's tile (row from the north, column from the west).
  int tileNumber(int row, int column) const {
    auto t = tiles[column * 3 + (2 - row)];
    return t.first + (t.second - 1) * 44;
  }

  TempDir dir;
  Recorder recorder;
  std::vector<std::pair<int, int>> tiles;
};

}  // namespace

TEST(TextureSplit, TilesOfEachTexture) {
  struct Case {
    int tiles, texCount, k;
    TextureRect rect;  // first column, columns, first row, rows
  };
  const Case cases[] = {
      {49, 9, 0, {0, 3, 0, 3}}, {49, 9, 4, {3, 3, 3, 3}}, {49, 9, 2, {6, 1, 0, 3}}, {49, 9, 8, {6, 1, 6, 1}},
      {9, 9, 0, {0, 1, 0, 1}},  {9, 9, 5, {2, 1, 1, 1}},  {9, 9, 8, {2, 1, 2, 1}},  {49, 4, 0, {0, 4, 0, 4}},
      {49, 4, 1, {4, 3, 0, 4}}, {49, 4, 3, {4, 3, 4, 3}}, {9, 4, 0, {0, 2, 0, 2}},  {9, 4, 3, {2, 1, 2, 1}},
      {25, 9, 7, {2, 2, 4, 1}}, {81, 9, 8, {6, 3, 6, 3}}, {49, 9, 9, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    TextureRect r = textureRect(c.k, c.texCount, static_cast<int>(std::lround(std::sqrt(c.tiles))));
    EXPECT_EQ(std::make_tuple(r.firstColumn, r.columns, r.firstRow, r.rows),
              std::make_tuple(c.rect.firstColumn, c.rect.columns, c.rect.firstRow, c.rect.rows))
        << c.tiles << " tiles, texture " << c.k << " of " << c.texCount;
  }
}

TEST(TextureSplit, NamesInBlockOrderFromTheNorthWest) {
  TempDir dir;
  platform::Resources::setSearchPath({dir.path()});
  // Observer in the grid's south-west corner tile: the western column and the southern row are outside.
  auto list = neighbourTiles(TileIndex{1, 1}, 9);
  auto summer = colorTileNames(list, true);
  EXPECT_EQ(summer, (std::vector<std::string>{"0c.jpg", "45c.jpg", "46c.jpg", "0c.jpg", "1c.jpg", "2c.jpg", "0c.jpg",
                                              "0c.jpg", "0c.jpg"}));
  auto winter = colorTileNames(neighbourTiles(TileIndex{16, 10}, 9), false);
  EXPECT_EQ(winter.front(), std::to_string(15 + 10 * 44) + "wc.jpg");  // north-west
  EXPECT_EQ(winter[2], std::to_string(17 + 10 * 44) + "wc.jpg");       // north-east
  EXPECT_EQ(winter.back(), std::to_string(17 + 8 * 44) + "wc.jpg");    // south-east
  platform::Resources::resetSearchPath();
}

TEST_F(ColorMapTest, ColourTextureOfOneTileAndItsBlock) {
  auto map = load(9);
  ColorMap colors(*map);
  colors.computeColorMap(0, {});
  ASSERT_EQ(colors.imgNameArray.size(), 9u);
  EXPECT_EQ(colors.imgNameArray[4], std::to_string(tileNumber(1, 1)) + "c.png");
  colors.computeColorMap(4, {});
  ASSERT_EQ(colors.widthC, kTileWidthC);
  ASSERT_EQ(colors.heightC, kTileHeightC);
  ASSERT_EQ(colors.cpixels.size(), static_cast<size_t>(kTileWidthC) * kTileHeightC * 4);
  for (auto [y, x] : {std::pair{0, 0}, {647, 644}, {300, 17}, {5, 600}}) {
    auto c = pattern(tileNumber(1, 1), x, y);
    EXPECT_EQ(pixel(colors, y, x), (std::array<uint8_t, 4>{c[0], c[1], c[2], 255})) << y << "," << x;
  }
  EXPECT_EQ(map->meshFrustumArray[0].textureIndex, 0);
  EXPECT_EQ(map->meshFrustumArray[4].textureIndex, 4);
  EXPECT_EQ(map->meshFrustumArray[5].textureIndex, -1);
  EXPECT_TRUE(map->dataCImageArray.empty());
}

TEST_F(ColorMapTest, TexturesOfTheTwoByTwoSplitPlaceEachTileAtItsPosition) {
  auto map = load(4);
  ColorMap colors(*map);
  colors.computeColorMap(0, {});
  ASSERT_EQ(colors.widthC, 2 * kTileWidthC);
  ASSERT_EQ(colors.heightC, 2 * kTileHeightC);
  for (int row = 0; row < 2; ++row)
    for (int column = 0; column < 2; ++column)
      for (auto [y, x] : {std::pair{0, 0}, {647, 644}, {123, 456}}) {
        auto c = pattern(tileNumber(row, column), x, y);
        EXPECT_EQ(pixel(colors, row * kTileHeightC + y, column * kTileWidthC + x),
                  (std::array<uint8_t, 4>{c[0], c[1], c[2], 255}));
      }
  for (int b : {0, 1, 3, 4}) EXPECT_EQ(map->meshFrustumArray[b].textureIndex, 0) << b;
  for (int b : {2, 5, 6, 7, 8}) EXPECT_EQ(map->meshFrustumArray[b].textureIndex, -1) << b;
}

TEST_F(ColorMapTest, MeshTextureCoordinatesAddressTheColourOverTheirPixel) {
  for (int texCount : {4, 9}) {
    auto map = load(texCount);
    ColorMap colors(*map);
    std::vector<std::vector<uint8_t>> textures;
    std::vector<int> rowBytes;
    for (int k = 0; k < texCount; ++k) {
      colors.computeColorMap(k, {});
      textures.push_back(colors.cpixels);
      rowBytes.push_back(colors.cbytesPerRow);
    }
    map->computeNormalMap();
    MeshBuilder mesh(*map);
    mesh.getVertexSizeWithPixelMeterX(37.7323f, 37.7323f);
    for (int b = 0; b < 9; ++b) {
      auto vertices = mesh.getVertexArray(b);
      mesh.getIndexArray(b);
      const int w = map->meshFrustumArray[b].textureIndex;
      ASSERT_GE(w, 0);
      // Vertices inside the block's own tile (the shared row above belongs to the tile above).
      for (int n = 2 * 216 + 1; n < mesh.writtenVertexCount(); n += 211) {
        const float* v = &vertices[static_cast<size_t>(n) * kVertexFloats];
        // The pixel from the texture coordinates, less the block's texture offsets.
        float j = 0, k = 0;
        MeshBuilder::textureOffsets(w, texCount, map->side, map->width0, map->height0, j, k);
        int row = static_cast<int>(std::lround((v[4] * 2048 - k) / 3));
        int column = static_cast<int>(std::lround((v[3] * 2048 - j) / 3));
        if (row / 216 != b / 3 || column / 215 != b % 3) continue;
        int tx = static_cast<int>(std::lround(v[3] * 2048)), ty = static_cast<int>(std::lround(v[4] * 2048));
        const uint8_t* p = &textures[w][static_cast<size_t>(ty) * rowBytes[w] + tx * 4];
        auto c = pattern(tileNumber(row / 216, column / 215), 3 * (column % 215), 3 * (row % 216));
        ASSERT_EQ((std::array<uint8_t, 3>{p[0], p[1], p[2]}), c) << "block " << b << " pixel " << row << "," << column;
      }
    }
  }
}

TEST_F(ColorMapTest, FastModeTexturesAreWhiteAndEveryBlockTakesTheTexture) {
  auto map = load(9);
  ColorMap colors(*map);
  for (int k = 0; k < 9; ++k) {
    colors.computeColorMap(k, {.fastMode = true, .showDayLight = true, .showSlope = true});
    ASSERT_FALSE(colors.cpixels.empty());
    EXPECT_TRUE(std::all_of(colors.cpixels.begin(), colors.cpixels.end(), [](uint8_t b) { return b == 255; }));
    for (const auto& bounds : map->meshFrustumArray) EXPECT_EQ(bounds.textureIndex, k);
  }
  const std::vector<std::pair<std::string, float>> expected = {
      {"Build colors", 0.2f}, {"Build colors", 0.3f}, {"Build colors", 0.4f}};
  EXPECT_EQ(std::vector(recorder.reports.end() - 3, recorder.reports.end()), expected);
}

TEST_F(ColorMapTest, ProgressOfTheTwoByTwoSplit) {
  auto map = load(4);
  ColorMap colors(*map);
  recorder.reports.clear();
  for (int k = 0; k < 4; ++k) colors.computeColorMap(k, {.fastMode = true});
  const std::vector<std::pair<std::string, float>> expected = {{"Build colors", 0.2f}, {"Build colors", 0.4f}};
  EXPECT_EQ(recorder.reports, expected);
}

TEST(ColorShading, AnalysisGrey) {
  EXPECT_EQ(analysisGrey(200, 100, 0), 200);
  EXPECT_EQ(analysisGrey(0, 0, 0), 100);
  EXPECT_EQ(analysisGrey(1, 0, 0), 100);
  EXPECT_EQ(analysisGrey(155, 155, 155), 255);
  EXPECT_EQ(analysisGrey(250, 250, 250), 255);
}

TEST_F(ColorMapTest, DayLightPaintsTheShareOfSunOverGreyOnTwoWorkers) {
  auto map = load(9, brown);
  FakeSun sun;
  ColorMap colors(*map);
  colors.setDayLightFactory(sun.factory());
  recorder.reports.clear();
  colors.computeColorMap(4, {.showDayLight = true});
  // Grey 200 under s = 0.5: red 100, green 0, blue 100, on every pixel of the texture.
  for (size_t p = 0; p < colors.cpixels.size(); p += 4)
    ASSERT_EQ((std::array<uint8_t, 4>{colors.cpixels[p], colors.cpixels[p + 1], colors.cpixels[p + 2],
                                      colors.cpixels[p + 3]}),
              (std::array<uint8_t, 4>{100, 0, 100, 255}))
        << p / 4;
  // One sample every 5 height pixels over the tile and 3 pixels beyond: 44 × 44.
  EXPECT_EQ(sun.calls.size(), 44u * 44u);
  EXPECT_EQ(sun.samplers, 2);
  for (const auto& used : sun.threadsPerSampler) EXPECT_LE(used.size(), 1u);
  // Samples lie at their height pixel: the first one at the texture's north-west pixel.
  auto [lat, lon] = map->latLongOfBlock(215, 216);
  auto first = std::min_element(sun.calls.begin(), sun.calls.end(), [](auto a, auto b) {
    return a.second < b.second || (a.second == b.second && a.first > b.first);
  });
  EXPECT_NEAR(first->first, lat, 2e-4);
  EXPECT_NEAR(first->second, lon, 2e-4);
  ASSERT_FALSE(recorder.reports.empty());
  EXPECT_EQ(recorder.reports.back(), std::make_pair(std::string("Computing illumination - please be patient"), -1.0f));
}

TEST_F(ColorMapTest, DayLightBeyondHalfTheVisibilityDistanceIsPureBlue) {
  // Half of 600 m is 8 pixels: only the samples next to the observer are computed.
  auto map = load(9, brown, 600);
  FakeSun sun;
  sun.share = 1;
  ColorMap colors(*map);
  colors.setDayLightFactory(sun.factory());
  colors.computeColorMap(4, {.showDayLight = true});
  EXPECT_GE(sun.calls.size(), 1u);
  EXPECT_LE(sun.calls.size(), 16u);
  // A corner of the texture is far away: s = 0.
  EXPECT_EQ(pixel(colors, 0, 0), (std::array<uint8_t, 4>{0, 0, 200, 255}));
  EXPECT_EQ(pixel(colors, 647, 644), (std::array<uint8_t, 4>{0, 0, 200, 255}));
  // At the observer the sun is seen all day: red 200, blue 0.
  // Samples run every 5 height pixels from the texture's origin, height pixel (216, 215).
  int row = 15 * static_cast<int>(std::lround((map->myYCoord - 216) / 5));
  int column = 15 * static_cast<int>(std::lround((map->myXCoord - 215) / 5));
  EXPECT_EQ(pixel(colors, row, column), (std::array<uint8_t, 4>{200, 0, 0, 255}));
}

TEST_F(ColorMapTest, SlopeShadingFromFlatGreenToSteepRed) {
  auto map = load(9, brown, 5000);
  // A step of more than the full slope (113.1969 m over two pixels) near the observer, and one
  // beyond the visibility distance (132 pixels).
  auto step = [&](int row, int fromColumn) {
    for (int x = fromColumn; x < static_cast<int>(map->width); ++x)
      map->hpixels[static_cast<size_t>(row) * map->width + x] += 150.0f / 5000.0f;
  };
  const int r = static_cast<int>(map->myYCoord) + 10, q = static_cast<int>(map->myXCoord) + 10;
  step(r, q + 1);
  ASSERT_GT(std::hypot(map->myYCoord - 425, map->myXCoord - 419), 5000 / 37.7323f);
  step(425, 420);
  EXPECT_EQ(slopeValue(*map, r, q), 1.0f);
  ColorMap colors(*map);
  recorder.reports.clear();
  colors.computeColorMap(4, {.showSlope = true});
  // Texture origin is height pixel (216, 215).
  const int tr = 3 * (r - 216), tq = 3 * (q - 215);
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      EXPECT_EQ(pixel(colors, tr + dy, tq + dx), (std::array<uint8_t, 4>{200, 0, 0, 255}));
  // Flat ground near the observer: green.
  EXPECT_EQ(pixel(colors, tr + 30, tq), (std::array<uint8_t, 4>{0, 200, 0, 255}));
  // Beyond the visibility distance steepness is not measured: green as well.
  EXPECT_EQ(pixel(colors, 3 * (425 - 216), 3 * (419 - 215)), (std::array<uint8_t, 4>{0, 200, 0, 255}));
  EXPECT_EQ(recorder.reports.back(), std::make_pair(std::string("Computing slope - please be patient"), -1.0f));
}

TEST_F(ColorMapTest, SlopeValuesAtTheFieldEdgeAndHalfSlope) {
  auto map = load(9, brown, 100000);
  const int r = 300, q = 300;
  map->hpixels[static_cast<size_t>(r) * map->width + q + 1] += 0.5f * 113.1969f / 5000.0f;
  EXPECT_NEAR(slopeValue(*map, r, q), 0.5f, 1e-3f);
  EXPECT_EQ(slopeValue(*map, 0, q), 0.0f);
  EXPECT_EQ(slopeValue(*map, r, static_cast<int>(map->width) - 1), 0.0f);
}

// A colour tile whose header declares another size than three times the height tile's is refused
// (drawn grey, as a missing one) and the texture keeps the grid's size: a first tile declaring a
// width of 0x55555556 made the texture's width overflow.
TEST_F(ColorMapTest, AColourTileOfAnotherSizeIsDrawnGreyAndTheTextureKeepsItsSize) {
  const std::vector<uint8_t> small(100 * 100 * 3, 7);
  TempDir source;
  ASSERT_TRUE(platform::writePng(source.path() / "small.png", small.data(), 100, 100, 3));
  const std::pair<const char*, std::string> cases[] = {
      {"width 0x55555556", hostile::pngDeclaring(0x55555556u, kTileHeightC)},
      {"a whole 100 x 100 image", *platform::readFile(source.path() / "small.png")},
  };
  for (const auto& [what, png] : cases) {
    auto map = load(9);
    ColorMap colors(*map);
    colors.computeColorMap(0, {});  // names the tiles; texture 0 is the north-western tile
    std::ofstream(dir.path() / colors.imgNameArray[0], std::ios::binary) << png;
    colors.computeColorMap(0, {});
    EXPECT_EQ(colors.widthC, kTileWidthC) << what;
    EXPECT_EQ(colors.heightC, kTileHeightC) << what;
    ASSERT_EQ(colors.cpixels.size(), static_cast<size_t>(kTileWidthC) * kTileHeightC * 4) << what;
    for (auto [y, x] : {std::pair{0, 0}, {50, 50}, {647, 644}})
      EXPECT_EQ(pixel(colors, y, x), (std::array<uint8_t, 4>{128, 128, 128, 255})) << what << " " << y << "," << x;
  }
}

TEST_F(ColorMapTest, MissingColourTileIsDrawnGrey) {
  auto map = load(9);
  std::filesystem::remove(dir.path() / (std::to_string(tileNumber(1, 2)) + "c.png"));
  ColorMap colors(*map);
  colors.computeColorMap(0, {});
  colors.computeColorMap(5, {});
  EXPECT_EQ(pixel(colors, 10, 10), (std::array<uint8_t, 4>{128, 128, 128, 255}));
  EXPECT_EQ(map->meshFrustumArray[5].textureIndex, 5);
}

namespace {

// Stand-ins for the sun calculator, with the two spellings of the day curve.
struct ShortNameIllumination {
  explicit ShortNameIllumination(HeightMap&) {}
  std::vector<float> findSunIlluminationAllDay(platform::Instant, float, float) {
    std::vector<float> day(144, 0.0f);
    std::fill(day.begin() + 36, day.begin() + 72, 1.0f);
    return day;
  }
};
struct FieldIllumination {
  explicit FieldIllumination(HeightMap&) {}
  std::vector<float> findSunIlluminationAllDayOnLatitude(platform::Instant, float, float) {
    std::vector<float> day(144, 0.0f);
    std::fill(day.begin(), day.begin() + 72, 1.0f);
    return day;
  }
};

}  // namespace

TEST_F(ColorMapTest, DayShareIsTheMeanOfTheDayCurve) {
  auto map = load(9, brown);
  const platform::Instant day = platform::instantFromSwissCivil({2026, 7, 1, 12, 0, 0});
  auto quarter = dayLightFromIllumination<ShortNameIllumination>(*map, day)();
  EXPECT_FLOAT_EQ(quarter->dayShare(46.5f, 7.5f), 0.25f);
  auto field = dayLightFromIllumination<FieldIllumination>(*map, day)();
  EXPECT_FLOAT_EQ(field->dayShare(46.5f, 7.5f), 0.5f);
}
