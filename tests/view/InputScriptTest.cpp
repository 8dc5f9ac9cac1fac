#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/TileFixture.h"
#include "view/InputScript.h"

using view::InputScript;
using Kind = view::ScriptStep::Kind;

TEST(InputScript, StepsGetTheScriptClockAndCompositeInputsTakeTheirTime) {
  std::string error;
  auto script = InputScript::parse(
      "# turn, zoom, look\n"
      "wait 1.5\n"
      "click 600 300\n"
      "key plus   # zoom in\n"
      "drag 600 300 700 300 0.1 ctrl\n"
      "wheel -2\n"
      "touch down 3 100.5 200\n"
      "spread 0.25\n"
      "attitude 1.5 0 -0.5\n"
      "heading 120 5\n"
      "capture out.png\n"
      "wait 1\n"
      "state\n",
      error);
  ASSERT_TRUE(script) << error;
  struct Expected {
    Kind kind;
    double time;
  };
  const Expected expected[] = {
      {Kind::MouseMove, 1.5},
      {Kind::MouseDown, 1.5},
      {Kind::MouseUp, 1.55},  // click
      {Kind::KeyDown, 1.6},
      {Kind::KeyUp, 1.65},  // key
      {Kind::MouseMove, 1.7},
      {Kind::MouseDown, 1.7},  // drag: 6 steps of 1/60 s
      {Kind::MouseMove, 1.7 + 0.1 / 6},
      {Kind::MouseMove, 1.7 + 0.2 / 6},
      {Kind::MouseMove, 1.7 + 0.3 / 6},
      {Kind::MouseMove, 1.7 + 0.4 / 6},
      {Kind::MouseMove, 1.7 + 0.5 / 6},
      {Kind::MouseMove, 1.8},
      {Kind::MouseUp, 1.85},
      {Kind::Wheel, 1.9},
      {Kind::TouchDown, 1.9},
      {Kind::Spread, 1.9},
      {Kind::Capture, 1.9},
      {Kind::State, 2.9},
  };
  ASSERT_EQ(script->steps.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(script->steps[i].kind, expected[i].kind) << i;
    EXPECT_NEAR(script->steps[i].time, expected[i].time, 1e-9) << i;
  }
  const auto& drag = script->steps[6];
  EXPECT_TRUE(drag.ctrl);
  EXPECT_FLOAT_EQ(script->steps[12].x, 700);
  EXPECT_EQ(script->steps[3].name, "plus");
  EXPECT_FLOAT_EQ(script->steps[14].value, -2);
  EXPECT_EQ(script->steps[15].finger, 3);
  EXPECT_FLOAT_EQ(script->steps[15].x, 100.5f);
  EXPECT_EQ(script->steps[17].name, "out.png");
  EXPECT_NEAR(script->duration, 2.9, 1e-9);
  // Sensor lines become records at the script's time.
  ASSERT_EQ(script->sensors.records.size(), 2u);
  EXPECT_NEAR(script->sensors.records[0].time, 1.9, 1e-9);
  EXPECT_DOUBLE_EQ(script->sensors.records[0].attitude.yaw, -0.5);
  EXPECT_DOUBLE_EQ(script->sensors.records[1].heading.trueHeading, 120);
  EXPECT_TRUE(script->hasSensors());
}

TEST(InputScript, DoubleClickSendsTheSecondPressAsADoubleClick) {
  std::string error;
  auto script = InputScript::parse("doubleclick 10 20\n", error);
  ASSERT_TRUE(script) << error;
  ASSERT_EQ(script->steps.size(), 5u);
  EXPECT_EQ(script->steps[1].clicks, 1);
  EXPECT_EQ(script->steps[3].kind, Kind::MouseDown);
  EXPECT_EQ(script->steps[3].clicks, 2);
}

TEST(InputScript, SensorRecordingsArePlayedFromTheirPointInTheScript) {
  testsupport::TempDir dir;
  std::ofstream(dir.path() / "walk.rec") << "attitude 0 1.5 0 0\nattitude 0.5 1.6 0 0.2\n";
  std::ofstream(dir.path() / "bad.rec") << "attitude 0 1.5\n";
  std::ofstream(dir.path() / "script.txt") << "wait 2\nsensor walk.rec\n";
  std::string error;
  auto script = InputScript::load((dir.path() / "script.txt").string(), error);
  ASSERT_TRUE(script) << error;
  ASSERT_EQ(script->sensors.records.size(), 2u);
  EXPECT_DOUBLE_EQ(script->sensors.records[0].time, 2);
  EXPECT_DOUBLE_EQ(script->sensors.records[1].time, 2.5);
  EXPECT_DOUBLE_EQ(script->sensors.records[1].attitude.yaw, 0.2);
}

