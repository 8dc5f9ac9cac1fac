// The window's remembered size and state: kept across starts, each side held within the sizes the
// layout is made for, and the first start's size when nothing usable is stored.
#include <gtest/gtest.h>

#include "app/shell/WindowPlacement.h"
#include "tests/support/TileFixture.h"

namespace {

TEST(WindowPlacement, WhatIsKeptIsReadBackByTheNextStart) {
  testsupport::TempDir dir;
  {
    platform::UserDefaults defaults(dir.path() / "defaults.plist");
    ASSERT_TRUE(app::rememberPlacement(defaults, {1600, 900, true, false}));
  }
  platform::UserDefaults next(dir.path() / "defaults.plist");
  const auto p = app::rememberedPlacement(next, {1280, 720, false, false});
  EXPECT_EQ(p.width, 1600);
  EXPECT_EQ(p.height, 900);
  EXPECT_TRUE(p.maximized);
  EXPECT_FALSE(p.fullscreen);
}

TEST(WindowPlacement, SizesAreHeldWithinTheSupportedOnes) {
  struct Case {
    int64_t width, height;
    int readWidth, readHeight;
  } cases[] = {{640, 480, 800, 600},     {800, 600, 800, 600}, {5000, 3000, 3840, 2160},
               {1920, 1080, 1920, 1080}, {0, 900, 1280, 720},  {-5, -5, 1280, 720}};
  testsupport::TempDir dir;
  for (const auto& c : cases) {
    platform::UserDefaults defaults(dir.path() / "defaults.plist");
    defaults.setInteger("windowWidth", c.width);
    defaults.setInteger("windowHeight", c.height);
    const auto p = app::rememberedPlacement(defaults, {1280, 720, false, false});
    EXPECT_EQ(p.width, c.readWidth) << c.width << "x" << c.height;
    EXPECT_EQ(p.height, c.readHeight) << c.width << "x" << c.height;
  }
}

TEST(WindowPlacement, NothingStoredGivesTheFirstStartsSize) {
  testsupport::TempDir dir;
  platform::UserDefaults defaults(dir.path() / "defaults.plist");
  const auto p = app::rememberedPlacement(defaults, {1280, 720, false, true});
  EXPECT_EQ(p.width, 1280);
  EXPECT_EQ(p.height, 720);
  EXPECT_FALSE(p.maximized);
  EXPECT_TRUE(p.fullscreen);
}

}  // namespace
