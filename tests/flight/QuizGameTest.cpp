#include <gtest/gtest.h>

#include <deque>
#include <glm/gtc/matrix_transform.hpp>
#include <string>
#include <vector>

#include "flight/QuizGame.h"
#include "platform/Localization.h"
#include "platform/RunLoop.h"

namespace {

using platform::tr;

struct Alert {
  std::string title, message;
};

// A neighbour list of `near` places nearer than the quiz radius (500 m apart, catalogue index 100 +
// row, named "Place <row>"), followed by `far` places beyond it.
flight::QuizNeighbours placesAround(int near, int far = 0) {
  flight::QuizNeighbours n;
  for (int i = 0; i < near + far; ++i) {
    n.distance.push_back(i < near ? 500.0f * static_cast<float>(i + 1) : 15375.442f + static_cast<float>(i));
    n.name.push_back("Place " + std::to_string(i));
    n.index.push_back(100 + i);
    n.position.push_back({46.5 + 0.01 * i, 7.5});
  }
  return n;
}

// A quiz on a manual clock with recorded alerts and score requests; the random numbers come from
// `randoms` (0 when used up).
class QuizGameTest : public testing::Test {
 protected:
  QuizGameTest() : miniature_(glm::mat4(1.0f)), game_(loop_, miniature_) {
    loop_.setManualClock(true);
    game_.neighbours = [this](bool rebuild) {
      rebuilds_ += rebuild ? 1 : 0;
      return list_;
    };
    game_.worldPoint = [](const flight::QuizPlaceDetail& d) { return glm::vec3(d.latitude, 0.0f, -d.longitude); };
    game_.random32 = [this] {
      if (randoms_.empty()) return 0u;
      uint32_t r = randoms_.front();
      randoms_.pop_front();
      return r;
    };
    game_.showAlert = [this](const std::string& title, const std::string& message, std::function<void()> onOk) {
      alerts_.push_back({title, message});
      if (onOk) onOk();
    };
    game_.startArPlanMode = [this] {
      ++arStarts_;
      game_.objectPlaced();
    };
    game_.checkNetworkConnection = [this] { return online_; };
    game_.addGameScore = [this](const std::string& feed, const std::string& location, const std::string& score) {
      sent_.push_back({feed, location, score});
    };
    game_.nearestCity = "3.2 km from Thun";
  }

  // Builds a game on `list_` and runs the clock until the first question is open.
  void start() {
    ASSERT_TRUE(game_.buildGame());
    loop_.runFor(0.25);
    ASSERT_TRUE(game_.questionOpen());
  }
  // The marker slot of the open question (slot q shows the place of question q).
  int rightSlot() const { return game_.gamePositionRun; }
  int wrongSlot() const { return (game_.gamePositionRun + 1) % flight::kQuizQuestions; }
  // Answers the open question and lets the 2 s answer animation end.
  void answer(bool right, double after = 0) {
    loop_.runFor(after);
    ASSERT_TRUE(game_.markerTapped(right ? rightSlot() : wrongSlot()));
    loop_.runFor(2.0);
  }

  platform::RunLoop loop_;
  flight::FixedMiniature miniature_;
  flight::QuizGame game_;
  flight::QuizNeighbours list_ = placesAround(12);
  std::deque<uint32_t> randoms_;
  std::vector<Alert> alerts_;
  std::vector<std::vector<std::string>> sent_;
  int rebuilds_ = 0, arStarts_ = 0;
  bool online_ = true;
};

struct ScoringCase {
  const char* answer;  // "right", "wrong", "timeout"
  double after;        // seconds before the tap
  int candidates;
  int points;
};

TEST_F(QuizGameTest, ScoresByTimeLeftAndCandidates) {
  const ScoringCase cases[] = {
      {"right", 0, 5, 175},     // 15 s left: 150 + 25
      {"right", 6, 12, 150},    // 9 s left: 90 + 60
      {"right", 14, 23, 125},   // 1 s left: 10 + 115
      {"right", 5.5, 12, 160},  // the countdown steps whole seconds: 10 s left
      {"wrong", 0, 12, -60},    // −5 × 12
      {"wrong", 3, 5, -25},     // the time left does not matter
      {"timeout", 0, 12, -60},  // a timeout is a wrong answer
      {"timeout", 0, 23, -115},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.answer) + " after " + std::to_string(c.after) + " s, " + std::to_string(c.candidates) +
                 " candidates");
    list_ = placesAround(c.candidates, 2);
    game_.stopGame();
    start();
    EXPECT_EQ(game_.gameTotalRun, c.candidates);
    const std::string kind = c.answer;
    if (kind == "timeout") {
      loop_.runFor(15.0);
      EXPECT_FALSE(game_.questionOpen());
      loop_.runFor(2.0);
    } else {
      answer(kind == "right", c.after);
    }
    EXPECT_EQ(game_.gameScore, c.points);
    EXPECT_EQ(game_.gamePositionRun, 1);
    EXPECT_EQ(game_.bar.gameLabel, platform::format("1/5 %s : %d", tr("game score").c_str(), c.points));
  }
}

