#include "app/window/SdlGyroMotion.h"

#include <SDL2/SDL.h>

#include "platform/GyroAttitude.h"
#include "platform/Log.h"

namespace app {

namespace {

class SdlGyroMotionSensor : public platform::MotionSensor {
 public:
  SdlGyroMotionSensor(SDL_GameController* controller, platform::RunLoop& loop) : controller_(controller), loop_(loop) {}
  ~SdlGyroMotionSensor() override {
    stop();
    SDL_GameControllerClose(controller_);
  }
  bool available() const override { return SDL_GameControllerGetAttached(controller_) == SDL_TRUE; }
  void setUpdateInterval(double seconds) override { interval_ = seconds; }
  void start(Handler handler) override {
    stop();
    SDL_GameControllerSetSensorEnabled(controller_, SDL_SENSOR_GYRO, SDL_TRUE);
    // The accelerometer, when there is one, holds the tilt against the gyroscope's drift.
    accelerometer_ = SDL_GameControllerHasSensor(controller_, SDL_SENSOR_ACCEL) &&
                     SDL_GameControllerSetSensorEnabled(controller_, SDL_SENSOR_ACCEL, SDL_TRUE) == 0;
    gyro_.reset();
    timer_ = loop_.scheduleRepeating(interval_, [this, handler] {
      float rates[3] = {0, 0, 0};
      if (SDL_GameControllerGetSensorData(controller_, SDL_SENSOR_GYRO, rates, 3) != 0) return;
      gyro_.integrate(rates[0], rates[1], rates[2], interval_);
      float gravity[3] = {0, 0, 0};
      if (accelerometer_ && SDL_GameControllerGetSensorData(controller_, SDL_SENSOR_ACCEL, gravity, 3) == 0)
        gyro_.correctWithGravity(gravity[0], gravity[1], gravity[2], interval_);
      if (handler) handler(gyro_.attitude());
    });
  }
  void stop() override {
    if (timer_) loop_.cancel(timer_);
    timer_ = 0;
    SDL_GameControllerSetSensorEnabled(controller_, SDL_SENSOR_GYRO, SDL_FALSE);
    if (accelerometer_) SDL_GameControllerSetSensorEnabled(controller_, SDL_SENSOR_ACCEL, SDL_FALSE);
    accelerometer_ = false;
  }

 private:
  SDL_GameController* controller_;
  platform::RunLoop& loop_;
  platform::GyroAttitude gyro_;
  double interval_ = 1.0 / 60;
  bool accelerometer_ = false;
  platform::RunLoop::TimerId timer_ = 0;
};

}  // namespace

std::unique_ptr<platform::MotionSensor> makeSdlGyroMotionSensor(platform::RunLoop& loop) {
  if (SDL_WasInit(SDL_INIT_GAMECONTROLLER | SDL_INIT_SENSOR) != (SDL_INIT_GAMECONTROLLER | SDL_INIT_SENSOR) &&
      SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_SENSOR) != 0)
    return nullptr;
  for (int i = 0; i < SDL_NumJoysticks(); ++i) {
    if (!SDL_IsGameController(i)) continue;
    SDL_GameController* controller = SDL_GameControllerOpen(i);
    if (!controller) continue;
    if (SDL_GameControllerHasSensor(controller, SDL_SENSOR_GYRO)) {
      platform::log("motion sensor: gyroscope of %s", SDL_GameControllerName(controller));
      return std::make_unique<SdlGyroMotionSensor>(controller, loop);
    }
    SDL_GameControllerClose(controller);
  }
  return nullptr;
}

}  // namespace app
