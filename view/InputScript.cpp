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
constexpr const char* kKeyNames[] = {"left",      "right", "up", "down",  "plus",   "minus",     "pageup", "pagedown",
                                     "[",         "]",     "w",  "space", "return", "escape",    "m",      "a",
                                     "d",         "b",     "v",  "p",     "r",      "t",         "g",      "h",
                                     "backspace", "tab",   "f",  "c",     "l",      "shift+tab", "f11"};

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

// The message for a view point beyond the window's events.
std::string outsideView() {
  return "view points lie within " + std::to_string(static_cast<int>(InputScript::kMaxCoordinate)) +
         " of the window's corner";
}

// Nothing more on the line.
bool nothingMore(std::istream& in) {
  std::string rest;
  return !(in >> rest);
}

// Reads an optional trailing "ctrl"; false when something else follows.
bool trailingCtrl(std::istream& in, bool& ctrl) {
  std::string rest;
  ctrl = false;
  if (!(in >> rest)) return true;
  if (rest != "ctrl") return false;
  ctrl = true;
  std::string more;
  return !(in >> more);
}

// A step at a view point.
ScriptStep point(ScriptStep s, float x, float y, bool ctrl = false, int clicks = 1) {
  s.x = x;
  s.y = y;
  s.ctrl = ctrl;
  s.clicks = clicks;
  return s;
}

// One line of a script after its first word: the words still to read, and the script with its
// clock, which the line's steps join and may advance.
class ScriptLine {
 public:
  ScriptLine(std::istringstream& in, const std::string& word, int number, InputScript& script, double& clock,
             const std::string& baseFolder)
      : in_(in), word_(word), number_(number), script_(script), clock_(clock), baseFolder_(baseFolder) {}
  std::istringstream& in() const { return in_; }
  const std::string& word() const { return word_; }
  InputScript& script() const { return script_; }
  double& clock() const { return clock_; }
  const std::string& baseFolder() const { return baseFolder_; }
  // A step of this line at `at` on the script's clock.
  ScriptStep step(Kind kind, double at) const {
    ScriptStep s;
    s.kind = kind;
    s.time = at;
    s.line = number_;
    return s;
  }
  void push(ScriptStep s) const { script_.steps.push_back(std::move(s)); }

 private:
  std::istringstream& in_;
  const std::string& word_;
  int number_;
  InputScript& script_;
  double& clock_;
  const std::string& baseFolder_;
};

// Each step word's parser: nothing when the line is a step, else what is wrong with it.
using StepParser = std::optional<std::string> (*)(const ScriptLine&);

std::optional<std::string> parseWait(const ScriptLine& line) {
  auto& in = line.in();
  double seconds;
  if (!(in >> seconds) || seconds < 0 || !std::isfinite(seconds) || !nothingMore(in))
    return "wait needs a number of seconds (0 or more)";
  if (seconds > InputScript::kMaxWaitSeconds)
    return "wait lasts at most " + std::to_string(static_cast<int>(InputScript::kMaxWaitSeconds)) + " s";
  line.clock() += seconds;
  return std::nullopt;
}

std::optional<std::string> parseMouse(const ScriptLine& line) {
  auto& in = line.in();
  std::string action;
  float x, y;
  bool ctrl = false;
  if (!(in >> action >> x >> y) || !trailingCtrl(in, ctrl) || (action != "down" && action != "move" && action != "up"))
    return "mouse needs down, move or up, then X Y [ctrl]";
  if (!inView(x, y)) return outsideView();
  const Kind kind = action == "down" ? Kind::MouseDown : action == "up" ? Kind::MouseUp : Kind::MouseMove;
  line.push(point(line.step(kind, line.clock()), x, y, ctrl));
  return std::nullopt;
}

