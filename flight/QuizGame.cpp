/*
 * Runs a quiz in which the player taps the marker of the place asked for before a countdown ends.
 * buildGame() picks the places, objectPlaced() sets up the bar, and buildGameTargetsAndStart()
 * places the markers and opens the first question. Each answer, or the end of the countdown, leads
 * through scoreAnswer() and a timed pop-up to answerAnimationDone(), after which the continue
 * button opens the next question or the score is sent. `gamePositionRun` is the zero-based
 * question, and `disabledTargetGameTouch` blocks taps between these stages. The work outside the
 * rules is done by optional callbacks, tested before use.
 */
#include "flight/QuizGame.h"

#include <algorithm>
#include <random>

#include "platform/Localization.h"
#include "platform/Uuid.h"

namespace flight {

namespace {
constexpr double kTimerInterval = 1.0;    // seconds, countdown step
constexpr double kStartDelay = 0.1;       // seconds before AR mode and before the first question
constexpr double kAnswerAnimation = 2.0;  // seconds of the score pop-up
constexpr int kPointsPerSecond = 10;      // a right answer: per second left
constexpr int kPointsPerCandidate = 5;    // per candidate: added when right, taken when wrong

// The first two characters of UTF-8 text and the rest.
std::pair<std::string, std::string> splitStatus(const std::string& body) {
  size_t at = 0;
  for (int characters = 0; characters < 2 && at < body.size(); ++characters) {
    // One character is a lead byte plus its continuation bytes, which have the form 10xxxxxx.
    // "OK12" splits into "OK" and "12"; text shorter than two characters leaves an empty rest.
    ++at;
    while (at < body.size() && (static_cast<unsigned char>(body[at]) & 0xC0) == 0x80) ++at;
  }
  return {body.substr(0, at), body.substr(at)};
}
}  // namespace

QuizGame::QuizGame(platform::RunLoop& loop, const MiniatureTransform& miniature) : loop_(loop), miniature_(miniature) {
  random32 = [] {
    // Static, so the generator is seeded once and shared by the quiz objects that use this
    // default.
    static std::mt19937 generator{std::random_device{}()};
    return static_cast<uint32_t>(generator());
  };
}

// The timer callbacks capture `this`, so none may remain when the object goes.
QuizGame::~QuizGame() { cancelTimers(); }

void QuizGame::cancelGameTimer() {
  if (gameTimer_) loop_.cancel(gameTimer_);
  gameTimer_ = 0;
}

void QuizGame::cancelTimers() {
  cancelGameTimer();
  for (auto* id : {&animationTimer_, &startTimer_}) {
    if (*id) loop_.cancel(*id);
    *id = 0;
  }
}

// Without an alert handler the follow-up runs at once, so the game does not get stuck waiting for
// a confirmation.
void QuizGame::alert(const std::string& title, const std::string& message, std::function<void()> onOk) {
  if (showAlert)
    showAlert(title, message, std::move(onOk));
  else if (onOk)
    onOk();
}

void QuizGame::gameButtonPressed() {
  // When the callback returns true, the game is built only after the introduction has been
  // confirmed.
  if (takeFirstGameIntroduction && takeFirstGameIntroduction()) {
    alert(platform::tr("game"), platform::tr("game detail"), [this] { buildGame(); });
    return;
  }
  buildGame();
}

// Picks evenly spaced places with a random stride and start. With k = 6 and r = 4 the stride is 4,
// and a start of 2 gives places 2, 6, 10 and so on. The stride does not exceed k and the start is
// below the stride, so the last place stays below `gameTotalRun`.
bool QuizGame::choosePositions() {
  neighbor_gamePossibleArray = quizCandidates(neighbourList, gameTotalRun);
  // With fewer candidates than questions, k would be 0 and the modulo below undefined. The old
  // places are still untouched at this point.
  if (gameTotalRun < kQuizQuestions) return false;
  const uint32_t k = static_cast<uint32_t>(gameTotalRun / kQuizQuestions);
  const uint32_t r = random32() % k;
  // r = 0 would ask for the same place every time, so the stride is at least 1.
  const uint32_t stride = r > 1 ? r : 1;
  const uint32_t start = random32() % stride;
  gameIndexArray.clear();
  for (uint32_t q = 0; q < kQuizQuestions; ++q) gameIndexArray.push_back(static_cast<int>(start + q * stride));
  return true;
}

bool QuizGame::buildGame() {
  gameQuestionNumber = kQuizQuestions;
  neighbourList = neighbours ? neighbours(false) : QuizNeighbours{};
  const std::vector<int> previous = gameIndexArray;
  if (!choosePositions()) {
    gameIndexArray = previous;
    alert(platform::tr("information"), platform::tr("game not possible"));
    return false;
  }
  // Reset only after the choice has succeeded, so a refused retry keeps the score and markers of
  // the finished game.
  markers = {};
  gameFeedId = platform::newUuidString();
  gamePositionRun = 0;
  gameScore = 0;
  target_ar_x = {};
  target_ar_y = {};
  target_ar_z = {};
  questionNames = {};
  // retryGame() continues with the targets itself, so no start timer is needed here.
  if (gameMode) return true;  // a retry: AR stays on
  if (startTimer_) loop_.cancel(startTimer_);
  startTimer_ = loop_.schedule(kStartDelay, [this] {
    startTimer_ = 0;
    // With an AR start handler the quiz waits until objectPlaced() is called from outside; without
    // one it goes on directly.
    if (startArPlanMode)
      startArPlanMode();
    else
      objectPlaced();
  });
  return true;
}

void QuizGame::objectPlaced() {
  for (auto& m : markers) m = QuizMarker{};
  gameMode = true;
  bar = QuizBar{};
  bar.visible = true;
  bar.gameLabel = platform::tr("game info");
  bar.gameLabelShown = true;
  bar.stopButtonShown = true;
  bar.continueButtonShown = true;
  bar.moreInfoButtonShown = false;
  for (auto& m : markers) m.title = kQuizMarkerTitle;
  // Taps stay blocked until continueGame() opens the first question.
  disabledTargetGameTouch = true;
  if (startTimer_) loop_.cancel(startTimer_);
  startTimer_ = loop_.schedule(kStartDelay, [this] {
    startTimer_ = 0;
    buildGameTargetsAndStart();
  });
  changed();
}

void QuizGame::buildGameTargetsAndStart() {
  neighbourList = neighbours ? neighbours(true) : QuizNeighbours{};
  // The places were chosen from the list of the moment the game was built; when the rebuilt list
  // no longer reaches them (the observer had moved), they are chosen again from it.
  const int length = static_cast<int>(std::min(neighbourList.index.size(), neighbourList.name.size()));
  // Checking the largest place is enough: with places 2, 6 and 10, a list of 9 entries forces a
  // new choice.
  const bool reachable =
      !gameIndexArray.empty() && *std::max_element(gameIndexArray.begin(), gameIndexArray.end()) < length;
  if (!reachable && !choosePositions()) {
    alert(platform::tr("information"), platform::tr("game not possible"));
    stopGame();
    return;
  }
  adaptZoomForTargets();
  continueGame();
}

void QuizGame::adaptZoomForTargets() {
  placeMarkers(true);
  for (auto& m : markers) {
    m.visibility = 1;
    m.title = kQuizMarkerTitle;
  }
  changed();
}

// Only the AR coordinates are updated, so names, targets and visibility survive a move of the
// miniature in the middle of a question.
void QuizGame::followMiniature() {
  if (!gameMode) return;
  placeMarkers(false);
  changed();
}

// Slot q belongs to question q, and its coordinates are the place's world point taken through the
// miniature's current model matrix. `resetSlots` also assigns the target and the question's name,
// which is wanted only when the places are new.
void QuizGame::placeMarkers(bool resetSlots) {
  const glm::mat4 model = miniature_.arModel();
  for (int q = 0; q < kQuizQuestions && q < static_cast<int>(gameIndexArray.size()); ++q) {
    const auto p = static_cast<size_t>(gameIndexArray[static_cast<size_t>(q)]);
    // A place beyond the list is skipped and its slot keeps its previous values.
    if (p >= neighbourList.index.size()) continue;
    std::optional<QuizPlaceDetail> detail = placeDetail ? placeDetail(neighbourList.index[p]) : std::nullopt;
    // Without a detail, one is put together from the list: the index, and the coordinates if the
    // list has them.
    if (!detail) {
      detail = QuizPlaceDetail{};
      detail->index = neighbourList.index[p];
      if (p < neighbourList.position.size()) {
        detail->latitude = static_cast<float>(neighbourList.position[p].latitude);
        detail->longitude = static_cast<float>(neighbourList.position[p].longitude);
      }
    }
    const glm::vec3 world = worldPoint ? worldPoint(*detail) : glm::vec3(0.0f);
    const glm::vec4 ar = model * glm::vec4(world, 1.0f);
    const auto s = static_cast<size_t>(q);
    target_ar_x[s] = ar.x;
    target_ar_y[s] = ar.y;
    target_ar_z[s] = ar.z;
    if (!resetSlots) continue;
    markers[s].name.clear();
    // markerTapped() compares this with the index from the list, so placeDetail must return a
    // detail carrying the index it was asked for; otherwise the right marker would count as wrong.
    markers[s].target_index = detail->index;
    questionNames[s] = p < neighbourList.name.size() ? neighbourList.name[p] : detail->name;
  }
}

// Opens question `gamePositionRun`, or does nothing when the questions are used up or the place is
// not in the list.
void QuizGame::continueGame() {
  if (gamePositionRun >= gameQuestionNumber || gamePositionRun >= static_cast<int>(gameIndexArray.size())) return;
  const auto p = static_cast<size_t>(gameIndexArray[static_cast<size_t>(gamePositionRun)]);
  if (p >= neighbourList.index.size() || p >= neighbourList.name.size()) return;
  showCorrectTarget = false;
  for (auto& m : markers) {
    m.name.clear();
    m.visibility = 1;
    m.title = kQuizMarkerTitle;
  }
  // This is the place's own index, not its position in the list, so that it can be compared with
  // the markers' `target_index`.
  gameSelectedIndex = neighbourList.index[p];
  bar.gameLabel = platform::tr("where is") + " :  " + neighbourList.name[p] + " ?";
  gameTime = kQuizAnswerSeconds;
  // A countdown left running would tick alongside the new one and use up the time twice as fast.
  cancelGameTimer();
  gameTimer_ = loop_.scheduleRepeating(kTimerInterval, [this] { decreaseGameTimer(); });
  bar.continueLabel = std::to_string(kQuizAnswerSeconds);
  bar.continueColour = glm::vec4(1.0f);
  bar.continueButtonShown = false;
  bar.continueLabelShown = true;
  bar.gameLabelShown = true;
  disabledTargetGameTouch = false;
  changed();
}

void QuizGame::decreaseGameTimer() {
  gameTime -= 1;
  // The cast avoids an integer division, which would give 0 right after the first tick. As t falls
  // from 1 to 0 the label turns from white to red; at half time it is (1, 0.5, 0.5).
  const float t = static_cast<float>(gameTime) / kQuizAnswerSeconds;
  bar.continueLabel = std::to_string(gameTime);
  bar.continueColour = glm::vec4(1.0f, t, t, 1.0f);
  changed();
  if (gameTime <= 0) {
    // Stopped before the answer is scored, so the time cannot go below zero and the question is
    // not scored twice.
    cancelGameTimer();
    wrongGameAnswer();
  }
}

// With 20 candidates and 7 seconds left, a right answer adds 70 + 100 = 170 and a wrong one takes
// 100. The total may become negative. The countdown stops first, so that it cannot run out during
// the pop-up.
void QuizGame::scoreAnswer(bool correct) {
  cancelGameTimer();
  for (auto& m : markers) m.visibility = 0;
  const int c = gameTotalRun;
  if (correct) {
    const int points = kPointsPerSecond * gameTime + kPointsPerCandidate * c;
    gameScore += points;
    bar.scorePopup = "+" + std::to_string(points);
  } else {
    gameScore -= kPointsPerCandidate * c;
    bar.scorePopup = "-" + std::to_string(kPointsPerCandidate * c);
  }
  // Blocks a second tap on the same question until the pop-up ends.
  disabledTargetGameTouch = true;
  bar.scorePopupShown = true;
  bar.scorePopupStart = loop_.now();
  if (animationTimer_) loop_.cancel(animationTimer_);
  animationTimer_ = loop_.schedule(kAnswerAnimation, [this, correct] {
    animationTimer_ = 0;
    answerAnimationDone(correct);
  });
  changed();
}

void QuizGame::answerAnimationDone(bool correct) {
  bar.scorePopupShown = false;
  disabledTargetGameTouch = false;
  // Counted up before the label is built, so it shows the number of questions answered.
  gamePositionRun += 1;
  bar.continueLabelShown = false;
  bar.continueButtonShown = true;
  bar.gameLabel = platform::format("%d/%d %s : %d", gamePositionRun, gameQuestionNumber,
                                   platform::tr("game score").c_str(), gameScore);
  if (gamePositionRun == gameQuestionNumber) {
    // Has to follow the label above, because without a connection sendScore() replaces it with the
    // final offline result.
    sendScore();
    bar.continueButtonShown = false;
    bar.continueLabelShown = false;
    bar.retryButtonShown = true;
  }
  // After a wrong answer the right place is revealed; after a right one the markers stay hidden
  // until the next question.
  if (!correct) {
    for (auto& m : markers) m.title.clear();
    detail_index = gameSelectedIndex;
    showCorrectTargetNow();
  }
  changed();
}

// Hides the markers except the one whose target is `detail_index`, which gets its name. The flag
// makes markerText() show names and markerTapped() refuse taps until continueGame() or retryGame()
// clears it.
void QuizGame::showCorrectTargetNow() {
  showCorrectTarget = true;
  for (auto& m : markers) {
    m.visibility = 0;
    if (m.target_index != detail_index) continue;
    auto detail = placeDetail ? placeDetail(detail_index) : std::nullopt;
    if (detail) {
      m.name = detail->name;
    } else {
      // Without the detail the name comes from the list the game was built from.
      for (size_t i = 0; i < neighbourList.index.size() && i < neighbourList.name.size(); ++i)
        if (neighbourList.index[i] == detail_index) m.name = neighbourList.name[i];
    }
    m.visibility = 1;
  }
  changed();
}

void QuizGame::sendScore() {
  // A missing connection callback counts as offline, so the player still sees the total.
  if (checkNetworkConnection && checkNetworkConnection()) {
    if (addGameScore) addGameScore(gameFeedId, nearestCity, std::to_string(gameScore));
    return;
  }
  bar.gameLabel = platform::format("%s: %d (offline)", platform::tr("game score total").c_str(), gameScore);
}

// Reads a reply made of a two-character status and a rest. "OK12" shows ranking position 12,
// "OK-1" says the score is below the ranking, and any other status shows the rest as a server
// error. An empty reply changes nothing.
void QuizGame::gameScoreAddSuccess(const std::string& body) {
  if (body.empty()) return;
  auto [status, rest] = splitStatus(body);
  if (status != "OK") {
    alert(platform::tr("server error"), rest);
    return;
  }
  if (rest == "-1")
    bar.gameLabel = platform::format("%s: %d,  %s", platform::tr("game score total").c_str(), gameScore,
                                     platform::tr("game below ranking").c_str());
  else
    bar.gameLabel = platform::format("%s: %d,  %s: %s", platform::tr("game score total").c_str(), gameScore,
                                     platform::tr("game ranking position").c_str(), rest.c_str());
  changed();
}

void QuizGame::gameScoreAddError() { alert(platform::tr("connection status"), platform::tr("no server connection")); }

void QuizGame::retryGame() {
  showCorrectTarget = false;
  cancelGameTimer();
  if (!buildGame()) return;  // the alert was shown; the bar stays as after the last question
  bar.gameLabel = platform::tr("game info");
  bar.stopButtonShown = true;
  bar.retryButtonShown = false;
  bar.continueButtonShown = true;
  bar.continueLabelShown = false;
  bar.gameLabelShown = true;
  bar.moreInfoButtonShown = false;
  bar.visible = true;
  for (auto& m : markers) m.title = kQuizMarkerTitle;
  // Called directly, because buildGame() sets no timer while `gameMode` is on. It opens the first
  // question at once, without the continue button.
  buildGameTargetsAndStart();
}

// With `layout` false only the revealed target is put away and the game goes on. With true the
// quiz is taken down, timers first, so that no pending callback can bring back the bar or a
// question.
void QuizGame::resetAfterGameMode(bool layout) {
  showCorrectTarget = false;
  if (!layout) return;
  cancelTimers();
  bar = QuizBar{};
  markers = {};
  gameMode = false;
  disabledTargetGameTouch = false;
  // Called after the state is cleared, so the handler already finds the quiz ended.
  if (quizLeft) quizLeft();
  changed();
}

// Returns true only when the tap was taken as an answer. Taps outside an open question, on a
// hidden marker or on an invalid slot have no effect.
bool QuizGame::markerTapped(int slot) {
  if (slot < 0 || slot >= kQuizQuestions) return false;
  if (!gameMode || disabledTargetGameTouch || showCorrectTarget || !questionOpen()) return false;
  const QuizMarker& marker = markers[static_cast<size_t>(slot)];
  if (marker.visibility == 0) return false;
  scoreAnswer(marker.target_index == gameSelectedIndex);
  return true;
}

bool QuizGame::continueButtonPressed() {
  if (!bar.continueButtonShown) return false;
  // The block also holds before the first question, when `gamePositionRun` is 0; that case is left
  // to the start timer check.
  if (disabledTargetGameTouch && gamePositionRun != 0) return false;
  // Before the first question the markers are still being computed; the question opens then.
  if (startTimer_) return false;
  continueGame();
  return true;
}

bool QuizGame::retryButtonPressed() {
  if (!bar.retryButtonShown || disabledTargetGameTouch) return false;
  retryGame();
  return true;
}

bool QuizGame::stopButtonPressed() {
  if (!bar.stopButtonShown) return false;
  // Stopping is refused during a pop-up from the second question on. While `gamePositionRun` is 0
  // it works, even when the first question has not opened yet.
  if (disabledTargetGameTouch && gamePositionRun != 0) return false;
  stopGame();
  return true;
}

std::string QuizGame::markerText(int slot) const {
  if (slot < 0 || slot >= kQuizQuestions) return {};
  // Once the answer is revealed, only the right slot has a name, since continueGame() emptied
  // them; the others give an empty text.
  return showCorrectTarget ? markers[static_cast<size_t>(slot)].name : platform::tr("here");
}

}  // namespace flight
