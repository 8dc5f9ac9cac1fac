#pragma once
// The loading stages of a panorama as steps on the main run loop: each step runs in a turn of
// the loop of its own, so the window draws its loading screen and takes input between two
// steps, and no step re-enters the loop. Cancelling drops the steps not yet run.
#include <deque>
#include <functional>
#include <memory>

#include "platform/RunLoop.h"

namespace engine {

class LoadingSteps {
 public:
  using Step = std::function<void()>;

  explicit LoadingSteps(platform::RunLoop& loop = platform::RunLoop::main()) : loop_(loop) {}
  ~LoadingSteps() {
    cancel();
    *alive_ = false;
  }
  LoadingSteps(const LoadingSteps&) = delete;
  LoadingSteps& operator=(const LoadingSteps&) = delete;

  // Appends a step; a running step may append the steps that follow from its result.
  void add(Step step) { steps_.push_back(std::move(step)); }
  // Runs the steps one a turn from the next turn of the loop on, until none is left.
  void start();
  // Drops the steps not yet run (the one running, if any, ends normally).
  void cancel();
  bool running() const { return scheduled_ != 0 || inStep_; }

 private:
  void runNext();

  platform::RunLoop& loop_;
  std::deque<Step> steps_;
  platform::RunLoop::TimerId scheduled_ = 0;
  bool inStep_ = false;
  // False once destroyed: a step may end the panorama that owns these steps.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace engine
