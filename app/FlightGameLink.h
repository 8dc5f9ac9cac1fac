#pragma once
// The flight game's ties to its panorama outside a race, shared by the window and the headless run.
#include "app/QuizLink.h"
#include "engine/EngineViewController.h"
#include "engine/PanoramaContent.h"
#include "flight/FlightSession.h"

namespace app {

// Outside a race the plane sets off along the panorama's opening view direction (heading and view
// angle as its start yaw and roll), and the quiz's orbs mark the panorama's places of the current
// kind. Call it before the session starts.
inline void connectGameToPanorama(flight::FlightSession& flying, engine::EngineViewController& controller) {
  if (flying.game.planeGame == flight::kGameTrack) return;
  flying.plane.startYaw = controller.startViewYaw;
  flying.plane.startRoll = controller.startViewRoll;
  auto* content = controller.content();
  if (flying.game.planeGame != flight::kGameQuiz || !content || !content->places()) return;
  places::NeighborSelection* places = content->places();
  flying.game.refreshNeighbours = [places] { return orbQuizNeighbours(*places); };
}

}  // namespace app
