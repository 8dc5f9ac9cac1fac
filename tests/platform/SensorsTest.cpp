/*
 * Checks the text format of sensor recordings and their replay. A parsed recording is shared as a
 * const object and handed with a RunLoop to a replay service, which reports through the callbacks
 * given to start. The loop runs on a manual clock, so recorded time passes only inside runFor and
 * the callback counts are exact.
 */
#include <gtest/gtest.h>

#include "platform/Sensors.h"

using namespace platform;

namespace {
const char* kRecording = R"(# a walk on the Niesen
fix 0.5 46.6460 7.6520 2362 65
heading 0.6 212.5 10
heading 0.7 215.0 -1     # invalid: no accuracy
fix 1.5 46.6461 7.6521 2363 8
attitude 0.0 1.2 0.1 0.3
attitude 1.0 1.3 0.2 0.4 0 0 0.7071 0.7071
)";
}

TEST(SensorReplay, ParsesRecordsAndRejectsMalformedLines) {
  auto r = SensorRecording::parse(kRecording);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->records.size(), 6u);
  int line = 0;
  EXPECT_FALSE(SensorRecording::parse("fix 1 46.6\n", &line));
  EXPECT_EQ(line, 1);
  EXPECT_FALSE(SensorRecording::parse("\nspeed 1 2\n", &line));
  EXPECT_EQ(line, 2);
  EXPECT_FALSE(SensorRecording::parse("heading -1 20 5\n", &line));
  EXPECT_FALSE(SensorRecording::load("/nonexistent/recording"));
}

TEST(SensorReplay, FixesAndHeadingsArriveAtTheirTimesWithThePreviousFix) {
  RunLoop loop;
  loop.setManualClock(true);
  auto recording = std::make_shared<const SensorRecording>(*SensorRecording::parse(kRecording));
  ReplayLocationService service(recording, loop);
  std::vector<LocationFix> fixes;
  std::vector<bool> hadPrevious;
  std::vector<Heading> headings;
  service.start(
      [&](const LocationFix& fix, const std::optional<LocationFix>& previous) {
        fixes.push_back(fix);
        hadPrevious.push_back(previous.has_value());
      },
      [&](const Heading& h) { headings.push_back(h); });
  // Covers the fix at 0.5 and the headings at 0.6 and 0.7; the fix at 1.5 has to wait for the
  // second run.
  loop.runFor(1.0);
  ASSERT_EQ(fixes.size(), 1u);
  EXPECT_DOUBLE_EQ(fixes[0].horizontalAccuracy, 65);
  ASSERT_EQ(headings.size(), 2u);
  EXPECT_TRUE(headings[0].valid());
  EXPECT_FALSE(headings[1].valid());
  loop.runFor(1.0);
  ASSERT_EQ(fixes.size(), 2u);
  EXPECT_EQ(hadPrevious, (std::vector<bool>{false, true}));
  EXPECT_DOUBLE_EQ(fixes[1].altitude, 2363);

  // Stopped before the clock moves: the 5 seconds that follow would cover both recorded fixes, so
  // one left scheduled would raise the count above 2.
  service.start([&](const LocationFix& f, const std::optional<LocationFix>&) { fixes.push_back(f); }, nullptr);
  service.stop();
  loop.runFor(5);
  EXPECT_EQ(fixes.size(), 2u);  // stopped: nothing more arrives
}

TEST(SensorReplay, AttitudesAtTheSetInterval) {
  RunLoop loop;
  loop.setManualClock(true);
  auto recording = std::make_shared<const SensorRecording>(*SensorRecording::parse(kRecording));
  ReplayMotionSensor motion(recording, loop);
  motion.setUpdateInterval(0.25);
  std::vector<Attitude> attitudes;
  motion.start([&](const Attitude& a) { attitudes.push_back(a); });
  loop.runFor(1.5);
  // 1.5 s at 0.25 s gives six calls, at 0.25, 0.50 and so on to 1.50; the attitude recorded at 0.0
  // is repeated until the one at 1.0 takes over.
  ASSERT_EQ(attitudes.size(), 6u);
  EXPECT_DOUBLE_EQ(attitudes[0].roll, 1.2);
  EXPECT_DOUBLE_EQ(attitudes[3].roll, 1.3);  // t = 1.0: the second attitude
  EXPECT_DOUBLE_EQ(attitudes[3].quaternion[3], 0.7071);
  motion.stop();
  loop.runFor(1);
  EXPECT_EQ(attitudes.size(), 6u);
}

TEST(Sensors, WithoutAnyServiceNothingIsAvailable) {
  // Cleared so that a value inherited from the environment cannot affect the outcome.
  unsetenv("PANORAMA_SENSOR_REPLAY");
  auto sensors = Sensors::create("/nonexistent/recording");
  ASSERT_TRUE(sensors.location);
  ASSERT_TRUE(sensors.motion);
  EXPECT_FALSE(sensors.motion->available());
  // Here the location is either the desktop service or none; a replay was not readable.
  EXPECT_STRNE(sensors.location->name(), "replay");
}
