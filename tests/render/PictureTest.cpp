// Pictures of small synthetic terrains on the surfaceless context: the light of the hour, the
// night sky, the moon's place, hidden ridges, slopes at sunset, the torch, and the levels of
// detail against the full mesh, the terrain hidden behind nearer terrain left out.
#include <gtest/gtest.h>

#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "astro/LightValues.h"
#include "render/OpenGLView.h"
#include "render/RenderModes.h"
#include "render/SnowCover.h"
#include "tests/render/RenderFixture.h"
#include "tests/render/SceneView.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

using render::OpenGLView;
using rendertest::makeBlock;

constexpr int kW = 200, kH = 120;

struct Picture {
  std::vector<uint8_t> px;
  const uint8_t* at(int x, int y) const { return &px[(static_cast<size_t>(y) * kW + x) * 4]; }
  float luma(int x, int y) const {
    const uint8_t* p = at(x, y);
    return 0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2];
  }
  // Mean brightness of the rectangle [x0, x1) × [y0, y1).
  float mean(int x0, int y0, int x1, int y1) const {
    double sum = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) sum += luma(x, y);
    return static_cast<float>(sum / ((x1 - x0) * (y1 - y0)));
  }
};

// A red colour image, for a second landscape texture.
std::vector<uint8_t> redImage(int w, int h) {
  auto rgba = rendertest::greenImage(w, h);
  for (size_t i = 0; i < rgba.size(); i += 4) {
    rgba[i] = 170;
    rgba[i + 1] = 40;
    rgba[i + 2] = 30;
  }
  return rgba;
}

struct PictureFixture : ::testing::Test {
  PictureFixture() { rendertest::writeRenderResources(dir.path()); }
  ~PictureFixture() override { platform::Resources::resetSearchPath(); }

  // A renderer with `blocks` block slots, a green texture 0 and a red texture 1, and the given sky.
  OpenGLView* make(int blocks, scene::RendererCreation creation = rendertest::smallSky(), bool lod = true,
                   int width = kW, int height = kH, float lodTolerance = 4, float lodSkylineTolerance = 1) {
    modes.reset();
    view.reset();
    surface = render::makeSurfacelessSurface();
    if (!surface) return nullptr;
    auto s = rendertest::plainSettings();
    s.useLight = lit;
    s.texCount = 2;
    s.lod = lod;
    s.lodTolerance = lodTolerance;
    s.lodSkylineTolerance = lodSkylineTolerance;
    s.occlusionCulling = occlusion;
    s.aerialPerspective = air;
    s.snowLine = snowLine;
    s.reliefShadows = reliefShadows;
    s.zFar = zFar;
    s.frustumDetection = frustumDetection;
    s.useFieldBlur = fieldBlur;
    s.blurValue = fieldBlur ? 4.0f : 0.0f;  // the strength the settings give the depth blur
    creation.meshSize = blocks;
    view = rendertest::makeSceneView(surface, width, height, creation, scene, s);
    // The pictures here compare whole frames; the reduced scene of a moving view has a test of its own.
    reducedByDefault = view->reducedWhileMoving;
    view->reducedWhileMoving = false;
    view->createLandscapeTexture(0, rendertest::greenImage(64, 64), 64, 64, blocks);
    view->createLandscapeTexture(1, redImage(64, 64), 64, 64, blocks);
    modes = std::make_unique<render::RenderModes>(scene.state());
    auto& st = scene.state();
    st.fovx = 1.2f;
    st.fovy = 2 * std::atan(std::tan(0.6f) * height / width);
    return view.get();
  }
  void add(int index, rendertest::Block block, int texture = 0) {
    block.bounds.textureIndex = texture;
    const int n = static_cast<int>(block.vertices.size() / 7);
    scene.includeMeshHeights(block.vertices, n);
    view->initVertexArray(index, block.vertices, n, block.indices, static_cast<int>(block.indices.size()),
                          block.bounds);
  }
  // 3 × 3 tile-sized blocks of rough terrain (216 × 216 vertices 37.7 m apart, bumps of 60 m every
  // 90 m on top of the hills), the observer 5 m above the middle of the middle one.
  static float rough(float x, float z) {
    return 1500 + 900 * std::sin(x / 2300) * std::cos(z / 1900) + 400 * std::sin((x + z) / 700) +
           60 * std::sin(x / 97) * std::cos(z / 83);
  }
  void addRoughField() {
    const float block = 215 * 37.73f;
    for (int b = 0; b < 9; ++b) add(b, makeBlock((b % 3 - 1) * block, (b / 3 - 1) * block, block, 216, rough));
    scene.state().altitude = rough(0, 0) + 5;
  }
  // The sun at `elevation` and `azimuth` degrees (hour for the sunset tint), real mode.
  void sun(float elevation, float azimuth, int hour) {
    astro::LightValues l = astro::computeLightValues(elevation, azimuth, hour, 27000);
    auto& v = modes->light;
    v.lightX = l.lightX;
    v.lightY = l.lightY;
    v.lightZ = l.lightZ;
    v.luminosity = l.luminosity;
    v.skyLuminosity = l.skyLuminosity;
    v.lightSpecular = l.lightSpecular;
    v.sunsetIntensity = l.sunsetIntensity;
    v.star_alpha = l.star_alpha;
    v.sunSetColorX = l.sunSetColorX;
    v.sunSetColorY = l.sunSetColorY;
    v.sunSetColorZ = l.sunSetColorZ;
    modes->setGlRenderValues();
  }
  Picture frame() {
#if defined(__SANITIZE_ADDRESS__)
    __lsan_disable();
    view->render();
    __lsan_enable();
#else
    view->render();
#endif
    Picture pic{view->readFinalPixels()};
    return pic;
  }
  // Pixel column and row (from the top) of a sky object drawn at `p` around the camera.
  glm::vec2 skyPixel(const glm::vec3& p) const {
    const auto& s = scene.state();
    glm::vec4 clip = glm::make_mat4(view->projection()) * glm::make_mat4(view->modelView()) *
                     glm::vec4(p + glm::vec3(s.x, s.y, s.z), 1.0f);
    glm::vec2 ndc(clip.x / clip.w, clip.y / clip.w);
    return {(ndc.x * 0.5f + 0.5f) * kW, (0.5f - ndc.y * 0.5f) * kH};
  }