TEST_F(QuizGameTest, TheCountdownTimesOutAfterFifteenSecondsAsAWrongAnswerInRed) {
  start();
  EXPECT_EQ(game_.bar.continueLabel, "15");
  EXPECT_EQ(game_.bar.continueColour, glm::vec4(1.0f));
  loop_.runFor(14.9);
  EXPECT_TRUE(game_.questionOpen());
  EXPECT_EQ(game_.gameTime, 1);
  EXPECT_EQ(game_.bar.continueLabel, "1");
  EXPECT_EQ(game_.gameScore, 0);
  loop_.runFor(0.1);
  EXPECT_FALSE(game_.questionOpen());
  EXPECT_EQ(game_.bar.continueLabel, "0");
  EXPECT_EQ(game_.bar.continueColour, glm::vec4(1.0f, 0.0f, 0.0f, 1.0f));
  EXPECT_EQ(game_.gameScore, -60);
  EXPECT_EQ(game_.bar.scorePopup, "-60");
  EXPECT_TRUE(game_.bar.scorePopupShown);
  // A second wrong answer takes the score further below zero.
  loop_.runFor(2.0);
  ASSERT_TRUE(game_.continueButtonPressed());
  answer(false);
  EXPECT_EQ(game_.gameScore, -120);
}

struct CandidateCase {
  const char* name;
  flight::QuizNeighbours list;
  bool playable;
  int candidates;
};

flight::QuizNeighbours withDuplicateName(flight::QuizNeighbours n) {
  n.name[4] = n.name[1];
  return n;
}

TEST_F(QuizGameTest, NeedsFiveNearPlacesWithUniqueNames) {
  const CandidateCase cases[] = {
      {"four near places", placesAround(4, 6), false, 4},
      {"six near places, two of one name", withDuplicateName(placesAround(6)), false, 4},
      {"nothing near", placesAround(0, 9), false, 0},
      {"five near places and far ones", placesAround(5, 3), true, 5},
      {"seven near places, two of one name", withDuplicateName(placesAround(7)), true, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    alerts_.clear();
    arStarts_ = 0;
    list_ = c.list;
    const bool built = game_.buildGame();
    EXPECT_EQ(built, c.playable);
    EXPECT_EQ(game_.gameTotalRun, c.candidates);
    loop_.runFor(0.25);
    if (c.playable) {
      EXPECT_TRUE(alerts_.empty());
      EXPECT_EQ(arStarts_, 1);
      EXPECT_TRUE(game_.questionOpen());
    } else {
      ASSERT_EQ(alerts_.size(), 1u);
      EXPECT_EQ(alerts_[0].title, tr("information"));
      EXPECT_EQ(alerts_[0].message, tr("game not possible"));
      EXPECT_EQ(arStarts_, 0);
      EXPECT_FALSE(game_.gameMode);
      EXPECT_EQ(loop_.pendingCount(), 0u);
    }
    game_.stopGame();
  }
}

struct PositionCase {
  int candidates;
  uint32_t first, second;  // the two random numbers
  std::vector<int> positions;
};

TEST_F(QuizGameTest, PositionsAreEvenlySpacedWithinTheCandidateCount) {
  const PositionCase cases[] = {
      {5, 0xFFFFFFFFu, 12345u, {0, 1, 2, 3, 4}},         // k = 1: the five nearest
      {23, 7, 5, {2, 5, 8, 11, 14}},                     // k = 4: r = 3, start = 5 mod 3
      {23, 2, 1, {1, 3, 5, 7, 9}},                       // r = 2
      {23, 5, 99, {0, 1, 2, 3, 4}},                      // r = 1: stride 1, start 0
      {23, 4, 99, {0, 1, 2, 3, 4}},                      // r = 0: stride 1
      {30, 0xFFFFFFFFu, 0xFFFFFFFFu, {0, 3, 6, 9, 12}},  // k = 6: r = 3, start = 0
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.candidates) + " candidates, random " + std::to_string(c.first) + ", " +
                 std::to_string(c.second));
    list_ = placesAround(c.candidates);
    randoms_ = {c.first, c.second};
    ASSERT_TRUE(game_.buildGame());
    EXPECT_EQ(game_.gameIndexArray, c.positions);
    loop_.runFor(0.25);
    EXPECT_EQ(game_.gameSelectedIndex, 100 + c.positions[0]);
    EXPECT_EQ(game_.bar.gameLabel, tr("where is") + " :  Place " + std::to_string(c.positions[0]) + " ?");
    for (int q = 0; q < flight::kQuizQuestions; ++q)
      EXPECT_EQ(game_.markers[static_cast<size_t>(q)].target_index, 100 + c.positions[static_cast<size_t>(q)]);
    game_.stopGame();
  }
}

