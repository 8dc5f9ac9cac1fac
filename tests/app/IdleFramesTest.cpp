// A window at rest: frames for half a second after the last activity, then one a second, and the
// waits between ticks reach to that frame or the run loop's next task, whichever comes first.
#include <gtest/gtest.h>

#include "app/shell/IdleFrames.h"

using app::IdleFrames;

TEST(IdleFrames, FramesSettleAfterActivityThenOneASecond) {
  IdleFrames idle;
  idle.activity(10.0);
  // Ticks every 1/10 s from the activity: frames until 10.5 s, then the next at 11.4 s (one
  // second after the last frame drawn, at 10.4 s), then at 12.4 s.
  struct Case {
    double now;
    bool frame;
  } cases[] = {{10.0, true},  {10.1, true}, {10.4, true},  {10.5, false}, {11.0, false},
               {11.3, false}, {11.4, true}, {11.5, false}, {12.3, false}, {12.4, true}};
  for (const auto& c : cases) EXPECT_EQ(idle.frameWanted(c.now), c.frame) << c.now;
}

TEST(IdleFrames, TheWaitEndsAtTheSafetyFrameOrTheNextTask) {
  IdleFrames idle;
  idle.activity(0.0);
  ASSERT_TRUE(idle.frameWanted(0.2));                    // the last frame, at 0.2 s
  EXPECT_FALSE(idle.frameWanted(0.6));                   // settled
  EXPECT_NEAR(idle.waitSeconds(0.6), 0.6, 1e-9);         // to the safety frame at 1.2 s
  EXPECT_NEAR(idle.waitSeconds(0.6, 0.25), 0.25, 1e-9);  // a timer due sooner
  EXPECT_EQ(idle.waitSeconds(0.6, 0.0), 0.0);            // a task waiting: no wait at all
  EXPECT_EQ(idle.waitSeconds(5.0), 0.0);                 // the safety frame is late: none
  idle.activity(0.7);                                    // an event while waiting: frames again
  EXPECT_TRUE(idle.frameWanted(0.7));
}

// A slow animation at rest (a fade over seconds) asks for a frame every 0.095 s: with ticks of
// 1/60 s that is every sixth tick (5/60 s is too soon), 10 frames in the 60 ticks after settling.
TEST(IdleFrames, ASlowAnimationAtRestDrawsAtItsOwnPace) {
  IdleFrames idle;
  idle.activity(0.0);
  int frames = 0;
  for (int tick = 31; tick <= 90; ++tick) frames += idle.frameWanted(tick / 60.0, 0.095);  // 0.52 s to 1.5 s
  EXPECT_EQ(frames, 10);
}