  bool lit = true;
  bool reducedByDefault = false;  // the view's own choice of reducedWhileMoving
  bool occlusion = true;
  bool fieldBlur = false;
  float snowLine = render::kNoSnowLine;
  bool reliefShadows = false;
  float air = 0;             // the share of the air over the distant terrain
  float zFar = 30000;        // the view distance
  int frustumDetection = 1;  // frames between two builds of the blocks' frustum
  testsupport::TempDir dir;
  scene::SceneModel scene;  // what the views draw; outlives them
  std::shared_ptr<render::SurfacelessSurface> surface;
  std::unique_ptr<OpenGLView> view;
  std::unique_ptr<render::RenderModes> modes;
};

float valley(float x, float z) { return 300 + 0.06f * std::sqrt(x * x + z * z) + 120 * std::sin(x / 700); }

TEST_F(PictureFixture, DayIsBrighterThanDuskAndDuskThanNight) {
  ASSERT_TRUE(make(1));
  add(0, makeBlock(0, -6000, 12000, 61, valley));
  auto& s = scene.state();
  s.altitude = 305;
  s.lightTouch_y = 305 + 7000;  // the torch above the observer, as the panorama places it
  struct Hour {
    const char* name;
    float elevation, azimuth;
    int hour;
  };
  const Hour hours[] = {{"day", 40, 180, 12}, {"dusk", -2, 280, 19}, {"night", -30, 330, 23}};
  float sky[3], terrain[3];
  for (int i = 0; i < 3; ++i) {
    sun(hours[i].elevation, hours[i].azimuth, hours[i].hour);
    Picture p = frame();
    sky[i] = p.mean(0, 0, kW, 15);
    terrain[i] = p.mean(0, kH - 30, kW, kH);
  }
  EXPECT_GT(sky[0], sky[1] + 10);
  EXPECT_GT(sky[1], sky[2] + 5);
  EXPECT_GT(terrain[0], terrain[1] + 10);
  EXPECT_GT(terrain[1], terrain[2] + 3);
}

TEST_F(PictureFixture, StarsShineAtNightAndNotByDay) {
  auto sky = rendertest::smallSky();
  // A bright star 8° above the horizon straight ahead (north), then the orb marker.
  sky.stars = {0, 3000, -21000, 7, 0, 0, 0, 1};
  sky.starsSize = 2;
  sky.moonVertices = {0, -20000, 0, 1};  // the moon under the ground, out of the picture
  ASSERT_TRUE(make(0, sky));
  struct Case {
    float elevation;
    bool starSeen;
  };
  for (const Case& c : {Case{-30, true}, Case{35, false}}) {
    sun(c.elevation, 200, c.elevation > 0 ? 12 : 23);
    Picture p = frame();
    const glm::vec2 star = skyPixel({0, 3000, -21000});
    const int x = static_cast<int>(star.x), y = static_cast<int>(star.y);
    ASSERT_TRUE(x > 5 && x < kW - 5 && y > 5 && y < kH - 5);
    // The star against the sky a few pixels to its side.
    const float contrast = p.luma(x, y) - p.luma(x + 12, y);
    if (c.starSeen)
      EXPECT_GT(contrast, 60) << "night";
    else
      EXPECT_LT(std::fabs(contrast), 4) << "day";
  }
}

TEST_F(PictureFixture, MoonIsDrawnWhereTheSkyPutsIt) {
  const glm::vec3 places[] = {{0, 2000, -24000}, {9000, 6000, -20000}, {-9000, 1500, -19000}};
  for (const glm::vec3& moon : places) {
    auto sky = rendertest::smallSky();
    sky.stars = {0, 0, 0, 1};  // only the orb marker
    sky.starsSize = 1;
    sky.moonVertices = {moon.x, moon.y, moon.z, 9};
    ASSERT_TRUE(make(0, sky));
    sun(-30, 330, 23);
    Picture p = frame();
    // Centre of the bright pixels of the night sky.
    double sx = 0, sy = 0, n = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        if (p.luma(x, y) > 90) {
          sx += x + 0.5;
          sy += y + 0.5;
          n += 1;
        }
    ASSERT_GT(n, 4) << moon.x;
    const glm::vec2 expected = skyPixel(moon);
    EXPECT_NEAR(sx / n, expected.x, 1.5) << moon.x;
    EXPECT_NEAR(sy / n, expected.y, 1.5) << moon.x;
  }
}

// A ridge across the view whose crest runs east-west at `crestZ` with height `height`, steep in
// front (rising over 100 m) and behind.
float ridge(float z, float crestZ, float height) {
  return height * std::max(0.0f, 1.0f - std::fabs(z - crestZ) / 100.0f);
}

