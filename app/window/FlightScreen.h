#pragma once
// The window's flight game screen: the race of a track over its panorama, or the orb quiz or free
// flight at a start position; its Escape leads back to the menu.
#include <SDL2/SDL.h>

#include <memory>

#include "app/window/FlightWindow.h"
#include "app/window/PanoramaSession.h"
#include "app/window/WindowShell.h"

namespace app {

class FlightScreen : public ShellScreen {
 public:
  // The game of the menu's request; nothing when it cannot start (the menu then says why).
  static std::unique_ptr<FlightScreen> open(ShellContext& context, const PanoramaRequest& request);
  FlightScreen(ShellContext& context, FlightWindowSetup setup);
  ~FlightScreen() override;

  void route(const SDL_Event& event) override { run_->handleEvent(event); }
  bool ended() const override { return !run_; }
  ShellTransition tick(double now) override;
  void drawOverlay(double now) override { run_->draw(now); }
  std::optional<nlohmann::ordered_json> state() const override;
  void present(bool frameWanted) override;
  ShellTransition afterFrame() override;

 private:
  void leave();

  ShellContext& c_;
  std::unique_ptr<PanoramaSession> session_;
  std::unique_ptr<FlightGameRun> run_;
};

}  // namespace app
