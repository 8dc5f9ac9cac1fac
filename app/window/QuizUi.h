#pragma once
// The "where is" quiz in the window: the bottom bar (question or score line, countdown, continue,
// retry and stop), the score pop-up, the alerts, and the five markers drawn as labels at their
// projected positions and answered with a mouse click. Until a miniature is placed on a table,
// the markers stand at their places in the panorama itself (an identity miniature), projected
// with the label overlay's camera.
#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "app/QuizLink.h"
#include "flight/QuizGame.h"

struct ImFont;

namespace app {

class PanoramaSession;

class QuizWindow {
 public:
  explicit QuizWindow(PanoramaSession& session);
  ~QuizWindow();
  QuizWindow(const QuizWindow&) = delete;
  QuizWindow& operator=(const QuizWindow&) = delete;

  // The quiz layout is shown (the panorama's own labels are not).
  bool active() const { return game_ && game_->gameMode; }
  // The quiz button: a new quiz on the places of the current kind.
  void start();
  // Draws the quiz and handles clicks on it; `labelFont` may be null.
  void draw(ImFont* labelFont);
  // A mouse click at view point (x, y): answers with the marker drawn there, if any. Returns
  // whether it was an answer.
  bool click(float x, float y);
  // The OK of the alert shown (the return key); false without one.
  bool confirmAlert();
  // The quiz's state for the window's state line: active, the alert shown, question, score,
  // seconds left, bar text, and each marker's screen position when it was last drawn in the view.
  std::string stateJson() const;

 private:
  void drawMarkers(ImFont* labelFont);
  void drawBar();
  void drawAlert();

  struct Alert {
    std::string title, message;
    std::function<void()> onOk;
  };
  PanoramaSession& session_;
  flight::FixedMiniature miniature_;
  std::unique_ptr<flight::QuizGame> game_;
  std::unique_ptr<QuizScoreLink> link_;
  std::deque<Alert> alerts_;
  struct MarkerOnScreen {
    bool shown = false;
    float x = 0, y = 0;
  };
  std::array<MarkerOnScreen, flight::kQuizQuestions> onScreen_{};
};

}  // namespace app