TEST_F(PictureFixture, NearRidgeHidesTheFarOneJustBehindIt) {
  // Seen from 6 km, the far ridge stands 150 m behind the near one: less than one step of a
  // 16-bit depth buffer there. It is drawn first (block 0) when the blocks keep their order.
  // The near crest lies under the far ridge, so with levels of detail it may be drawn at the
  // tolerance of terrain under the skyline: a pixel here, so that the rows checked stay its own.
  for (bool lod : {false, true}) {
    ASSERT_TRUE(make(2, rendertest::smallSky(), lod, kW, kH, 1, 1));
    add(0, makeBlock(0, -6150, 2000, 201, [](float, float z) { return ridge(z, -6150, 1300); }), 1);
    add(1, makeBlock(0, -6000, 2000, 201, [](float, float z) { return ridge(z, -6000, 800); }), 0);
    scene.state().altitude = 0;
    scene.state().drawFullLandscape = true;
    sun(40, 180, 12);
    Picture p = frame();
    // Rows below the near crest (7.6° up) and above the horizon: the near ridge only; rows between
    // the two crests (12°): the far ridge shows.
    const float pixelsPerRadian = kH / 2 / std::tan(scene.state().fovy / 2);
    const int nearCrest = kH / 2 - static_cast<int>(std::atan(800.0f / 6000.0f) * pixelsPerRadian);
    const int farCrest = kH / 2 - static_cast<int>(std::atan(1300.0f / 6150.0f) * pixelsPerRadian);
    int red = 0, green = 0, redAbove = 0;
    for (int x = 70; x < 130; ++x) {
      for (int y = nearCrest + 2; y < kH / 2 - 1; ++y) {
        const uint8_t* c = p.at(x, y);
        if (c[0] > c[1] + 10) ++red;
        if (c[1] > c[0] + 10) ++green;
      }
      for (int y = farCrest + 2; y < nearCrest - 1; ++y) {
        const uint8_t* c = p.at(x, y);
        if (c[0] > c[1] + 10) ++redAbove;
      }
    }
    EXPECT_EQ(red, 0) << (lod ? "lod" : "whole blocks");
    EXPECT_GT(green, 60 * 3) << (lod ? "lod" : "whole blocks");
    EXPECT_GT(redAbove, 60) << (lod ? "lod" : "whole blocks");
  }
}

TEST_F(PictureFixture, SkyObjectsBehindARidgeStayHiddenAndThoseAboveItShine) {
  // At night, a ridge 6 km ahead whose crest stands 7.6° up; stars and the moon on both sides of it.
  // Sky objects lie on the sky whatever their distance: those behind the ridge's outline stay
  // hidden even when placed nearer than the ridge.
  struct Case {
    const char* what;
    glm::vec3 at;
    bool star, seen;
  };
  const Case cases[] = {{"star above the crest", {-2000, 5000, -21000}, true, true},
                        {"star behind the ridge", {0, 1000, -21000}, true, false},
                        {"near star behind the ridge", {0, 143, -3000}, true, false},
                        {"near moon behind the ridge", {214, 129, -3000}, false, false}};
  for (const Case& c : cases) {
    auto sky = rendertest::smallSky();
    sky.stars = {0, 0, 0, 1};  // only the orb marker
    sky.starsSize = 1;
    sky.moonVertices = {0, -20000, 0, 9};  // under the ground
    if (c.star) {
      sky.stars = {c.at.x, c.at.y, c.at.z, 7, 0, 0, 0, 1};
      sky.starsSize = 2;
    } else {
      sky.moonVertices = {c.at.x, c.at.y, c.at.z, 9};
    }
    ASSERT_TRUE(make(1, sky));
    add(0, makeBlock(0, -6000, 8000, 201, [](float, float z) { return ridge(z, -6000, 800); }));
    scene.state().altitude = 0;
    sun(-30, 330, 23);
    Picture p = frame();
    const glm::vec2 where = skyPixel(c.at);
    const int x = static_cast<int>(where.x), y = static_cast<int>(where.y);
    ASSERT_TRUE(x > 5 && x < kW - 5 && y > 5 && y < kH - 5) << c.what;
    float brightest = 0;
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx) brightest = std::max(brightest, p.luma(x + dx, y + dy));
    // The object against what lies 12 pixels to its side (sky or ridge).
    const float contrast = brightest - p.luma(x + 12, y);
    if (c.seen)
      EXPECT_GT(contrast, 60) << c.what;
    else
      EXPECT_LT(std::fabs(contrast), 6) << c.what;
  }
}

TEST_F(PictureFixture, AtSunsetTheWestSlopeIsBrighterThanTheEastSlope) {
  // A ridge running north-south far to the west of the scene's origin, beyond where a point light
  // standing for the sun would be: only light from the sun's direction lights its west side.
  ASSERT_TRUE(make(1));
  const float x0 = -29000;
  add(0, makeBlock(x0, -5000, 4000, 121,
                   [x0](float x, float) { return 500 + 900 * std::max(0.0f, 1.0f - std::fabs(x - x0) / 1500); }));
  auto& s = scene.state();
  s.x = x0;
  s.z = 1000;
  s.altitude = 2500;  // looking down the ridge from above its crest: its west side left, east side right
  s.roll = -0.25f;
  sun(4, 270, 19);
  Picture p = frame();
  const float west = p.mean(60, kH / 2, 90, kH / 2 + 20), east = p.mean(110, kH / 2, 140, kH / 2 + 20);
  EXPECT_GT(west, east * 1.3f) << west << " " << east;
}

TEST_F(PictureFixture, TorchLightsTheTerrainAtNight) {
  ASSERT_TRUE(make(1));
  add(0, makeBlock(0, -6000, 12000, 61, valley));
  auto& s = scene.state();
  s.altitude = 305;
  sun(-30, 330, 23);
  // The torch 7000 m above the observer, as the panorama places it.
  s.lightTouch_x = s.lightTouch_z = 0;
  s.lightTouch_y = 305 + 7000;
  // The ground nearest to the observer, under the torch.
  const float underTorch = frame().mean(0, kH - 15, kW, kH);
  s.lightTouch_y = 1e6f;  // the torch far away
  const float dark = frame().mean(0, kH - 15, kW, kH);
  EXPECT_GT(underTorch, dark * 1.25f) << underTorch << " " << dark;
}

// The valley with the normal data of its slopes, as a normal map gives them.
rendertest::Block valleyWithNormals() {
  auto block = makeBlock(0, -6000, 12000, 61, valley);
  for (size_t v = 0; v + 7 <= block.vertices.size(); v += 7) {
    const float x = block.vertices[v], z = block.vertices[v + 2], e = 1;
    const glm::vec3 n = glm::normalize(glm::vec3(-(valley(x + e, z) - valley(x - e, z)) / (2 * e), 1,
                                                 -(valley(x, z + e) - valley(x, z - e)) / (2 * e)));
    block.vertices[v + 5] = n.x;
    block.vertices[v + 6] = n.z;
  }
  return block;
}

