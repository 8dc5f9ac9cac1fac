#include "app/window/FlightScreen.h"

#include <cstdio>

#include "flight/MeshLoader.h"
#include "flight/PlaneTrack.h"

namespace app {

std::unique_ptr<FlightScreen> FlightScreen::open(ShellContext& context, const PanoramaRequest& request) {
  const bool race = *request.planeGame == flight::kGameTrack;
  auto track = race && request.planeTrack ? flight::trackWithID(*request.planeTrack) : std::nullopt;
  FlightWindowSetup setup;
  std::string error;
  if ((race && !track) || !flight::MeshLoader::loadObjMesh(setup.mesh, error)) {
    std::fprintf(stderr, "error: the flight game cannot start: %s\n", error.c_str());
    context.manager.planeGameMode = false;
    context.menu.panoramaEnded();
    context.menu.showAlert(MenuAlert{"file error", "file error detail", "", ""});
    return nullptr;
  }
  if (track) setup.track = *track;
  setup.planeGame = *request.planeGame;
  setup.latitude = request.latitude;
  setup.longitude = request.longitude;
  setup.date = request.date;
  return std::make_unique<FlightScreen>(context, std::move(setup));
}

FlightScreen::FlightScreen(ShellContext& context, FlightWindowSetup setup) : c_(context) {
  session_ = std::make_unique<PanoramaSession>(c_.window.surface(), c_.width, c_.height);
  run_ = std::make_unique<FlightGameRun>(*session_, std::move(setup), c_.width, c_.height);
}

FlightScreen::~FlightScreen() {
  if (run_) run_->end();
  if (session_) session_->close();  // removeAll: every GL object of the renderer deleted
}

void FlightScreen::leave() {
  run_->end();
  session_->close();
  run_.reset();
  session_.reset();
  c_.manager.planeGameMode = false;
  c_.menu.panoramaEnded();
}

ShellTransition FlightScreen::tick(double now) {
  if (run_->ended()) return {ShellTransition::To::kSkip};
  run_->tick(now, c_.runner != nullptr);
  return {};
}

std::optional<nlohmann::ordered_json> FlightScreen::state() const {
  nlohmann::ordered_json j;
  j["screen"] = "flight game";
  j["game"] = run_->flying() ? run_->state() : nlohmann::ordered_json(nullptr);
  return j;
}

void FlightScreen::present(bool frameWanted) { run_->present(*c_.window.surface(), c_.runner != nullptr, frameWanted); }

ShellTransition FlightScreen::afterFrame() {
  if (!run_->leaveRequested() && !session_->ended()) return {};
  leave();
  return {ShellTransition::To::kMenu};
}

}  // namespace app
