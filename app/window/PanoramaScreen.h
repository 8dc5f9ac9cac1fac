#pragma once
// The window's panorama screen: the panorama of a position with the screens over it (the detail
// view, search and the map, the quiz, AR), from its loading screen to its end. Its input router
// gives each event to the screen over the panorama that takes it, else to the view control.
#include <SDL2/SDL.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/shell/IdleFrames.h"
#include "app/window/DetailViewUi.h"
#include "app/window/PanoramaFinder.h"
#include "app/window/PanoramaSession.h"
#include "app/window/WindowShell.h"
#ifdef PANORAMA_WITH_QUIZ
#include "app/window/QuizUi.h"
#endif

namespace app {

class PanoramaScreen : public ShellScreen {
 public:
  PanoramaScreen(ShellContext& context, const PanoramaRequest& request);
  ~PanoramaScreen() override;

  void route(const SDL_Event& event) override;
  bool ended() const override { return closed_; }
  ShellTransition tick(double now) override;
  void drawOverlay(double now) override;
  std::optional<nlohmann::ordered_json> state() const override;
  void present(bool frameWanted) override;
  ShellTransition afterFrame() override;
  void resized(int width, int height) override;

 private:
  void handleKey(SDL_Keycode key);
  // The view control, its sensors and the detail view once the panorama is ready.
  void prepare();
  platform::Sensors sensors() const;
  void drawViewScreens(double now);
  bool quizRunning() const;
  // Without a script: whether the view draws its next frame (asked by the view's run loop).
  bool frameWanted();
  // The screens over the panorama go before it ends.
  void closeScreens();
  // The panorama ends: its screens first, then every GL object of its renderer.
  void close();
  // "back": the panorama ends and the menu takes over.
  void backToMenu();
  // The panorama ended by itself: a restart opens the next one, a lack of memory or a finished
  // performance test hands over to the menu with its message.
  void panoramaEnded();

  ShellContext& c_;
  std::unique_ptr<PanoramaSession> session_;
  std::unique_ptr<PanoramaFinder> finder_;    // search and the map over the panorama
  std::unique_ptr<DetailViewUi> detailView_;  // once the panorama is prepared
#ifdef PANORAMA_WITH_QUIZ
  std::unique_ptr<QuizWindow> quiz_;
#endif
  double started_ = 0;
  bool prepared_ = false, closed_ = false;
  std::optional<std::pair<float, float>> reloadAt_;  // the 360° menu's reload, done after the frame
  std::string modeText_;                             // the key-hint bar's mode text
  IdleFrames idle_;
  std::string fingerprint_;  // the state line at the last frame asked for
  int blinkPhase_ = -1;      // "click to start" bright (2) or dim (0) at the last frame; -1: none
};

}  // namespace app
