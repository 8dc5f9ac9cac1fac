#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <optional>
#include <string>
#include <vector>

#include "flight/FlightGame.h"
#include "platform/RunLoop.h"

namespace flight {

inline constexpr int kQuizQuestions = 5;       // questions and markers of a game
inline constexpr int kQuizAnswerSeconds = 15;  // time for one answer
inline constexpr const char* kQuizMarkerTitle = "\u29BF";

// What the quiz needs to know of a place (the place detail of a catalogue index).
struct QuizPlaceDetail {
  std::string name;
  float latitude = 0, longitude = 0;
  float altitude = 0;  // terrain height at the place, metres
  int index = -1;      // catalogue index
};

// Placement of the miniature landscape in the AR world. The AR table mode supplies the real one;
// a fixed matrix serves tests and headless runs.
class MiniatureTransform {
 public:
  virtual ~MiniatureTransform() = default;
  // From the renderer's world frame (metres from the opening position: x east, y up, z south)
  // to the AR world.
  virtual glm::mat4 arModel() const = 0;
};

class FixedMiniature : public MiniatureTransform {
 public:
  explicit FixedMiniature(const glm::mat4& model) : model_(model) {}
  glm::mat4 arModel() const override { return model_; }

 private:
  glm::mat4 model_;
};

// A marker on the miniature: slot i always shows the place of question i.
struct QuizMarker {
  std::string name;  // empty, or the place's name while the right answer is revealed
  float visibility = 0;
  int target_index = -1;  // catalogue index of the place
  std::string title;      // the marker button's title ("⦿" or empty)
};

// The quiz's bottom bar and score pop-up, as texts and what is shown.
struct QuizBar {
  bool visible = false;
  std::string gameLabel;      // question and score line
  std::string continueLabel;  // countdown
  glm::vec4 continueColour{1.0f};
  bool gameLabelShown = false, continueLabelShown = false;
  bool continueButtonShown = false, retryButtonShown = false, stopButtonShown = false;
  bool moreInfoButtonShown = true;
  std::string scorePopup;  // "+150", "-60"
  bool scorePopupShown = false;
  double scorePopupStart = 0;  // run loop time the pop-up's 2 s growth began
};

// The "where is" quiz on the miniature landscape: five places near the observer are marked,
// five questions ask for one of them each, a tap within 15 s scores by the time left and the
// number of candidates, a wrong answer or a timeout costs points and reveals the right marker;
// the final score goes to the web service. UI-free: the window draws `bar` and `markers`, the
// countdown and the delayed steps are timers of the given run loop (the main one, or a manual
// clock headless).
class QuizGame {
 public:
  QuizGame(platform::RunLoop& loop, const MiniatureTransform& miniature);
  ~QuizGame();
  QuizGame(const QuizGame&) = delete;
  QuizGame& operator=(const QuizGame&) = delete;

  // ---- hooks --------------------------------------------------------------------------------
  // The distance-sorted neighbour list of the place kind; with `rebuild` it is built again first
  // (sorted, with visibility).
  std::function<QuizNeighbours(bool rebuild)> neighbours;
  // The detail of a catalogue index; none when it cannot be read.
  std::function<std::optional<QuizPlaceDetail>(int index)> placeDetail;
  // A place in the renderer's world frame: (east, altitude − opening altitude, −north).
  std::function<glm::vec3(const QuizPlaceDetail&)> worldPoint;
  // A uniform random 32-bit number (a random device by default).
  std::function<uint32_t()> random32;
  // An alert with one "OK" button; `onOk` (may be empty) runs when it is dismissed.
  std::function<void(const std::string& title, const std::string& message, std::function<void()> onOk)> showAlert;
  // Starts AR plane mode; its placement of the miniature calls objectPlaced(). Without it the
  // miniature counts as placed at once.
  std::function<void()> startArPlanMode;
  // Whether the "game" introduction is still to be shown; answering true also marks it shown.
  std::function<bool()> takeFirstGameIntroduction;
  // Score upload: the reachability test, then the request (feed id, location, score text).
  std::function<bool()> checkNetworkConnection;
  std::function<void(const std::string& feedId, const std::string& location, const std::string& score)> addGameScore;
  // The quiz left: the normal label slots and layout come back.
  std::function<void()> quizLeft;
  // Something visible changed.
  std::function<void()> redraw;

  std::string nearestCity;  // the location sent with the score

  // ---- operations ---------------------------------------------------------------------------
  void gameButtonPressed();
  // Chooses the five places; false (after the "game not possible" alert) with too few candidates.
  bool buildGame();
  // The miniature has been placed: the quiz layout, then the first question after 0.1 s.
  void objectPlaced();
  void buildGameTargetsAndStart();
  void adaptZoomForTargets();
  // The miniature moved or was zoomed: the markers follow it; what they show stays (a marker
  // hidden after an answer stays hidden, a revealed one stays named).
  void followMiniature();
  void continueGame();
  void decreaseGameTimer();
  void correctGameAnswer() { scoreAnswer(true); }
  void wrongGameAnswer() { scoreAnswer(false); }
  void showCorrectTargetNow();
  void sendScore();
  void retryGame();
  void stopGame() { resetAfterGameMode(true); }
  void resetAfterGameMode(bool layout);

  // A tap on marker `slot` (0 … 4); counts only while a question is open. Returns whether it
  // was taken as an answer.
  bool markerTapped(int slot);
  // The bar's buttons, with their rules; each returns whether it acted.
  bool continueButtonPressed();
  bool retryButtonPressed();
  bool stopButtonPressed();

  // The service's answer to the score request.
  void gameScoreAddSuccess(const std::string& body);
  void gameScoreAddError();

  // The text a marker shows: the place's name while it is revealed, else the text of "here".
  std::string markerText(int slot) const;
  // A question is open (countdown running, markers answerable).
  bool questionOpen() const { return gameTimer_ != 0; }

  // ---- state --------------------------------------------------------------------------------
  bool gameMode = false;
  int gameQuestionNumber = kQuizQuestions;
  int gameTotalRun = 0;
  std::vector<int> gameIndexArray;
  int gamePositionRun = 0;
  int gameSelectedIndex = -1;
  int gameScore = 0;
  int gameTime = 0;
  std::string gameFeedId;
  bool showCorrectTarget = false;
  bool disabledTargetGameTouch = false;
  std::array<float, kQuizQuestions> target_ar_x{}, target_ar_y{}, target_ar_z{};
  std::array<QuizMarker, kQuizQuestions> markers;
  std::vector<bool> neighbor_gamePossibleArray;
  QuizNeighbours neighbourList;  // the list the game was built from (rebuilt when it starts)
  int detail_index = -1;
  QuizBar bar;
  // Names of the places asked, in question order (filled when the markers are computed).
  std::array<std::string, kQuizQuestions> questionNames;

 private:
  void scoreAnswer(bool correct);
  // The five markers' AR positions from the miniature; with `resetSlots` also their places and names.
  void placeMarkers(bool resetSlots);
  void answerAnimationDone(bool correct);
  bool choosePositions();
  void cancelGameTimer();
  void cancelTimers();
  void changed() {
    if (redraw) redraw();
  }
  void alert(const std::string& title, const std::string& message, std::function<void()> onOk = {});

  platform::RunLoop& loop_;
  const MiniatureTransform& miniature_;
  platform::RunLoop::TimerId gameTimer_ = 0, animationTimer_ = 0, startTimer_ = 0;
};

}  // namespace flight