TEST_F(QuizGameTest, MarkersSitWhereTheMiniatureTransformPutsTheirPlaces) {
  // The miniature: 1 : 10 000, half a metre below and one metre in front of the AR origin.
  flight::FixedMiniature table(
      glm::scale(glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, -0.5f, -1.0f)), glm::vec3(0.0001f)));
  flight::QuizGame game(loop_, table);
  game.neighbours = game_.neighbours;
  game.random32 = [] { return 0u; };
  game.placeDetail = [](int index) {
    return flight::QuizPlaceDetail{"P", 0, 0, 1400.0f + static_cast<float>(index - 100), index};
  };
  // East 1000 m × question, north 3000 m, 1200 m opening altitude.
  game.worldPoint = [](const flight::QuizPlaceDetail& d) {
    return glm::vec3(1000.0f * static_cast<float>(d.index - 100), d.altitude - 1200.0f, -3000.0f);
  };
  ASSERT_TRUE(game.buildGame());
  loop_.runFor(0.25);
  const float x[] = {0.0f, 0.1f, 0.2f, 0.3f, 0.4f};
  for (size_t q = 0; q < 5; ++q) {
    EXPECT_NEAR(game.target_ar_x[q], x[q], 1e-5);
    EXPECT_NEAR(game.target_ar_y[q], -0.5f + 0.0001f * (200.0f + static_cast<float>(q)), 1e-5);
    EXPECT_NEAR(game.target_ar_z[q], -1.3f, 1e-5);
    EXPECT_EQ(game.markers[q].visibility, 1);
    EXPECT_EQ(game.markers[q].title, flight::kQuizMarkerTitle);
  }
}

TEST_F(QuizGameTest, AWrongAnswerRevealsOnlyTheRightMarkerAndLocksTaps) {
  game_.placeDetail = [](int index) {
    return flight::QuizPlaceDetail{"Detail " + std::to_string(index), 46.5f, 7.5f, 0, index};
  };
  start();
  EXPECT_FALSE(game_.continueButtonPressed()) << "continue is hidden while a question is open";
  for (int s = 0; s < 5; ++s) EXPECT_EQ(game_.markerText(s), tr("here"));
  ASSERT_TRUE(game_.markerTapped(wrongSlot()));
  // During the answer animation every marker is hidden and taps are locked.
  EXPECT_TRUE(game_.disabledTargetGameTouch);
  EXPECT_FALSE(game_.markerTapped(0));
  for (const auto& m : game_.markers) EXPECT_EQ(m.visibility, 0);
  EXPECT_FALSE(game_.retryButtonPressed());
  loop_.runFor(2.0);
  EXPECT_TRUE(game_.showCorrectTarget);
  for (size_t s = 0; s < 5; ++s) {
    EXPECT_EQ(game_.markers[s].visibility, s == 0 ? 1 : 0) << s;
    EXPECT_EQ(game_.markers[s].title, "");
  }
  EXPECT_EQ(game_.markerText(0), "Detail 100");
  EXPECT_FALSE(game_.markerTapped(0)) << "the revealed marker is no answer";
  EXPECT_EQ(game_.gameScore, -60);

  ASSERT_TRUE(game_.continueButtonPressed());
  EXPECT_FALSE(game_.showCorrectTarget);
  for (size_t s = 0; s < 5; ++s) {
    EXPECT_EQ(game_.markers[s].visibility, 1);
    EXPECT_EQ(game_.markers[s].name, "");
    EXPECT_EQ(game_.markerText(static_cast<int>(s)), tr("here"));
  }
  EXPECT_EQ(game_.gameSelectedIndex, 101);
  answer(true, 2);
  EXPECT_FALSE(game_.showCorrectTarget);
  EXPECT_EQ(game_.gameScore, -60 + 130 + 60);
}

