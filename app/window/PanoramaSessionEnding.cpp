// How a panorama of the window ends: the controller's calls to its owner (back, memory, restart,
// performance test) kept as the session's ending, and the 360° menu's reload.
#include "app/window/PanoramaSession.h"

namespace app {

void PanoramaSession::bindEnding() {
  ending_.reset();
  controller_->setDelegate(&endingDelegate_);
  // A script's pressure is read five times a second, so that it reaches a short loading.
  if (memorySource_) controller_->setMemoryPressureSource(memorySource_, 0.2);
}

void PanoramaSession::restartAt(float latitude, float longitude) {
  if (!controller_ || controller_->ended()) return;
  controller_->removeAll();
  ending_ = Ending{Ending::Kind::Restart, latitude, longitude};
}

}  // namespace app
