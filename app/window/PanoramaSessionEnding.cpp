// How a panorama of the window ends: the controller's calls to its owner (back, memory, restart,
// performance test) kept as the session's ending, and the 360° menu's reload.
#include "app/window/PanoramaSession.h"

namespace app {

void PanoramaSession::bindEnding() {
  ending_.reset();
  controller_->setDelegate(&endingDelegate_);
  if (memorySource_) controller_->setMemoryPressureSource(memorySource_);
}

void PanoramaSession::restartAt(float latitude, float longitude) {
  if (!controller_ || controller_->ended()) return;
  controller_->removeAll();
  ending_ = Ending{Ending::Kind::Restart, latitude, longitude};
}

}  // namespace app