TEST_F(PictureFixture, TheTerrainProgramWithoutNightAndDesignPartsIsTakenOnlyWhereThePictureIsTheSame) {
  struct Case {
    const char* what;
    bool lit, normals;
    float elevation, displayMode, fogAbove;  // fog level above the lowest point, metres
    bool plain;
  };
  const Case cases[] = {
      {"real mode by day", true, true, 40, 0, -1, true},
      {"unlit, without normals", false, false, 40, 0, -1, true},
      {"lit without vertex normals", true, false, 40, 0, -1, false},
      {"design mode", true, true, 40, 1, -1, false},
      {"dusk, the torch on", true, true, -4, 0, -1, false},
      {"valley fog", true, true, 40, 0, 60, false},
  };
  for (const Case& c : cases) {
    lit = c.lit;
    ASSERT_TRUE(make(1));
    add(0, c.normals ? valleyWithNormals() : makeBlock(0, -6000, 12000, 61, valley));
    auto& s = scene.state();
    s.altitude = 305;
    s.lightTouch_y = 305 + 7000;
    sun(c.elevation, 200, c.elevation > 0 ? 12 : 19);
    s.displayMode = c.displayMode;
    s.fogAltitude = c.fogAbove < 0 ? 0 : s.minY + c.fogAbove;
    EXPECT_EQ(view->plainSunlitTerrain(), c.plain) << c.what;
    if (!c.plain) continue;
    const Picture plain = frame();
    view->usePlainSunlitLandscape = false;
    const Picture full = frame();
    EXPECT_TRUE(plain.px == full.px) << c.what;
    // Not a picture of nothing: terrain below, sky above.
    EXPECT_GT(std::fabs(plain.mean(0, 0, kW, 10) - plain.mean(0, kH - 20, kW, kH)), 10) << c.what;
  }
  lit = true;
}

TEST_F(PictureFixture, LevelsOfDetailMoveTheSkylineNoMoreThanTheirSkylineToleranceWithFarFewerTriangles) {
  // The rough field, looking over the far blocks from the middle one, in four directions,
  // on a picture of 640 × 360 (the levels' tolerances are in pixels of the picture). The terrain
  // that may reach the skyline keeps its own tolerance whatever the others get.
  struct Run {
    bool lod;
    float tolerance, skylineTolerance;
    std::vector<int> skyline;
    long triangles = 0;
  };
  Run runs[] = {{false, 0, 0, {}}, {true, 1, 1, {}}, {true, 4, 4, {}}, {true, 4, 1, {}}, {true, 8, 1, {}}};
  for (Run& run : runs) {
    ASSERT_TRUE(make(9, rendertest::smallSky(), run.lod, 640, 360, run.lod ? run.tolerance : 4,
                     run.lod ? run.skylineTolerance : 1));
    addRoughField();
    auto& s = scene.state();
    sun(30, 200, 14);
    for (float yaw : {0.3f, 1.9f, 3.5f, 5.1f}) {
      s.yaw = yaw;
      frame();
      std::vector<int> rows = view->skyline();
      run.skyline.insert(run.skyline.end(), rows.begin(), rows.end());
      run.triangles += view->trianglesDrawn();
    }
  }
  const Run& full = runs[0];
  int terrainColumns = 0;
  for (int row : full.skyline)
    if (row < 360) ++terrainColumns;
  EXPECT_GT(terrainColumns, static_cast<int>(full.skyline.size()) * 9 / 10);  // the skyline is in the picture
  for (size_t k = 1; k < std::size(runs); ++k) {
    const Run& run = runs[k];
    ASSERT_EQ(run.skyline.size(), full.skyline.size());
    int worst = 0;
    for (size_t i = 0; i < full.skyline.size(); ++i)
      worst = std::max(worst, std::abs(full.skyline[i] - run.skyline[i]));
    EXPECT_LE(worst, static_cast<int>(run.skylineTolerance)) << run.tolerance << "/" << run.skylineTolerance << " px";
    EXPECT_LT(run.triangles * 3, full.triangles * 2)
        << run.tolerance << "/" << run.skylineTolerance << " px: " << run.triangles << " of " << full.triangles;
  }
  EXPECT_LT(runs[2].triangles * 3, full.triangles) << runs[2].triangles << " of " << full.triangles;
  // Where the skyline keeps 1 px, a coarser tolerance for the rest still saves triangles.
  EXPECT_LT(runs[4].triangles, runs[3].triangles);
}

// Two colour images whose colours 16-bit texels (5 bits of red and blue, 6 of green) cannot tell
// apart, on two flat blocks left and right of the view's middle: the software renderer keeps them
// apart in the picture.
TEST_F(PictureFixture, ColoursCloserThanSixteenBitTexelsStayApartOnTheSoftwareRenderer) {
  ASSERT_TRUE(make(2));
  auto image = [](uint8_t redAndBlue) {
    std::vector<uint8_t> rgba = rendertest::greenImage(64, 64);
    for (size_t i = 0; i < rgba.size(); i += 4) rgba[i] = rgba[i + 2] = redAndBlue;
    return rgba;
  };
  view->createLandscapeTexture(0, image(196), 64, 64, 2);
  view->createLandscapeTexture(1, image(199), 64, 64, 2);
  auto flat = [](float, float) { return 100.0f; };
  add(0, makeBlock(-2000, -2500, 4000, 41, flat), 0);
  add(1, makeBlock(2000, -2500, 4000, 41, flat), 1);
  auto& s = scene.state();
  s.altitude = 300;
  s.roll = -0.3f;
  sun(40, 180, 12);
  Picture p = frame();
  // Mean red of mirror-image rectangles over the blocks: the same distance, light, haze and
  // vignette on both sides.
  auto red = [&](int x0, int x1) {
    double sum = 0;
    for (int y = 35; y < 75; ++y)
      for (int x = x0; x < x1; ++x) sum += p.at(x, y)[0];
    return sum / ((x1 - x0) * 40);
  };
  const double left = red(50, 90), right = red(kW - 90, kW - 50);
  EXPECT_GT(right - left, 1.5) << left << " " << right;
  EXPECT_LT(right - left, 5) << left << " " << right;
}