// click and doubleclick: a move onto the point, then one or two presses and releases.
std::optional<std::string> parseClick(const ScriptLine& line) {
  auto& in = line.in();
  const std::string& word = line.word();
  double& t = line.clock();
  float x, y;
  if (!(in >> x >> y) || !nothingMore(in)) return word + " needs X Y";
  if (!inView(x, y)) return outsideView();
  line.push(point(line.step(Kind::MouseMove, t), x, y));
  line.push(point(line.step(Kind::MouseDown, t), x, y));
  line.push(point(line.step(Kind::MouseUp, t + InputScript::kPressSeconds), x, y));
  t += 2 * InputScript::kPressSeconds;
  if (word == "doubleclick") {
    line.push(point(line.step(Kind::MouseDown, t), x, y, false, 2));
    line.push(point(line.step(Kind::MouseUp, t + InputScript::kPressSeconds), x, y, false, 2));
    t += 2 * InputScript::kPressSeconds;
  }
  return std::nullopt;
}

// A drag: press, a move every kDragStep seconds, release.
std::optional<std::string> parseDrag(const ScriptLine& line) {
  auto& in = line.in();
  double& t = line.clock();
  float x1, y1, x2, y2;
  if (!(in >> x1 >> y1 >> x2 >> y2)) return "drag needs X1 Y1 X2 Y2 [SECONDS] [ctrl]";
  double seconds = 0.5;
  bool ctrl = false;
  std::string rest;
  if (in >> rest) {
    if (rest == "ctrl") {
      ctrl = true;
    } else if (!wordNumber(rest, seconds) || !trailingCtrl(in, ctrl)) {
      return "drag needs X1 Y1 X2 Y2 [SECONDS] [ctrl]";
    }
  }
  if (!(seconds > 0) || !nothingMore(in)) return "drag needs X1 Y1 X2 Y2 [SECONDS] [ctrl]";
  if (!(seconds <= InputScript::kMaxDragSeconds))
    return "a drag lasts at most " + std::to_string(static_cast<int>(InputScript::kMaxDragSeconds)) + " s";
  if (!inView(x1, y1) || !inView(x2, y2)) return outsideView();
  line.push(point(line.step(Kind::MouseMove, t), x1, y1));
  line.push(point(line.step(Kind::MouseDown, t), x1, y1, ctrl));
  const int n = std::max(1, static_cast<int>(std::lround(seconds / InputScript::kDragStep)));
  for (int i = 1; i <= n; ++i) {
    const float f = static_cast<float>(i) / n;
    line.push(point(line.step(Kind::MouseMove, t + i * seconds / n), x1 + f * (x2 - x1), y1 + f * (y2 - y1), ctrl));
  }
  line.push(point(line.step(Kind::MouseUp, t + seconds + InputScript::kPressSeconds), x2, y2, ctrl));
  t += seconds + 2 * InputScript::kPressSeconds;
  return std::nullopt;
}

std::optional<std::string> parseWheel(const ScriptLine& line) {
  auto& in = line.in();
  float notches;
  if (!(in >> notches) || notches == 0 || !nothingMore(in)) return "wheel needs a number of notches (not 0)";
  if (!(std::fabs(notches) <= InputScript::kMaxNotches))
    return "wheel turns at most " + std::to_string(static_cast<int>(InputScript::kMaxNotches)) + " notches at once";
  auto s = line.step(Kind::Wheel, line.clock());
  s.value = notches;
  line.push(s);
  return std::nullopt;
}

// key (a press and its release), keydown and keyup.
std::optional<std::string> parseKey(const ScriptLine& line) {
  auto& in = line.in();
  const std::string& word = line.word();
  double& t = line.clock();
  std::string name;
  if (!(in >> name) || !InputScript::knownKey(name) || !nothingMore(in))
    return word + " needs one of: " + keyNamesText();
  auto s = line.step(word == "keyup" ? Kind::KeyUp : Kind::KeyDown, t);
  s.name = name;
  line.push(s);
  if (word == "key") {
    auto up = line.step(Kind::KeyUp, t + InputScript::kPressSeconds);
    up.name = name;
    line.push(up);
    t += 2 * InputScript::kPressSeconds;
  }
  return std::nullopt;
}

