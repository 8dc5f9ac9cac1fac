#include "platform/Sensors.h"

#include <cstdlib>
#include <sstream>

#include "platform/Log.h"
#include "platform/Paths.h"

namespace platform {

std::optional<SensorRecording> SensorRecording::parse(const std::string& text, int* errorLine) {
  SensorRecording recording;
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream fields(line);
    std::string kind;
    if (!(fields >> kind)) continue;
    Timed record{};
    bool ok = static_cast<bool>(fields >> record.time) && record.time >= 0;
    if (kind == "fix") {
      record.kind = Timed::Kind::Fix;
      auto& f = record.fix;
      ok = ok && (fields >> f.latitude >> f.longitude >> f.altitude >> f.horizontalAccuracy);
    } else if (kind == "heading") {
      record.kind = Timed::Kind::Heading;
      ok = ok && (fields >> record.heading.trueHeading >> record.heading.headingAccuracy);
    } else if (kind == "attitude") {
      record.kind = Timed::Kind::Attitude;
      auto& a = record.attitude;
      ok = ok && (fields >> a.roll >> a.pitch >> a.yaw);
      double q[4];
      if (ok && (fields >> q[0] >> q[1] >> q[2] >> q[3]))
        for (int i = 0; i < 4; ++i) a.quaternion[i] = q[i];
    } else {
      ok = false;
    }
    std::string rest;
    if (!ok || (fields >> rest)) {
      if (errorLine) *errorLine = number;
      return std::nullopt;
    }
    recording.records.push_back(record);
  }
  return recording;
}

std::optional<SensorRecording> SensorRecording::load(const std::string& path, int* errorLine) {
  auto text = readFile(path);
  if (!text) {
    if (errorLine) *errorLine = 0;
    return std::nullopt;
  }
  return parse(*text, errorLine);
}

ReplayLocationService::ReplayLocationService(std::shared_ptr<const SensorRecording> recording, RunLoop& loop)
    : recording_(std::move(recording)), loop_(loop) {}

ReplayLocationService::~ReplayLocationService() { stop(); }

void ReplayLocationService::start(FixHandler onFix, HeadingHandler onHeading) {
  stop();
  previous_.reset();
  for (const auto& record : recording_->records) {
    if (record.kind == SensorRecording::Timed::Kind::Fix && onFix) {
      timers_.push_back(loop_.schedule(record.time, [this, onFix, fix = record.fix] {
        auto previous = previous_;
        previous_ = fix;
        onFix(fix, previous);
      }));
    } else if (record.kind == SensorRecording::Timed::Kind::Heading && onHeading) {
      timers_.push_back(loop_.schedule(record.time, [onHeading, heading = record.heading] { onHeading(heading); }));
    }
  }
}

void ReplayLocationService::stop() {
  for (auto id : timers_) loop_.cancel(id);
  timers_.clear();
}

ReplayMotionSensor::ReplayMotionSensor(std::shared_ptr<const SensorRecording> recording, RunLoop& loop)
    : recording_(std::move(recording)), loop_(loop) {}

ReplayMotionSensor::~ReplayMotionSensor() { stop(); }

void ReplayMotionSensor::start(Handler handler) {
  stop();
  started_ = loop_.now();
  timer_ = loop_.scheduleRepeating(interval_, [this, handler] {
    double elapsed = loop_.now() - started_ + 1e-9;
    const Attitude* latest = nullptr;
    for (const auto& record : recording_->records)
      if (record.kind == SensorRecording::Timed::Kind::Attitude && record.time <= elapsed) latest = &record.attitude;
    if (latest && handler) handler(*latest);
  });
}

void ReplayMotionSensor::stop() {
  if (timer_) loop_.cancel(timer_);
  timer_ = 0;
}

Sensors Sensors::create(const std::string& replayFile) {
  Sensors sensors;
  std::string file = replayFile;
  if (file.empty()) {
    if (const char* env = std::getenv("PANORAMA_SENSOR_REPLAY")) file = env;
  }
  if (!file.empty()) {
    int line = 0;
    if (auto recording = SensorRecording::load(file, &line)) {
      auto shared = std::make_shared<const SensorRecording>(std::move(*recording));
      sensors.location = std::make_unique<ReplayLocationService>(shared);
      sensors.motion = std::make_unique<ReplayMotionSensor>(shared);
      return sensors;
    }
    warn("sensor recording %s unreadable (line %d): no sensors", file.c_str(), line);
  }
  sensors.location = makeGeoClueLocationService();
  if (!sensors.location) sensors.location = std::make_unique<NoLocationService>();
  sensors.motion = std::make_unique<NoMotionSensor>();
  return sensors;
}

}  // namespace platform