// Rough terrain seen from low in it, in four directions: leaving out what nearer terrain hides
// draws fewer triangles and not one pixel differently. From the flight game's camera, which
// stands elsewhere than the observer the test takes, nothing is left out.
TEST_F(PictureFixture, TerrainHiddenBehindNearerTerrainIsLeftOutWithoutChangingThePicture) {
  struct Run {
    bool occlusion, planeCamera;
    std::vector<std::vector<uint8_t>> pictures;
    long triangles = 0;
  };
  Run runs[] = {{false, false, {}}, {true, false, {}}, {false, true, {}}, {true, true, {}}};
  for (Run& run : runs) {
    occlusion = run.occlusion;
    ASSERT_TRUE(make(9, rendertest::smallSky(), true, 640, 360, 8, 1));
    addRoughField();
    auto& s = scene.state();
    sun(30, 200, 14);
    if (run.planeCamera) view->setPlaneCamera(OpenGLView::LookAt{{-3000, 4500, -3000}, {0, 1500, 0}, {0, 1, 0}});
    for (float yaw : {0.3f, 1.9f, 3.5f, 5.1f}) {
      s.yaw = yaw;
      frame();
      run.pictures.push_back(view->readFinalPixels());
      run.triangles += view->trianglesDrawn();
    }
  }
  for (size_t i = 0; i < runs[0].pictures.size(); ++i) {
    EXPECT_TRUE(runs[1].pictures[i] == runs[0].pictures[i]) << "direction " << i;
    EXPECT_TRUE(runs[3].pictures[i] == runs[2].pictures[i]) << "direction " << i << " from the plane's camera";
  }
  // Here most triangles are near the eye, where nothing is hidden: a tenth of them at least.
  EXPECT_LT(runs[1].triangles * 10, runs[0].triangles * 9) << runs[1].triangles << " of " << runs[0].triangles;
  EXPECT_EQ(runs[3].triangles, runs[2].triangles);
}

// A block's chunks in one call of the driver's, or one call per chunk and side: the same picture
// from the same triangles, on rough terrain in four directions with many chunks and side levels.
TEST_F(PictureFixture, ABlocksChunksDrawnInOneCallGiveThePictureOfOneCallEach) {
  struct Run {
    bool together;
    std::vector<std::vector<uint8_t>> pictures;
    long triangles = 0, ranges = 0;
  };
  Run runs[] = {{false, {}}, {true, {}}};
  for (Run& run : runs) {
    ASSERT_TRUE(make(9, rendertest::smallSky(), true, 640, 360, 8, 1));
    // Mesa's drivers offer the call; a driver without it is drawn one range at a time.
    ASSERT_TRUE(view->driverDrawsRangesTogether());
    view->useMultiDraw = run.together;
    addRoughField();
    sun(30, 200, 14);
    for (float yaw : {0.3f, 1.9f, 3.5f, 5.1f}) {
      scene.state().yaw = yaw;
      frame();
      run.pictures.push_back(view->readFinalPixels());
      run.triangles += view->trianglesDrawn();
      run.ranges += view->terrainDraws();
    }
  }
  for (size_t i = 0; i < runs[0].pictures.size(); ++i)
    EXPECT_TRUE(runs[1].pictures[i] == runs[0].pictures[i]) << "direction " << i;
  EXPECT_EQ(runs[1].triangles, runs[0].triangles);
  EXPECT_EQ(runs[1].ranges, runs[0].ranges);
  EXPECT_GT(runs[0].ranges, 4 * 9 * 4) << "several ranges a block, so that one call takes many";
}

// The blocks may be chosen with the frustum of a frame or two before, but the chunks of the
// chosen ones are culled with the frame's own: turned round at once, on one block of rough
// terrain around the observer (chosen whatever the frustum), terrain covers the picture where a
// frame looking that way from the start has it. (The chunks' levels may differ, as the turn tests
// every chunk's sight at once: by a pixel of skyline at most.)
TEST_F(PictureFixture, TurnedRoundTheTerrainIsAllDrawnBeforeTheBlocksFrustumIsBuiltAgain) {
  const float behind = 0.3f + static_cast<float>(M_PI);
  const float block = 215 * 37.73f;
  // Where the scene has terrain (its alpha keeps the distance; the sky's is 1).
  auto terrainMask = [&](int framesBetweenFrustums, bool turned) {
    frustumDetection = framesBetweenFrustums;
    std::vector<bool> mask;
    if (!make(1, rendertest::smallSky(), true, 640, 360, 8, 1)) return mask;
    add(0, makeBlock(0, 0, block, 216, rough));
    auto& s = scene.state();
    s.altitude = rough(0, 0) + 5;
    sun(30, 200, 14);
    if (turned) {
      s.yaw = 0.3f;
      frame();  // the blocks' frustum built looking ahead, then kept
    }
    s.yaw = behind;
    frame();
    const std::vector<uint8_t> pixels = view->readScenePixels();
    for (size_t i = 3; i < pixels.size(); i += 4) mask.push_back(pixels[i] < 255);
    return mask;
  };
  const std::vector<bool> fresh = terrainMask(1, false), turned = terrainMask(3, true);
  ASSERT_EQ(fresh.size(), 640u * 360u);
  ASSERT_EQ(turned.size(), fresh.size());
  long terrain = 0, differing = 0;
  for (size_t i = 0; i < fresh.size(); ++i) {
    terrain += fresh[i];
    differing += fresh[i] != turned[i];
  }
  EXPECT_GT(terrain, 640 * 100);  // terrain fills a good part of the picture
  EXPECT_LE(differing, 640) << "of " << terrain << " terrain pixels";
}

