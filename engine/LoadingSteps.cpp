#include "engine/LoadingSteps.h"

namespace engine {

void LoadingSteps::start() {
  if (scheduled_ || steps_.empty()) return;
  scheduled_ = loop_.schedule(0, [this] { runNext(); });
}

void LoadingSteps::cancel() {
  steps_.clear();
  if (scheduled_) loop_.cancel(scheduled_);
  scheduled_ = 0;
}

void LoadingSteps::runNext() {
  scheduled_ = 0;
  if (steps_.empty()) return;
  Step step = std::move(steps_.front());
  steps_.pop_front();
  inStep_ = true;
  const auto alive = alive_;
  step();
  if (!*alive) return;
  inStep_ = false;
  if (!steps_.empty()) scheduled_ = loop_.schedule(0, [this] { runNext(); });
}

}  // namespace engine
