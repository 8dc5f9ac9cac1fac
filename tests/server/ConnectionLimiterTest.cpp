// Open connection limits per address and in total, and the once-a-minute refusal log.
#include <gtest/gtest.h>

#include "server/ConnectionLimiter.h"

namespace {

using Verdict = server::ConnectionLimiter::Verdict;

TEST(ConnectionLimiter, LimitsPerAddressAndInTotal) {
  server::ConnectionLimiter limiter(2, 3);
  struct Step {
    const char* action;  // "open" or "release"
    const char* address;
    Verdict expected;
  };
  const Step steps[] = {
      {"open", "10.0.0.1", Verdict::kAccepted},           {"open", "10.0.0.1", Verdict::kAccepted},
      {"open", "10.0.0.1", Verdict::kTooManyFromAddress}, {"open", "10.0.0.2", Verdict::kAccepted},
      {"open", "10.0.0.3", Verdict::kTooManyInTotal},     {"release", "10.0.0.1", Verdict::kAccepted},
      {"open", "10.0.0.3", Verdict::kAccepted},           {"open", "10.0.0.1", Verdict::kTooManyInTotal},
      {"release", "10.0.0.9", Verdict::kAccepted},  // never opened: changes nothing
      {"open", "10.0.0.1", Verdict::kTooManyInTotal},     {"release", "10.0.0.3", Verdict::kAccepted},
      {"open", "10.0.0.1", Verdict::kAccepted},
  };
  int index = 0;
  for (const auto& step : steps) {
    if (std::string(step.action) == "open")
      EXPECT_EQ(limiter.open(step.address), step.expected) << "step " << index;
    else
      limiter.release(step.address);
    ++index;
  }
  EXPECT_EQ(limiter.openCount(), 3u);
  EXPECT_EQ(limiter.openCount("10.0.0.1"), 2u);
  EXPECT_EQ(limiter.openCount("10.0.0.3"), 0u);
}

TEST(ConnectionLimiter, RefusalsAreLoggedOncePerAddressAndInterval) {
  double now = 1000;
  server::ConnectionLimiter limiter(1, 100, 60, [&] { return now; });
  struct Refusal {
    double at;
    const char* address;
    std::optional<size_t> logged;  // refusals the line reports, or no line
  };
  const Refusal refusals[] = {
      {1000, "10.0.0.1", 1},
      {1001, "10.0.0.1", std::nullopt},
      {1030, "10.0.0.1", std::nullopt},
      {1031, "10.0.0.2", 1},
      {1059, "10.0.0.1", std::nullopt},
      {1060, "10.0.0.1", 4},
      {1061, "10.0.0.1", std::nullopt},
      {1200, "10.0.0.1", 2},
      {1200, "10.0.0.2", 1},
      // An unlogged count is dropped after ten intervals: the table cannot grow without end.
      {1201, "10.0.0.1", std::nullopt},
      {1900, "10.0.0.1", 1},
  };
  for (const auto& r : refusals) {
    now = r.at;
    EXPECT_EQ(limiter.refusalToLog(r.address), r.logged) << r.address << " at " << r.at;
  }
}

TEST(ConnectionLimiter, LogTextNamesTheAddressTheLimitAndTheCount) {
  using server::refusalLogText;
  EXPECT_EQ(refusalLogText(Verdict::kTooManyFromAddress, "10.0.0.1", 1, 64, 2000),
            "10.0.0.1 connection refused: more than 64 connections from this address (1 refusal since the last line)");
  EXPECT_EQ(refusalLogText(Verdict::kTooManyInTotal, "::1", 37, 64, 2000),
            "::1 connection refused: more than 2000 connections in total (37 refusals since the last line)");
}

}  // namespace