// A software renderer leaves the depth blur out of the frames drawn while the camera moves and
// fades it back in over a quarter of a second once the camera rests: the moving frame is the
// picture without blur, the rested one the whole picture, and a jump starts still.
TEST_F(PictureFixture, WhileTheViewTurnsASoftwareRendererLeavesTheDepthBlurOutAndFadesItBackIn) {
  auto& loop = platform::RunLoop::main();
  const bool wasManual = loop.manualClock();
  loop.setManualClock(true);
  fieldBlur = true;
  const float from = 0.3f, to = 1.9f;
  auto open = [&] {
    if (!make(9)) return false;
    addRoughField();
    scene.state().altitude += 1500;  // high above the field, which reaches far off
    scene.state().roll = -0.15f;
    sun(30, 200, 14);
    return true;
  };
  auto differing = [](const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    long n = 0;
    for (size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4)
      n += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2];
    return n;
  };
  // References with every frame blurred: the whole blur, and none (its strength at 0), looking at `to`.
  ASSERT_TRUE(open());
  view->sharpWhileMoving = false;
  scene.state().yaw = from;
  const std::vector<uint8_t> stillFrom = frame().px;
  scene.state().yaw = to;
  const std::vector<uint8_t> blurred = frame().px;
  EXPECT_EQ(view->lastBlurWeight(), 1.0f);
  scene.state().blurValue = 0;
  const std::vector<uint8_t> sharp = frame().px;
  ASSERT_GT(differing(blurred, sharp), 500) << "the fixture's far terrain shows the blur";

  ASSERT_TRUE(open());
  EXPECT_TRUE(view->sharpWhileMoving) << "the surfaceless context is a software renderer";
  scene.state().yaw = from;
  EXPECT_TRUE(frame().px == stillFrom) << "a first frame is a still one";
  scene.state().yaw = to;
  EXPECT_TRUE(frame().px == sharp) << "turning";
  EXPECT_EQ(view->lastBlurWeight(), 0.0f);
  EXPECT_TRUE(frame().px == sharp) << "resting, no time gone by";
  loop.runFor(0.125);
  const std::vector<uint8_t> halfway = frame().px;
  EXPECT_NEAR(view->lastBlurWeight(), 0.5f, 1e-3f);
  EXPECT_LT(differing(halfway, blurred), differing(sharp, blurred));
  EXPECT_GT(differing(halfway, blurred), 0);
  loop.runFor(0.125);
  EXPECT_TRUE(frame().px == blurred) << "rested a quarter of a second";
  EXPECT_EQ(view->lastBlurWeight(), 1.0f);
  // A jump back: the next frame is still, with the whole blur.
  scene.state().yaw = from;
  view->viewJumped();
  EXPECT_TRUE(frame().px == stillFrom) << "after a jump";
  loop.setManualClock(wasManual);
}

// While the camera moves, a software renderer draws the scene at half the frame's width and height
// and the final pass scales it up; the levels of detail keep their tolerances in those pixels. A
// first frame, a resting one and one after a jump are drawn whole: the still picture is unchanged.
TEST_F(PictureFixture, WhileTheViewTurnsASoftwareRendererDrawsTheSceneAtHalfSizeAndEveryStillFrameWhole) {
  const float from = 0.3f, to = 0.5f;
  auto open = [&](bool reduced) {
    if (!make(9)) return false;
    addRoughField();
    sun(30, 200, 14);
    view->reducedWhileMoving = reduced;
    scene.state().yaw = from;
    return true;
  };
  // References drawn whole: the turned frame, its triangles and its skyline.
  ASSERT_TRUE(open(false));
  const std::vector<uint8_t> stillFrom = frame().px;
  scene.state().yaw = to;
  const std::vector<uint8_t> turnedWhole = frame().px;
  const long wholeTriangles = view->trianglesDrawn();
  const std::vector<int> wholeSkyline = view->skyline();

  ASSERT_TRUE(open(true));
  EXPECT_TRUE(reducedByDefault) << "the surfaceless context is a software renderer";
  EXPECT_TRUE(frame().px == stillFrom) << "a first frame is drawn whole";
  EXPECT_FALSE(view->lastFrameReduced());
  scene.state().yaw = to;
  const std::vector<uint8_t> turned = frame().px;
  ASSERT_TRUE(view->lastFrameReduced());
  EXPECT_EQ(view->readScenePixels().size(), static_cast<size_t>(kW / 2) * (kH / 2) * 4);
  EXPECT_LT(view->trianglesDrawn(), wholeTriangles) << "a pixel of the reduced scene is two of the frame";
  // The same view, coarser: a few pixels differ much, and the skyline stays within two of the
  // reduced scene's pixels (a pixel's sampling and the levels' one-pixel tolerance there).
  long differ = 0, far = 0;
  for (size_t i = 0; i + 3 < turned.size(); i += 4) {
    int d = 0;
    for (size_t k = 0; k < 3; ++k) d = std::max(d, std::abs(turned[i + k] - turnedWhole[i + k]));
    differ += d > 0;
    far += d > 48;
  }
  EXPECT_GT(differ, kW * kH / 20) << "the turned frame is not the whole one";
  EXPECT_LT(far, kW * kH / 10);
  const std::vector<int> reducedSkyline = view->skyline();
  ASSERT_EQ(reducedSkyline.size(), static_cast<size_t>(kW / 2));
  for (int x = 0; x < kW; ++x)
    EXPECT_NEAR(2 * reducedSkyline[static_cast<size_t>(x / 2)] + 1, wholeSkyline[static_cast<size_t>(x)], 4) << x;
  // The camera rests: the frame is drawn whole again, the reference byte for byte.
  EXPECT_TRUE(frame().px == turnedWhole) << "resting";
  EXPECT_FALSE(view->lastFrameReduced());
  EXPECT_EQ(view->trianglesDrawn(), wholeTriangles);
  // A jump is a still frame.
  scene.state().yaw = from;
  view->viewJumped();
  EXPECT_TRUE(frame().px == stillFrom) << "after a jump";
  EXPECT_FALSE(view->lastFrameReduced());
}

}  // namespace

namespace {

// A wall across the view with 45° flanks, `height` metres above `base`, its crest at `crestZ`.
float wall(float z, float crestZ, float base, float height) {
  return base + height * std::max(0.0f, 1.0f - std::fabs(z - crestZ) / height);
}

// Mean colour of the rectangle [x0, x1) × [y0, y1).
glm::vec3 meanColour(const Picture& p, int x0, int y0, int x1, int y1) {
  glm::vec3 sum(0.0f);
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const uint8_t* c = p.at(x, y);
      sum += glm::vec3(c[0], c[1], c[2]);
    }
  return sum / static_cast<float>((x1 - x0) * (y1 - y0));
}

}  // namespace