// A miniature whose placement the test changes, as a pinch changes the table's.
class MovableMiniature : public flight::MiniatureTransform {
 public:
  glm::mat4 arModel() const override { return model; }
  glm::mat4 model{1.0f};
};

TEST_F(QuizGameTest, MarkersFollowAZoomOfTheMiniatureAndKeepWhatTheyShow) {
  MovableMiniature table;
  table.model = glm::scale(glm::mat4(1.0f), glm::vec3(0.0001f));
  flight::QuizGame game(loop_, table);
  game.neighbours = game_.neighbours;
  game.random32 = [] { return 0u; };
  game.showAlert = game_.showAlert;
  game.placeDetail = [](int index) {
    return flight::QuizPlaceDetail{"Detail " + std::to_string(index), 0, 0, 0, index};
  };
  game.worldPoint = [](const flight::QuizPlaceDetail& d) {
    return glm::vec3(1000.0f * static_cast<float>(d.index - 99), 0.0f, -2000.0f);
  };
  ASSERT_TRUE(game.buildGame());
  loop_.runFor(0.25);
  ASSERT_TRUE(game.markerTapped(1));  // wrong: only marker 0 stays, named
  loop_.runFor(2.0);
  ASSERT_TRUE(game.showCorrectTarget);

  // Zoom 2.5 on the table: every marker twice and a half as far from the miniature's centre.
  table.model = glm::scale(glm::mat4(1.0f), glm::vec3(0.00025f));
  game.followMiniature();
  const float east[] = {0.25f, 0.5f, 0.75f, 1.0f, 1.25f};
  for (size_t q = 0; q < 5; ++q) {
    EXPECT_NEAR(game.target_ar_x[q], east[q], 1e-5) << q;
    EXPECT_NEAR(game.target_ar_z[q], -0.5f, 1e-5) << q;
    EXPECT_EQ(game.markers[q].visibility, q == 0 ? 1 : 0) << "the reveal stays as it was";
  }
  EXPECT_EQ(game.markerText(0), "Detail 100");
  EXPECT_TRUE(game.showCorrectTarget);
}

TEST_F(QuizGameTest, AFinishedGameSendsItsScoreAndRetryStartsAFreshOneWithoutNewPlacement) {
  start();
  const std::string firstFeed = game_.gameFeedId;
  ASSERT_EQ(firstFeed.size(), 36u);
  for (int q = 0; q < 5; ++q) {
    if (q > 0) {
      ASSERT_TRUE(game_.continueButtonPressed());
    }
    answer(q != 2);
  }
  EXPECT_EQ(game_.gameScore, 4 * 210 - 60);
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(sent_[0], (std::vector<std::string>{firstFeed, "3.2 km from Thun", "780"}));
  EXPECT_TRUE(game_.bar.retryButtonShown);
  EXPECT_FALSE(game_.bar.continueButtonShown);
  EXPECT_FALSE(game_.continueButtonPressed());

  const int rebuildsBefore = rebuilds_;
  ASSERT_TRUE(game_.retryButtonPressed());
  EXPECT_EQ(arStarts_, 1) << "AR stays on: no new placement";
  EXPECT_EQ(rebuilds_, rebuildsBefore + 1);
  EXPECT_NE(game_.gameFeedId, firstFeed);
  EXPECT_EQ(game_.gameFeedId.size(), 36u);
  EXPECT_EQ(game_.gameScore, 0);
  EXPECT_EQ(game_.gamePositionRun, 0);
  EXPECT_FALSE(game_.showCorrectTarget);
  EXPECT_TRUE(game_.questionOpen());
  EXPECT_FALSE(game_.bar.retryButtonShown);
  EXPECT_EQ(game_.gameTime, 15);
  answer(true);
  EXPECT_EQ(game_.gameScore, 210);
}