std::optional<std::string> parseTouch(const ScriptLine& line) {
  auto& in = line.in();
  std::string action;
  int64_t finger;
  float x, y;
  if (!(in >> action >> finger >> x >> y) || !nothingMore(in) ||
      (action != "down" && action != "move" && action != "up"))
    return "touch needs down, move or up, then FINGER X Y";
  if (!inView(x, y)) return outsideView();
  auto s = point(line.step(action == "down" ? Kind::TouchDown
                           : action == "up" ? Kind::TouchUp
                                            : Kind::TouchMove,
                           line.clock()),
                 x, y);
  s.finger = finger;
  line.push(s);
  return std::nullopt;
}

std::optional<std::string> parseSpread(const ScriptLine& line) {
  auto& in = line.in();
  float delta;
  if (!(in >> delta) || !nothingMore(in) || !(std::fabs(delta) <= kMaxSpread))
    return "spread needs the change of the fingers' spread (from -10 to 10)";
  auto s = line.step(Kind::Spread, line.clock());
  s.value = delta;
  line.push(s);
  return std::nullopt;
}

// attitude, heading and fix: the sensor record format, with the script's clock as its time.
std::optional<std::string> parseSensorRecord(const ScriptLine& line) {
  const std::string& word = line.word();
  std::string rest;
  std::getline(line.in(), rest);
  std::ostringstream record;
  record << word << ' ' << line.clock() << ' ' << rest;
  int bad = 0;
  auto parsed = platform::SensorRecording::parse(record.str(), &bad);
  if (!parsed || parsed->records.size() != 1) {
    return word == "attitude"  ? "attitude needs ROLL PITCH YAW [QX QY QZ QW]"
           : word == "heading" ? "heading needs DEGREES ACCURACY"
                               : "fix needs LATITUDE LONGITUDE ALTITUDE ACCURACY";
  }
  line.script().sensors.records.push_back(parsed->records.front());
  return std::nullopt;
}

// A sensor recording file (relative to the script's folder), played from the script's clock on.
std::optional<std::string> parseSensorFile(const ScriptLine& line) {
  auto& in = line.in();
  std::string file;
  if (!(in >> file) || !nothingMore(in)) return "sensor needs a recording file";
  std::filesystem::path path(file);
  if (path.is_relative()) path = std::filesystem::path(line.baseFolder()) / path;
  std::string why;
  auto recording = loadRecording(path.string(), why);
  if (!recording) return why;
  if (recording->records.size() > InputScript::kMaxSensorRecords)
    return "sensor recording " + path.string() + " has more than " + std::to_string(InputScript::kMaxSensorRecords) +
           " records";
  for (auto record : recording->records) {
    record.time += line.clock();
    line.script().sensors.records.push_back(record);
  }
  return std::nullopt;
}

std::optional<std::string> parseCapture(const ScriptLine& line) {
  auto& in = line.in();
  std::string file;
  if (!(in >> file) || !nothingMore(in)) return "capture needs a PNG file name";
  if (auto why = platform::outputFileError(file)) return "capture " + file + ": " + *why;
  auto s = line.step(Kind::Capture, line.clock());
  s.name = file;
  line.push(s);
  return std::nullopt;
}

// The rest of the line, after one blank, as typed text (UTF-8).
std::optional<std::string> parseType(const ScriptLine& line) {
  std::string rest;
  std::getline(line.in(), rest);
  if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
  while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t' || rest.back() == '\r')) rest.pop_back();
  if (rest.empty()) return "type needs the text to type";
  if (rest.size() > kMaxTypedBytes) return "type types at most " + std::to_string(kMaxTypedBytes) + " bytes at once";
  auto s = line.step(Kind::Text, line.clock());
  s.name = rest;
  line.push(s);
  line.clock() += InputScript::kPressSeconds;
  return std::nullopt;
}