TEST_F(PictureFixture, DistantGroundLosesItsContrastToTheAirMoreLowDownAndTurnsBlue) {
  // Two walls ahead, each green on the left and red on the right: one of 60 m at 4 km, one of
  // 3000 m at 40 km rising behind it (crests 0.9° and 4.3° up). Looking through the air, the far
  // wall's two colours come closer to each other and to the light of the air. Koschmieder's law
  // gives a contrast of exp(−3.9 d / V) after d metres for a visibility V: on a summer day some
  // 60–150 km along these lines of sight (haze low down, thinner at the far wall's 1–2.5 km), so
  // 40 km leave 0.07–0.35 and 4 km 0.77–0.90 of it: the far wall keeps less than half the near
  // one's share (0.39 at most; checked against 0.45). The same scene lifted by 3000 m lies above most of the
  // haze (the visibility there exceeds 150 km): the far wall keeps more than half again as much.
  struct Case {
    const char* what;
    float base;
  };
  const Case cases[] = {{"low down", 0}, {"3000 m up", 3000}};
  air = 1;
  lit = false;  // both walls the same colour before the air, whatever their facets
  zFar = 60000;
  float share[2] = {};
  for (int i = 0; i < 2; ++i) {
    const float base = cases[i].base;
    ASSERT_TRUE(make(4, rendertest::smallSky(), false));
    add(0, makeBlock(-1000, -4000, 2000, 101, [=](float, float z) { return wall(z, -4000, base, 60); }), 0);
    add(1, makeBlock(1000, -4000, 2000, 101, [=](float, float z) { return wall(z, -4000, base, 60); }), 1);
    add(2, makeBlock(-10000, -40000, 20000, 201, [=](float, float z) { return wall(z, -40000, base, 3000); }), 0);
    add(3, makeBlock(10000, -40000, 20000, 201, [=](float, float z) { return wall(z, -40000, base, 3000); }), 1);
    scene.state().altitude = base + 5;
    scene.state().drawFullLandscape = true;
    sun(40, 180, 12);
    scene.state().edgeIntensity = 0;  // no outlines: they would darken the thin near wall
    Picture p = frame();
    // Rows between the horizon (row 60) and the near crest (2 pixels up) show the near wall; the
    // rows from 4 to 10 pixels up (1.6°–3.9°) the far one. Columns 35–90 show green, 110–165 red.
    const glm::vec3 nearGreen = meanColour(p, 40, 58, 90, 60), nearRed = meanColour(p, 110, 58, 160, 60);
    const glm::vec3 farGreen = meanColour(p, 40, 50, 90, 56), farRed = meanColour(p, 110, 50, 160, 56);
    const float nearContrast = glm::length(nearGreen - nearRed), farContrast = glm::length(farGreen - farRed);
    ASSERT_GT(nearContrast, 40) << cases[i].what;
    share[i] = farContrast / nearContrast;
    // Blue-grey: the far green has more blue than red over the near green's balance.
    EXPECT_GT(farGreen.b - farGreen.r, nearGreen.b - nearGreen.r + 20) << cases[i].what;
  }
  EXPECT_LT(share[0], 0.45f) << share[0];
  EXPECT_GT(share[1], 1.5f * share[0]) << share[0] << " " << share[1];
}

TEST_F(PictureFixture, TheAirChangesTheColoursButNotTheSkylineOfAnyColumn) {
  // The rough field of 3 × 3 tiles and a far wall behind it, drawn without and with the air.
  zFar = 60000;
  std::vector<int> rows[2];
  Picture pictures[2];
  for (int i = 0; i < 2; ++i) {
    air = static_cast<float>(i);
    ASSERT_TRUE(make(10));
    addRoughField();
    add(9, makeBlock(0, -40000, 30000, 151, [](float, float z) { return wall(z, -40000, 0, 4000); }));
    scene.state().drawFullLandscape = true;
    sun(40, 180, 12);
    pictures[i] = frame();
    rows[i] = view->skyline();
  }
  ASSERT_EQ(rows[0].size(), static_cast<size_t>(kW));
  int terrainColumns = 0;
  for (int x = 0; x < kW; ++x) terrainColumns += rows[0][x] < kH;
  EXPECT_GT(terrainColumns, kW / 2);
  EXPECT_EQ(rows[0], rows[1]);
  // Not the same picture: the far terrain's colours moved.
  int changed = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      if (std::fabs(pictures[0].luma(x, y) - pictures[1].luma(x, y)) > 8) ++changed;
  EXPECT_GT(changed, kW * kH / 20);
}

