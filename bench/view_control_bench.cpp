// The view control's own share of a motion update (targets, filter, renderer angles; the label
// layout hook empty), and the desktop input turned into gestures.
#include <benchmark/benchmark.h>

#include "scene/SceneModel.h"
#include "view/DesktopInput.h"
#include "view/ViewControl.h"

namespace {

void BM_MotionUpdateSensorMode(benchmark::State& state) {
  scene::SceneModel scene;
  view::ViewControl control;
  control.setScene(&scene);
  control.pauseMode = false;
  platform::Attitude attitude;
  attitude.roll = 1.6;
  attitude.pitch = 0.05;
  double yaw = 0;
  for (auto _ : state) {
    yaw += 0.001;
    attitude.yaw = yaw;
    control.motionUpdate(&attitude);
    benchmark::DoNotOptimize(scene.state().yaw);
  }
}
BENCHMARK(BM_MotionUpdateSensorMode);

void BM_MouseDragThroughGestures(benchmark::State& state) {
  scene::SceneModel scene;
  view::ViewControl control;
  control.setScene(&scene);
  view::ViewControlTarget target(control);
  view::DesktopInput input(target, 1280, 720, 64);
  view::InputEvent down, move, up;
  down.type = view::InputEvent::Type::MouseDown;
  move.type = view::InputEvent::Type::MouseMove;
  up.type = view::InputEvent::Type::MouseUp;
  down.x = up.x = 600;
  down.y = move.y = up.y = 300;
  for (auto _ : state) {
    input.handle(down);
    for (int i = 1; i <= 10; ++i) {
      move.x = 600.0f + i;
      input.handle(move);
    }
    input.handle(up);
    control.motionUpdate(nullptr);
    benchmark::DoNotOptimize(control.moveYaw);
  }
}
BENCHMARK(BM_MouseDragThroughGestures);

}  // namespace