// The system's memory pressure as the panoramas read it from here on.
std::optional<std::string> parseMemory(const ScriptLine& line) {
  auto& in = line.in();
  std::string state;
  if (!(in >> state) || (state != "on" && state != "off") || !nothingMore(in)) return "memory needs on or off";
  auto s = line.step(Kind::Memory, line.clock());
  s.value = state == "on" ? 1 : 0;
  line.push(s);
  return std::nullopt;
}

// resize W H: the window's new size in points; fullscreen: full screen on, or off again.
std::optional<std::string> parseWindowStep(const ScriptLine& line) {
  auto& in = line.in();
  if (line.word() == "fullscreen") {
    if (!nothingMore(in)) return "fullscreen takes nothing";
    line.push(line.step(Kind::Fullscreen, line.clock()));
    return std::nullopt;
  }
  float w = 0, h = 0;
  if (!(in >> w >> h) || !nothingMore(in) || !(w >= InputScript::kMinWindowSide) ||
      !(h >= InputScript::kMinWindowSide) || !(w <= InputScript::kMaxWindowSide) || !(h <= InputScript::kMaxWindowSide))
    return "resize needs a width and a height in points, from " +
           std::to_string(static_cast<int>(InputScript::kMinWindowSide)) + " to " +
           std::to_string(static_cast<int>(InputScript::kMaxWindowSide));
  line.push(point(line.step(Kind::Resize, line.clock()), std::floor(w), std::floor(h)));
  return std::nullopt;
}

// press ID: a click on a widget where the window last drew it.
std::optional<std::string> parsePress(const ScriptLine& line) {
  auto& in = line.in();
  std::string id;
  if (!(in >> id) || !nothingMore(in)) return "press needs the id of a widget";
  auto s = line.step(Kind::Press, line.clock());
  s.name = id;
  line.push(s);
  line.clock() += 2 * InputScript::kPressSeconds;
  return std::nullopt;
}

// state and quit: the word alone.
std::optional<std::string> parseStateOrQuit(const ScriptLine& line) {
  const std::string& word = line.word();
  if (!nothingMore(line.in())) return word + " takes nothing";
  line.push(line.step(word == "state" ? Kind::State : Kind::Quit, line.clock()));
  return std::nullopt;
}

struct StepWord {
  const char* word;
  StepParser parse;
};
constexpr StepWord kStepWords[] = {{"wait", parseWait},
                                   {"mouse", parseMouse},
                                   {"click", parseClick},
                                   {"doubleclick", parseClick},
                                   {"drag", parseDrag},
                                   {"wheel", parseWheel},
                                   {"key", parseKey},
                                   {"keydown", parseKey},
                                   {"keyup", parseKey},
                                   {"touch", parseTouch},
                                   {"spread", parseSpread},
                                   {"attitude", parseSensorRecord},
                                   {"heading", parseSensorRecord},
                                   {"fix", parseSensorRecord},
                                   {"sensor", parseSensorFile},
                                   {"capture", parseCapture},
                                   {"type", parseType},
                                   {"memory", parseMemory},
                                   {"resize", parseWindowStep},
                                   {"press", parsePress},
                                   {"fullscreen", parseWindowStep},
                                   {"state", parseStateOrQuit},
                                   {"quit", parseStateOrQuit}};

// The parser of a step word; nothing for a word that is not a step.
StepParser stepParser(const std::string& word) {
  const auto* found = std::find_if(std::begin(kStepWords), std::end(kStepWords),
                                   [&](const StepWord& entry) { return word == entry.word; });
  return found == std::end(kStepWords) ? nullptr : found->parse;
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
    const StepParser parseStep = stepParser(word);
    if (!parseStep) return fail("unknown step \"" + word + "\"");
    if (auto why = parseStep(ScriptLine(in, word, number, script, t, baseFolder))) return fail(*why);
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
