#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/RunLoop.h"

namespace platform {

// A position fix: degrees, metres above sea level, horizontal accuracy in metres.
struct LocationFix {
  double latitude = 0, longitude = 0, altitude = 0, horizontalAccuracy = -1;
};

// A compass reading: degrees clockwise from true north; an accuracy ≤ 0 marks an invalid heading.
struct Heading {
  double trueHeading = 0;
  double headingAccuracy = -1;
  bool valid() const { return headingAccuracy > 0; }
};

// Device attitude: roll, pitch, yaw in radians and the quaternion (x, y, z, w).
struct Attitude {
  double roll = 0, pitch = 0, yaw = 0;
  double quaternion[4] = {0, 0, 0, 1};
};

// Location and heading updates; callbacks arrive on the main run loop.
class LocationService {
 public:
  using FixHandler = std::function<void(const LocationFix& fix, const std::optional<LocationFix>& previous)>;
  using HeadingHandler = std::function<void(const Heading&)>;
  virtual ~LocationService() = default;
  // Whether location services can run at all (a service answers, the user did not deny it).
  virtual bool available() const = 0;
  virtual void start(FixHandler onFix, HeadingHandler onHeading) = 0;
  virtual void stop() = 0;
  virtual const char* name() const = 0;
};

// Device attitude at a settable interval; the handler runs on the main run loop.
class MotionSensor {
 public:
  using Handler = std::function<void(const Attitude&)>;
  virtual ~MotionSensor() = default;
  virtual bool available() const = 0;
  virtual void setUpdateInterval(double seconds) = 0;
  virtual void start(Handler handler) = 0;
  virtual void stop() = 0;
};

// Recorded sensor values played back on the run loop at their recorded times (seconds from start).
// File format, one record per line ('#' starts a comment):
//   fix      T  LATITUDE LONGITUDE ALTITUDE ACCURACY
//   heading  T  TRUE_HEADING ACCURACY
//   attitude T  ROLL PITCH YAW [QX QY QZ QW]
struct SensorRecording {
  struct Timed {
    double time;
    enum class Kind { Fix, Heading, Attitude } kind;
    LocationFix fix;
    Heading heading;
    Attitude attitude;
  };
  std::vector<Timed> records;

  // Nothing (and the line number in `errorLine`) when a line is not a record.
  static std::optional<SensorRecording> parse(const std::string& text, int* errorLine = nullptr);
  static std::optional<SensorRecording> load(const std::string& path, int* errorLine = nullptr);
};

class ReplayLocationService : public LocationService {
 public:
  ReplayLocationService(std::shared_ptr<const SensorRecording> recording, RunLoop& loop = RunLoop::main());
  ~ReplayLocationService() override;
  bool available() const override { return true; }
  void start(FixHandler onFix, HeadingHandler onHeading) override;
  void stop() override;
  const char* name() const override { return "replay"; }

 private:
  std::shared_ptr<const SensorRecording> recording_;
  RunLoop& loop_;
  std::vector<RunLoop::TimerId> timers_;
  std::optional<LocationFix> previous_;
};

// Plays the recorded attitudes: at every interval the latest attitude recorded up to that time.
class ReplayMotionSensor : public MotionSensor {
 public:
  ReplayMotionSensor(std::shared_ptr<const SensorRecording> recording, RunLoop& loop = RunLoop::main());
  ~ReplayMotionSensor() override;
  bool available() const override { return true; }
  void setUpdateInterval(double seconds) override { interval_ = seconds; }
  void start(Handler handler) override;
  void stop() override;

 private:
  std::shared_ptr<const SensorRecording> recording_;
  RunLoop& loop_;
  double interval_ = 1.0 / 60;
  double started_ = 0;
  RunLoop::TimerId timer_ = 0;
};

// No sensor at all: nothing is available and nothing is ever delivered; the program then works
// in touch mode.
class NoLocationService : public LocationService {
 public:
  bool available() const override { return false; }
  void start(FixHandler, HeadingHandler) override {}
  void stop() override {}
  const char* name() const override { return "none"; }
};
class NoMotionSensor : public MotionSensor {
 public:
  bool available() const override { return false; }
  void setUpdateInterval(double) override {}
  void start(Handler) override {}
  void stop() override {}
};

// The desktop location service (GeoClue2 over D-Bus); nothing when it does not answer.
std::unique_ptr<LocationService> makeGeoClueLocationService(RunLoop& loop = RunLoop::main());

// The sensors of this run: a replay when a recording is named ($PANORAMA_SENSOR_REPLAY or the
// argument), else GeoClue2 when it answers, else none.
struct Sensors {
  std::unique_ptr<LocationService> location;
  std::unique_ptr<MotionSensor> motion;
  static Sensors create(const std::string& replayFile = {});
};

}  // namespace platform