TEST_F(QuizGameTest, ARetryWithTooFewPlacesKeepsTheFinishedGame) {
  start();
  for (int q = 0; q < 5; ++q) {
    if (q > 0) {
      ASSERT_TRUE(game_.continueButtonPressed());
    }
    answer(true);
  }
  const std::string label = game_.bar.gameLabel;
  list_ = placesAround(3);
  EXPECT_TRUE(game_.retryButtonPressed());
  ASSERT_EQ(alerts_.size(), 1u);
  EXPECT_EQ(alerts_[0].message, tr("game not possible"));
  EXPECT_EQ(game_.gameScore, 1050);
  EXPECT_EQ(game_.bar.gameLabel, label);
  EXPECT_TRUE(game_.bar.retryButtonShown);
  EXPECT_TRUE(game_.gameMode);
}

TEST_F(QuizGameTest, StopLeavesTheQuizAndCancelsTheCountdown) {
  bool left = false;
  game_.quizLeft = [&] { left = true; };
  start();
  ASSERT_TRUE(game_.stopButtonPressed());
  EXPECT_TRUE(left);
  EXPECT_FALSE(game_.gameMode);
  EXPECT_FALSE(game_.bar.visible);
  EXPECT_EQ(loop_.pendingCount(), 0u);
  loop_.runFor(20);
  EXPECT_EQ(game_.gameScore, 0);
}

struct ReplyCase {
  const char* body;
  std::string label;  // expected bar text; empty: unchanged
  std::string alertTitle, alertMessage;
};

TEST_F(QuizGameTest, TheServiceReplyShowsTheRankingOrTheError) {
  const std::string total = tr("game score total") + ": 1050,  ";
  const ReplyCase cases[] = {
      {"OK-1", total + tr("game below ranking"), "", ""},
      {"OK3", total + tr("game ranking position") + ": 3", "", ""},
      {"OK", total + tr("game ranking position") + ": ", "", ""},
      {"ERbad score", "", tr("server error"), "bad score"},
      {"\xC3\x89rreur", "", tr("server error"), "reur"},  // the status is two characters, not bytes
      {"", "", "", ""},
  };
  start();
  for (int q = 0; q < 5; ++q) {
    if (q > 0) {
      ASSERT_TRUE(game_.continueButtonPressed());
    }
    answer(true);
  }
  const std::string finished = game_.bar.gameLabel;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    alerts_.clear();
    game_.bar.gameLabel = finished;
    game_.gameScoreAddSuccess(c.body);
    EXPECT_EQ(game_.bar.gameLabel, c.label.empty() ? finished : c.label);
    if (c.alertTitle.empty()) {
      EXPECT_TRUE(alerts_.empty());
    } else {
      ASSERT_EQ(alerts_.size(), 1u);
      EXPECT_EQ(alerts_[0].title, c.alertTitle);
      EXPECT_EQ(alerts_[0].message, c.alertMessage);
    }
  }
  alerts_.clear();
  game_.gameScoreAddError();
  ASSERT_EQ(alerts_.size(), 1u);
  EXPECT_EQ(alerts_[0].title, tr("connection status"));
  EXPECT_EQ(alerts_[0].message, tr("no server connection"));
}

TEST_F(QuizGameTest, OfflineTheFinalScoreIsShownAndNothingIsSent) {
  online_ = false;
  start();
  for (int q = 0; q < 5; ++q) {
    if (q > 0) {
      ASSERT_TRUE(game_.continueButtonPressed());
    }
    answer(false);
  }
  EXPECT_TRUE(sent_.empty());
  EXPECT_EQ(game_.bar.gameLabel, tr("game score total") + ": -300 (offline)");
}

TEST_F(QuizGameTest, TheFirstQuizShowsItsIntroductionBeforeBuilding) {
  int asked = 0;
  game_.takeFirstGameIntroduction = [&] { return ++asked == 1; };
  game_.gameButtonPressed();
  ASSERT_EQ(alerts_.size(), 1u);
  EXPECT_EQ(alerts_[0].title, tr("game"));
  EXPECT_EQ(alerts_[0].message, tr("game detail"));
  loop_.runFor(0.25);
  EXPECT_TRUE(game_.questionOpen()) << "the alert's OK builds the game";
  game_.stopGame();
  game_.gameButtonPressed();
  EXPECT_EQ(alerts_.size(), 1u);
  loop_.runFor(0.25);
  EXPECT_TRUE(game_.questionOpen());
}

}  // namespace