TEST_F(PictureFixture, SnowLiesAboveTheSeasonsLineAndNotOnSteepRock) {
  // A cone from 500 m to 4000 m, its axis 12 km ahead (north), its south face towards the eye at
  // 1000 m, in the green colour. Along the middle column the face at altitude h lies at the
  // horizontal distance t = D − (H − h) / tan(slope) and shows on the row 60 − (h − 1000) / t ×
  // 146 (146 pixels per unit of the tangent: 60 rows over tan(fovy / 2)). Seasonal snow lies
  // above some 2800 m in July (a little higher on this sunny face): white from 3500 m to 3850 m (the summit is narrow),
  // none up to 2500 m. In January it reaches down to about 1000 m: white from 1800 m to 2500 m, none below 800 m. Rock
  // of 70° holds no snow in any season.
  struct Case {
    const char* what;
    int month;
    float slopeDegrees, whiteFrom, whiteTo, bareFrom, bareTo;
  };
  const Case cases[] = {{"July", 7, 30, 3400, 3700, 1500, 2500},
                        {"January", 1, 30, 1800, 2500, 550, 800},
                        {"January, steep rock", 1, 70, 0, 0, 2000, 3800}};
  const float D = 12000, H = 4000, eye = 1000;
  for (const Case& c : cases) {
    snowLine = render::seasonalSnowLine(c.month, 15);
    ASSERT_TRUE(make(1, rendertest::smallSky(), false));
    const float tanSlope = std::tan(c.slopeDegrees * static_cast<float>(M_PI) / 180);
    add(0, makeBlock(0, -D, 16000, 401,
                     [=](float x, float z) { return std::max(500.0f, H - std::hypot(x, z + D) * tanSlope); }));
    scene.state().altitude = eye;
    sun(40, 180, 12);
    scene.state().edgeIntensity = 0;
    Picture p = frame();
    const float pixelsPerTan = (kH / 2) / std::tan(scene.state().fovy / 2);
    const auto row = [&](float h) {
      const float t = D - (H - h) / tanSlope;
      return static_cast<int>(std::lround(kH / 2 - (h - eye) / t * pixelsPerTan));
    };
    // White: bright and without the green's cast.
    const auto white = [&](int x, int y) {
      const uint8_t* q = p.at(x, y);
      const int lo = std::min({q[0], q[1], q[2]}), hi = std::max({q[0], q[1], q[2]});
      return lo > 170 && hi - lo < 40;
    };
    int whiteRows = 0, whiteSeen = 0, bareRows = 0, bareWhite = 0;
    for (int y = row(c.whiteTo); c.whiteTo > 0 && y <= row(c.whiteFrom); ++y, ++whiteRows)
      for (int x = 97; x < 104; ++x) whiteSeen += white(x, y);
    for (int y = row(c.bareTo); y <= row(c.bareFrom); ++y, ++bareRows)
      for (int x = 97; x < 104; ++x) bareWhite += white(x, y);
    if (c.whiteTo > 0) {
      ASSERT_GT(whiteRows, 2) << c.what;
      EXPECT_EQ(whiteSeen, whiteRows * 7) << c.what;
    }
    ASSERT_GT(bareRows, 2) << c.what;
    EXPECT_EQ(bareWhite, 0) << c.what;
  }
}

TEST_F(PictureFixture, ARidgeShadowsTheValleyBehindItAtALowSunAndNotAtNoon) {
  // A ridge running east-west 2 km north of the observer, its crest 1500 m up (half width 600 m),
  // and behind it a slope rising to the north at 15° from its foot 2.6 km out; seen from 2500 m
  // looking 20° down to the north. The crest's line lies 26.6° down. With the sun in the south 12°
  // up the crest's shadow (falling at 12°) meets the slope (rising at 15°) where
  // 1500 − d tan 12° = (d − 600) tan 15°: d = 3.46 km past the crest, 5.46 km out, 17.6° down:
  // the rows between lie in it; from 6 km out (15° down) the slope is in the sun again. In the
  // shadow only the sky's light stays: the slope facing the sun 27° off its plane takes sin 27° of
  // the sun's full light on top of it, so the shadow is darker by more than 0.7.
  auto& st = scene.state();
  Picture pictures[2][2];  // [relief shadows off, on][sun low, noon]
  std::vector<int> skylines[2][2];
  int computations = 0;
  for (int relief = 0; relief < 2; ++relief) {
    reliefShadows = relief == 1;
    ASSERT_TRUE(make(1));
    add(0, makeBlock(0, -6000, 16000, 321, [](float, float z) {
          const float crest = 1500 * std::max(0.0f, 1.0f - std::fabs(z + 2000) / 600);
          return std::max(crest, z < -2600 ? (-z - 2600) * std::tan(15 * 3.14159265f / 180) : 0.0f);
        }));
    st.altitude = 2500;
    st.roll = -0.35f;
    st.drawFullLandscape = true;
    const float elevations[2] = {12, 60};
    for (int e = 0; e < 2; ++e) {
      sun(elevations[e], 180, e == 0 ? 17 : 12);
      pictures[relief][e] = frame();
      skylines[relief][e] = view->skyline();
    }
    if (relief) computations = view->reliefShadowComputations();
  }
  // Rows by their angle down, the view's centre 20° down.
  const float pixelsPerRadian = kH / 2 / std::tan(st.fovy / 2);
  const auto row = [&](float degreesDown) {
    return kH / 2 + static_cast<int>(std::tan((degreesDown - 20) * 3.14159265f / 180) * pixelsPerRadian);
  };
  const int top = row(19), bottom = row(25.5f);
  ASSERT_LT(top + 10, bottom);
  const float litLow = pictures[0][0].mean(60, top, 140, bottom), shadedLow = pictures[1][0].mean(60, top, 140, bottom);
  EXPECT_LT(shadedLow, 0.7f * litLow) << shadedLow << " " << litLow;
  // Beyond the shadow's end the slope stays as it was, and so does all of it at noon; the outline
  // against the sky does not move.
  const int beyond = row(14);
  EXPECT_NEAR(pictures[1][0].mean(60, beyond - 4, 140, beyond), pictures[0][0].mean(60, beyond - 4, 140, beyond), 2);
  EXPECT_NEAR(pictures[1][1].mean(60, top, 140, bottom), pictures[0][1].mean(60, top, 140, bottom), 1);
  for (int e = 0; e < 2; ++e) EXPECT_EQ(skylines[1][e], skylines[0][e]) << e;
  // Computed once for each of the two suns.
  EXPECT_EQ(computations, 2);
}

TEST_F(PictureFixture, TheReliefShadowsAreReusedWhileTheViewTurnsAndComputedAgainForANewSun) {
  reliefShadows = true;
  ASSERT_TRUE(make(10));
  addRoughField();
  sun(10, 250, 18);
  frame();
  ASSERT_EQ(view->reliefShadowComputations(), 1);
  ASSERT_TRUE(view->reliefShadow() && view->reliefShadow()->anyShadow());
  for (float yaw : {0.5f, 1.5f, 3.0f}) {
    scene.state().yaw = yaw;
    frame();
  }
  EXPECT_EQ(view->reliefShadowComputations(), 1);
  sun(14, 255, 18);
  frame();
  EXPECT_EQ(view->reliefShadowComputations(), 2);
}