TEST(InputScript, BadLinesAndUnreadableFilesAreNamed) {
  testsupport::TempDir dir;
  std::ofstream(dir.path() / "bad.rec") << "attitude 0 1.5\n";
  const std::string folder = dir.path().string();
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"wait\n", "line 1: wait needs a number of seconds (0 or more)"},
      {"wait -1\n", "line 1: wait needs a number of seconds (0 or more)"},
      {"\n# fine\nmouse press 1 2\n", "line 3: mouse needs down, move or up, then X Y [ctrl]"},
      {"mouse down 1 2 shift\n", "line 1: mouse needs down, move or up, then X Y [ctrl]"},
      {"click 5\n", "line 1: click needs X Y"},
      {"drag 1 2 3 4 0\n", "line 1: drag needs X1 Y1 X2 Y2 [SECONDS] [ctrl]"},
      {"drag 1 2 3 4 fast\n", "line 1: drag needs X1 Y1 X2 Y2 [SECONDS] [ctrl]"},
      {"wheel 0\n", "line 1: wheel needs a number of notches (not 0)"},
      {"key f1\n",
       "line 1: key needs one of: left right up down plus minus pageup pagedown [ ] w space return escape m "
       "a d b v p r t g h backspace tab f c l shift+tab f11"},
      {"resize 1920\n", "line 1: resize needs a width and a height in points, from 200 to 8192"},
      {"resize 100 600\n", "line 1: resize needs a width and a height in points, from 200 to 8192"},
      {"resize 800 9000\n", "line 1: resize needs a width and a height in points, from 200 to 8192"},
      {"resize 800 nan\n", "line 1: resize needs a width and a height in points, from 200 to 8192"},
      {"fullscreen on\n", "line 1: fullscreen takes nothing"},
      {"press\n", "line 1: press needs the id of a widget"},
      {"press ok cancel\n", "line 1: press needs the id of a widget"},
      {"type\n", "line 1: type needs the text to type"},
      {"touch down x 1 2\n", "line 1: touch needs down, move or up, then FINGER X Y"},
      {"attitude 1 2\n", "line 1: attitude needs ROLL PITCH YAW [QX QY QZ QW]"},
      {"heading 90 5 7\n", "line 1: heading needs DEGREES ACCURACY"},
      {"sensor missing.rec\n", "line 1: cannot read sensor recording ./missing.rec (No such file or directory)"},
      {"memory high\n", "line 1: memory needs on or off"},
      {"state now\n", "line 1: state takes nothing"},
      {"jump 3\n", "line 1: unknown step \"jump\""},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(InputScript::parse(c.text, error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
  std::string error;
  EXPECT_FALSE(InputScript::parse("sensor bad.rec\n", error, folder));
  EXPECT_EQ(error, "line 1: sensor recording " + folder + "/bad.rec line 1 is not a record");
  EXPECT_FALSE(InputScript::load(folder + "/none.txt", error));
  EXPECT_EQ(error, "cannot read " + folder + "/none.txt (No such file or directory)");
}

// Waits, drags and counts with bounds, so that no script runs without end or fills the memory; a
// folder or a device is no script or recording.
TEST(InputScript, NumbersBeyondTheirLimitsAreRefusedWithTheLine) {
  testsupport::TempDir dir;
  const std::string folder = dir.path().string();
  std::filesystem::create_directory(dir.path() / "recordings.rec");
  struct Case {
    std::string text;
    std::string error;
  } cases[] = {
      {"wait 1e6\n", "line 1: wait lasts at most 3600 s"},
      {"wait 3600\nwait 1\n", "line 2: the script lasts more than 3600 s on its clock"},
      {"drag 1 2 3 4 1e7\n", "line 1: a drag lasts at most 60 s"},
      {"drag 1 2 3 4 inf\n", "line 1: a drag lasts at most 60 s"},
      {"drag 1 2 3 4 nan\n", "line 1: drag needs X1 Y1 X2 Y2 [SECONDS] [ctrl]"},
      {"drag 1 2 3 4 -inf\n", "line 1: drag needs X1 Y1 X2 Y2 [SECONDS] [ctrl]"},
      {"drag 1 2 1e9 4\n", "line 1: view points lie within 100000 of the window's corner"},
      {"mouse move 3e38 1\n", "line 1: view points lie within 100000 of the window's corner"},
      {"click -200000 0\n", "line 1: view points lie within 100000 of the window's corner"},
      {"touch down 1 5 1e30\n", "line 1: view points lie within 100000 of the window's corner"},
      {"wheel 1e9\n", "line 1: wheel turns at most 1000 notches at once"},
      {"spread 1e9\n", "line 1: spread needs the change of the fingers' spread (from -10 to 10)"},
      {"type " + std::string(1001, 'x') + "\n", "line 1: type types at most 1000 bytes at once"},
      {"sensor recordings.rec\n",
       "line 1: cannot read sensor recording " + folder + "/recordings.rec (a folder, not a file)"},
      {"sensor /dev/zero\n",
       "line 1: cannot read sensor recording /dev/zero (not a regular file (a device, pipe or socket))"},
      {"capture " + folder + "/missing/shot.png\n",
       "line 1: capture " + folder + "/missing/shot.png: the folder " + folder + "/missing does not exist"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    std::string error;
    EXPECT_FALSE(InputScript::parse(c.text, error, folder));
    EXPECT_EQ(error, c.error);
  }
  // At the limits themselves a script is fine: an hour's wait, a minute's drag at 60 steps a second.
  std::string error;
  auto longest = InputScript::parse("drag 0 0 100000 -100000 60\nwait 3539.9\n", error);
  ASSERT_TRUE(longest) << error;
  EXPECT_EQ(longest->steps.size(), 2u + 3600u + 1u);
  EXPECT_NEAR(longest->duration, 3600, 1e-6);
  // A script's steps are counted: 200 000 moves at one moment pass (15 characters a line), more
  // than 250 000 do not.
  std::string moves;
  for (int i = 0; i < 250001; ++i) moves += "mouse move 1 1\n";
  EXPECT_FALSE(InputScript::parse(moves, error));
  EXPECT_EQ(error, "line 250001: the script has more than 250000 steps");
  EXPECT_TRUE(InputScript::parse(moves.substr(0, 200000 * 15), error)) << error;
}

TEST(InputScript, AFolderOrADeviceIsNoScript) {
  testsupport::TempDir dir;
  std::string error;
  EXPECT_FALSE(InputScript::load(dir.path().string(), error));
  EXPECT_EQ(error, "cannot read " + dir.path().string() + " (a folder, not a file)");
  EXPECT_FALSE(InputScript::load("/dev/zero", error));
  EXPECT_EQ(error, "cannot read /dev/zero (not a regular file (a device, pipe or socket))");
  // A file far longer than any script is refused before it is read whole.
  const auto big = dir.path() / "big.txt";
  std::ofstream(big) << "state\n";
  std::filesystem::resize_file(big, InputScript::kMaxFileBytes + 1);
  EXPECT_FALSE(InputScript::load(big.string(), error));
  EXPECT_EQ(error, "cannot read " + big.string() + " (larger than 16777216 bytes)");
}

TEST(InputScript, TypedTextIsTheRestOfTheLineAndTakesItsTime) {
  std::string error;
  auto script = view::InputScript::parse("type Gruyères les  Bains   # the town\nkey return\n", error);
  ASSERT_TRUE(script) << error;
  ASSERT_EQ(script->steps.size(), 3u);
  EXPECT_EQ(script->steps[0].kind, view::ScriptStep::Kind::Text);
  EXPECT_EQ(script->steps[0].name, "Gruyères les  Bains");
  EXPECT_EQ(script->steps[1].kind, view::ScriptStep::Kind::KeyDown);
  EXPECT_DOUBLE_EQ(script->steps[1].time, view::InputScript::kPressSeconds);
}

// The window's own steps: a new size (fractions of a point dropped), full screen, a widget pressed
// by its id (a press and a release: two key-press times on the clock), Shift+Tab as one key.
TEST(InputScript, WindowStepsCarryTheirSizeAndWidgetAndPressTakesItsTime) {
  std::string error;
  auto script = view::InputScript::parse("resize 800.7 600\nfullscreen\npress settingok\nkey shift+tab\n", error);
  ASSERT_TRUE(script) << error;
  ASSERT_EQ(script->steps.size(), 5u);
  EXPECT_EQ(script->steps[0].kind, Kind::Resize);
  EXPECT_EQ(script->steps[0].x, 800);
  EXPECT_EQ(script->steps[0].y, 600);
  EXPECT_EQ(script->steps[1].kind, Kind::Fullscreen);
  EXPECT_DOUBLE_EQ(script->steps[1].time, 0);
  EXPECT_EQ(script->steps[2].kind, Kind::Press);
  EXPECT_EQ(script->steps[2].name, "settingok");
  EXPECT_EQ(script->steps[3].kind, Kind::KeyDown);
  EXPECT_EQ(script->steps[3].name, "shift+tab");
  EXPECT_DOUBLE_EQ(script->steps[3].time, 0.1);  // after the press's 2 × 0.05 s
}
