#include "view/InputScript.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "platform/Paths.h"

namespace view {

namespace {
using Kind = ScriptStep::Kind;
}

namespace {
// Every key a script can press, in the order the error message lists them.
constexpr const char* kKeyNames[] = {"left",      "right", "up", "down",  "plus",   "minus",  "pageup", "pagedown",
                                     "[",         "]",     "w",  "space", "return", "escape", "m",      "a",
                                     "d",         "b",     "v",  "p",     "r",      "t",      "g",      "h",
                                     "backspace", "tab",   "f",  "c",     "l"};

std::string keyNamesText() {
  std::string text;
  for (const char* k : kKeyNames) text += (text.empty() ? "" : " ") + std::string(k);
  return text;
}

constexpr float kMaxSpread = 10;         // the fingers' spread changes by a fraction of the screen
constexpr size_t kMaxTypedBytes = 1000;  // one text event a character: SDL's queue holds 65 535

// A view point the window's events can carry.
bool inView(float x, float y) {
  return std::fabs(x) <= InputScript::kMaxCoordinate && std::fabs(y) <= InputScript::kMaxCoordinate;
}

// A whole word read as a number (strtod's forms); false for anything else.
bool wordNumber(const std::string& word, double& value) {
  if (word.empty()) return false;
  char* end = nullptr;
  value = std::strtod(word.c_str(), &end);
  return end == word.c_str() + word.size();
}

// What is wrong with the script as a whole after a line, if anything.
std::optional<std::string> beyondLimits(const InputScript& script, double clock) {
  if (script.steps.size() > InputScript::kMaxSteps)
    return "the script has more than " + std::to_string(InputScript::kMaxSteps) + " steps";
  if (script.sensors.records.size() > InputScript::kMaxSensorRecords)
    return "the script has more than " + std::to_string(InputScript::kMaxSensorRecords) + " sensor records";
  if (clock > InputScript::kMaxSeconds)
    return "the script lasts more than " + std::to_string(static_cast<int>(InputScript::kMaxSeconds)) +
           " s on its clock";
  return std::nullopt;
}

// A sensor recording named by a script: a regular file of bounded size, of records only.
std::optional<platform::SensorRecording> loadRecording(const std::string& path, std::string& error) {
  std::string why;
  const auto text = platform::readInputFile(path, InputScript::kMaxFileBytes, why);
  if (!text) {
    error = "cannot read sensor recording " + path + " (" + why + ")";
    return std::nullopt;
  }
  int bad = 0;
  auto recording = platform::SensorRecording::parse(*text, &bad);
  if (!recording) error = "sensor recording " + path + " line " + std::to_string(bad) + " is not a record";
  return recording;
}
}  // namespace

bool InputScript::knownKey(const std::string& name) {
  return std::any_of(std::begin(kKeyNames), std::end(kKeyNames), [&](const char* k) { return name == k; });
}

std::optional<InputScript> InputScript::parse(const std::string& text, std::string& error,
                                              const std::string& baseFolder) {
  InputScript script;
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  double t = 0;
  const std::string outsideView =
      "view points lie within " + std::to_string(static_cast<int>(kMaxCoordinate)) + " of the window's corner";
  auto fail = [&](const std::string& why) {
    error = "line " + std::to_string(number) + ": " + why;
    return std::nullopt;
  };
  while (std::getline(lines, line)) {
    ++number;
    if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream in(line);
    std::string word;
    if (!(in >> word)) continue;
    auto step = [&](Kind kind, double at) {
      ScriptStep s;
      s.kind = kind;
      s.time = at;
      s.line = number;
      return s;
    };
    auto push = [&](ScriptStep s) { script.steps.push_back(std::move(s)); };
    auto point = [&](ScriptStep s, float x, float y, bool ctrl = false, int clicks = 1) {
      s.x = x;
      s.y = y;
      s.ctrl = ctrl;
      s.clicks = clicks;
      return s;
    };
    // Reads an optional trailing "ctrl"; false when something else follows.
    auto trailingCtrl = [&](bool& ctrl) {
      std::string rest;
      ctrl = false;
      if (!(in >> rest)) return true;
      if (rest != "ctrl") return false;
      ctrl = true;
      std::string more;
      return !(in >> more);
    };
    auto nothingMore = [&] {
      std::string rest;
      return !(in >> rest);
    };

    if (word == "wait") {
      double seconds;
      if (!(in >> seconds) || seconds < 0 || !std::isfinite(seconds) || !nothingMore())
        return fail("wait needs a number of seconds (0 or more)");
      if (seconds > kMaxWaitSeconds)
        return fail("wait lasts at most " + std::to_string(static_cast<int>(kMaxWaitSeconds)) + " s");
      t += seconds;
    } else if (word == "mouse") {
      std::string action;
      float x, y;
      bool ctrl = false;
      if (!(in >> action >> x >> y) || !trailingCtrl(ctrl) || (action != "down" && action != "move" && action != "up"))
        return fail("mouse needs down, move or up, then X Y [ctrl]");
      if (!inView(x, y)) return fail(outsideView);
      const Kind kind = action == "down" ? Kind::MouseDown : action == "up" ? Kind::MouseUp : Kind::MouseMove;
      push(point(step(kind, t), x, y, ctrl));
    } else if (word == "click" || word == "doubleclick") {
      float x, y;
      if (!(in >> x >> y) || !nothingMore()) return fail(word + " needs X Y");
      if (!inView(x, y)) return fail(outsideView);
      push(point(step(Kind::MouseMove, t), x, y));
      push(point(step(Kind::MouseDown, t), x, y));
      push(point(step(Kind::MouseUp, t + kPressSeconds), x, y));
      t += 2 * kPressSeconds;
      if (word == "doubleclick") {
        push(point(step(Kind::MouseDown, t), x, y, false, 2));
        push(point(step(Kind::MouseUp, t + kPressSeconds), x, y, false, 2));
        t += 2 * kPressSeconds;
      }
    } else if (word == "drag") {
      float x1, y1, x2, y2;
      if (!(in >> x1 >> y1 >> x2 >> y2)) return fail("drag needs X1 Y1 X2 Y2 [SECONDS] [ctrl]");
      double seconds = 0.5;
      bool ctrl = false;
      std::string rest;
      if (in >> rest) {
        if (rest == "ctrl") {
          ctrl = true;
        } else if (!wordNumber(rest, seconds) || !trailingCtrl(ctrl)) {
          return fail("drag needs X1 Y1 X2 Y2 [SECONDS] [ctrl]");
        }
      }
      if (!(seconds > 0) || !nothingMore()) return fail("drag needs X1 Y1 X2 Y2 [SECONDS] [ctrl]");
      if (!(seconds <= kMaxDragSeconds))
        return fail("a drag lasts at most " + std::to_string(static_cast<int>(kMaxDragSeconds)) + " s");
      if (!inView(x1, y1) || !inView(x2, y2)) return fail(outsideView);
      push(point(step(Kind::MouseMove, t), x1, y1));
      push(point(step(Kind::MouseDown, t), x1, y1, ctrl));
      const int n = std::max(1, static_cast<int>(std::lround(seconds / kDragStep)));
      for (int i = 1; i <= n; ++i) {
        const float f = static_cast<float>(i) / n;
        push(point(step(Kind::MouseMove, t + i * seconds / n), x1 + f * (x2 - x1), y1 + f * (y2 - y1), ctrl));
      }
      push(point(step(Kind::MouseUp, t + seconds + kPressSeconds), x2, y2, ctrl));
      t += seconds + 2 * kPressSeconds;
    } else if (word == "wheel") {
      float notches;
      if (!(in >> notches) || notches == 0 || !nothingMore()) return fail("wheel needs a number of notches (not 0)");
      if (!(std::fabs(notches) <= kMaxNotches))
        return fail("wheel turns at most " + std::to_string(static_cast<int>(kMaxNotches)) + " notches at once");
      auto s = step(Kind::Wheel, t);
      s.value = notches;
      push(s);
    } else if (word == "key" || word == "keydown" || word == "keyup") {
      std::string name;
      if (!(in >> name) || !knownKey(name) || !nothingMore()) return fail(word + " needs one of: " + keyNamesText());
      auto s = step(word == "keyup" ? Kind::KeyUp : Kind::KeyDown, t);
      s.name = name;
      push(s);
      if (word == "key") {
        auto up = step(Kind::KeyUp, t + kPressSeconds);
        up.name = name;
        push(up);
        t += 2 * kPressSeconds;
      }
    } else if (word == "touch") {
      std::string action;
      int64_t finger;
      float x, y;
      if (!(in >> action >> finger >> x >> y) || !nothingMore() ||
          (action != "down" && action != "move" && action != "up"))
        return fail("touch needs down, move or up, then FINGER X Y");
      if (!inView(x, y)) return fail(outsideView);
      auto s = point(step(action == "down" ? Kind::TouchDown
                          : action == "up" ? Kind::TouchUp
                                           : Kind::TouchMove,
                          t),
                     x, y);
      s.finger = finger;
      push(s);
    } else if (word == "spread") {
      float delta;
      if (!(in >> delta) || !nothingMore() || !(std::fabs(delta) <= kMaxSpread))
        return fail("spread needs the change of the fingers' spread (from -10 to 10)");
      auto s = step(Kind::Spread, t);
      s.value = delta;
      push(s);
    } else if (word == "attitude" || word == "heading" || word == "fix") {
      // The sensor record format, with the script's clock as its time.
      std::string rest;
      std::getline(in, rest);
      std::ostringstream record;
      record << word << ' ' << t << ' ' << rest;
      int bad = 0;
      auto parsed = platform::SensorRecording::parse(record.str(), &bad);
      if (!parsed || parsed->records.size() != 1) {
        return fail(word == "attitude"  ? "attitude needs ROLL PITCH YAW [QX QY QZ QW]"
                    : word == "heading" ? "heading needs DEGREES ACCURACY"
                                        : "fix needs LATITUDE LONGITUDE ALTITUDE ACCURACY");
      }
      script.sensors.records.push_back(parsed->records.front());
    } else if (word == "sensor") {
      std::string file;
      if (!(in >> file) || !nothingMore()) return fail("sensor needs a recording file");
      std::filesystem::path path(file);
      if (path.is_relative()) path = std::filesystem::path(baseFolder) / path;
      std::string why;
      auto recording = loadRecording(path.string(), why);
      if (!recording) return fail(why);
      if (recording->records.size() > kMaxSensorRecords)
        return fail("sensor recording " + path.string() + " has more than " + std::to_string(kMaxSensorRecords) +
                    " records");
      for (auto record : recording->records) {
        record.time += t;
        script.sensors.records.push_back(record);
      }
    } else if (word == "capture") {
      std::string file;
      if (!(in >> file) || !nothingMore()) return fail("capture needs a PNG file name");
      if (auto why = platform::outputFileError(file)) return fail("capture " + file + ": " + *why);
      auto s = step(Kind::Capture, t);
      s.name = file;
      push(s);
    } else if (word == "type") {
      // The rest of the line, after one blank, as typed text (UTF-8).
      std::string rest;
      std::getline(in, rest);
      if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
      while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t' || rest.back() == '\r')) rest.pop_back();
      if (rest.empty()) return fail("type needs the text to type");
      if (rest.size() > kMaxTypedBytes)
        return fail("type types at most " + std::to_string(kMaxTypedBytes) + " bytes at once");
      auto s = step(Kind::Text, t);
      s.name = rest;
      push(s);
      t += kPressSeconds;
    } else if (word == "memory") {
      // The system's memory pressure as the panoramas read it from here on.
      std::string state;
      if (!(in >> state) || (state != "on" && state != "off") || !nothingMore()) return fail("memory needs on or off");
      auto s = step(Kind::Memory, t);
      s.value = state == "on" ? 1 : 0;
      push(s);
    } else if (word == "state" || word == "quit") {
      if (!nothingMore()) return fail(word + " takes nothing");
      push(step(word == "state" ? Kind::State : Kind::Quit, t));
    } else {
      return fail("unknown step \"" + word + "\"");
    }
    if (auto why = beyondLimits(script, t)) return fail(*why);
  }
  std::stable_sort(script.steps.begin(), script.steps.end(),
                   [](const ScriptStep& a, const ScriptStep& b) { return a.time < b.time; });
  std::stable_sort(script.sensors.records.begin(), script.sensors.records.end(),
                   [](const auto& a, const auto& b) { return a.time < b.time; });
  script.duration = t;
  for (const auto& s : script.steps) script.duration = std::max(script.duration, s.time);
  return script;
}

std::optional<InputScript> InputScript::load(const std::string& path, std::string& error) {
  std::string why;
  auto text = platform::readInputFile(path, kMaxFileBytes, why);
  if (!text) {
    error = "cannot read " + path + " (" + why + ")";
    return std::nullopt;
  }
  return parse(*text, error, std::filesystem::path(path).parent_path().string());
}

}  // namespace view
