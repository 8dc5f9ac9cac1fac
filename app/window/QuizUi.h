#pragma once
// The "where is" quiz in the window: the bottom bar (question or score line, countdown, continue,
// retry and stop), the score pop-up, the alerts, and the five markers drawn as labels at their
// projected positions and answered with a mouse click. With a camera the quiz is played on the
// AR table: the markers stand on the miniature and follow its zoom. Without one they stand at
// their places in the panorama itself (an identity miniature), projected with the label
// overlay's camera.
#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "app/QuizLink.h"
#include "app/window/WindowAr.h"
#include "flight/QuizGame.h"

struct ImFont;

namespace app {

class PanoramaSession;

// The miniature of the window's AR table; identity while no table is placed.
class WindowArMiniature : public flight::MiniatureTransform {
 public:
  explicit WindowArMiniature(const WindowAr* ar) : ar_(ar) {}
  glm::mat4 arModel() const override { return ar_ ? ar_->miniatureModel() : glm::mat4(1.0f); }

 private:
  const WindowAr* ar_;
};

class QuizWindow {
 public:
  // `ar` (may be null): the window's AR mode, whose table the quiz is played on when it can be.
  explicit QuizWindow(PanoramaSession& session, WindowAr* ar = nullptr);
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
  // seconds left, bar text, whether it is played on the AR table, and each marker's screen
  // position when it was last drawn in the view.
  nlohmann::ordered_json state() const;

 private:
  void drawMarkers(ImFont* labelFont);
  void drawBar();
  void drawAlert();
  // On the table: the quiz ends when the table is left, and its markers follow the miniature.
  void followTable();

  struct Alert {
    std::string title, message;
    std::function<void()> onOk;
  };
  PanoramaSession& session_;
  WindowAr* ar_;
  WindowArMiniature miniature_;
  bool onTable_ = false;
  glm::mat4 tableModel_{1.0f};  // the miniature's placement the markers were last computed for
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
