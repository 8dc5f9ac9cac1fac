#pragma once
// A game controller's gyroscope (through SDL's controller sensors) as the panorama's motion
// sensor: its rates integrated into an attitude at the update interval, pulled toward gravity when
// the controller also has an accelerometer.
#include <memory>

#include "platform/Sensors.h"

namespace app {

// The first connected controller that has a gyroscope, or nothing.
std::unique_ptr<platform::MotionSensor> makeSdlGyroMotionSensor(platform::RunLoop& loop = platform::RunLoop::main());

}  // namespace app
