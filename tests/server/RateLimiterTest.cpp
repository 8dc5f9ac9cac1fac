#include <gtest/gtest.h>

#include "server/RateLimiter.h"

namespace {

TEST(RateLimiter, AllowsABurstThenTheSteadyRatePerClient) {
  double now = 1000;
  server::RateLimiter limiter(2, 3, [&] { return now; });
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(limiter.allow("a")) << i;
  EXPECT_FALSE(limiter.allow("a"));
  EXPECT_TRUE(limiter.allow("b")) << "another client has its own bucket";
  now += 0.5;  // one token back at 2 per second
  EXPECT_TRUE(limiter.allow("a"));
  EXPECT_FALSE(limiter.allow("a"));
}

TEST(RateLimiter, ZeroRateTurnsTheLimitOff) {
  server::RateLimiter limiter(0, 1, [] { return 0.0; });
  for (int i = 0; i < 1000; ++i) ASSERT_TRUE(limiter.allow("a"));
}

TEST(RateLimiter, ForgetsIdleClients) {
  double now = 0;
  server::RateLimiter limiter(1, 2, [&] { return now; });
  limiter.allow("a");
  limiter.allow("b");
  now = 100;
  limiter.allow("c");
  EXPECT_EQ(limiter.trackedClients(), 1u);
}

}  // namespace
