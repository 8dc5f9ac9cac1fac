// The default command: opens a window with the panorama of --lat/--lon (and --date). The mouse,
// the keyboard and touch-screen fingers go through the view control (see view/DesktopInput.h);
// `--script FILE` plays timed inputs on the run loop's manual clock and can capture the window and
// print the panorama's state.
#ifdef PANORAMA_WITH_GUI
#include <SDL2/SDL.h>
#include <imgui.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "app/Command.h"
#include "app/PanoramaSetup.h"
#include "app/shell/WindowPlacement.h"
#include "app/window/AppWindow.h"
#include "app/window/MainMenuScreen.h"
#include "app/window/ScriptRunner.h"
#include "app/window/Ui.h"
#include "app/window/WindowAr.h"
#include "app/window/WindowShell.h"
#include "labels/LabelDrawing.h"
#include "labels/LabelOverlay.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/RunLoop.h"
#include "platform/Sensors.h"
#include "settings/Manager.h"
#include "view/InputScript.h"

namespace {

struct WindowOptions {
  std::string script;
  std::string replay;
  std::string photos;
  std::string size;  // "WxH": the window's size at start instead of the one it was left at
} g_window;

// "1920x1080" as a window size within the supported ones; nothing for anything else.
std::optional<std::pair<int, int>> parseWindowSize(const std::string& text) {
  int w = 0, h = 0;
  char x = 0, rest = 0;
  if (std::sscanf(text.c_str(), "%d%c%d%c", &w, &x, &h, &rest) != 3 || (x != 'x' && x != 'X')) return std::nullopt;
  if (w < app::kWindowMinWidth || h < app::kWindowMinHeight || w > app::kWindowMaxWidth || h > app::kWindowMaxHeight)
    return std::nullopt;
  return std::pair{w, h};
}

// The script of --script and the sensor recording of --replay (or the script's own), read and
// checked before anything opens; an exit status when one is wrong.
std::optional<int> readWindowInputs(std::optional<view::InputScript>& script,
                                    std::shared_ptr<const platform::SensorRecording>& recording) {
  if (!g_window.script.empty()) {
    std::string error;
    script = view::InputScript::load(g_window.script, error);
    if (!script) {
      std::fprintf(stderr, "error: script %s: %s\n", g_window.script.c_str(), error.c_str());
      return app::kExitUsage;
    }
  }
  if (!g_window.replay.empty()) {
    std::string why;
    const auto text = platform::readInputFile(g_window.replay, view::InputScript::kMaxFileBytes, why);
    if (!text) {
      std::fprintf(stderr, "error: cannot read sensor recording %s (%s)\n", g_window.replay.c_str(), why.c_str());
      return app::kExitUsage;
    }
    int line = 0;
    auto loaded = platform::SensorRecording::parse(*text, &line);
    if (!loaded) {
      std::fprintf(stderr, "error: sensor recording %s: line %d is not a record\n", g_window.replay.c_str(), line);
      return app::kExitUsage;
    }
    recording = std::make_shared<const platform::SensorRecording>(std::move(*loaded));
  }
  if (script && script->hasSensors()) recording = std::make_shared<const platform::SensorRecording>(script->sensors);
  return std::nullopt;
}

// Opens the window with the interface's font and the label font (none when it cannot be loaded:
// the labels are then not drawn).
bool openWindow(app::AppWindow& window, const app::WindowPlacement& placement, ImFont*& labelFont) {
  auto& m = settings::Manager::sharedInstance();
  std::string error;
  const bool opened = window.open(
      "Panorama", placement, SDL_INIT_GAMECONTROLLER,
      [&] {
        std::string fontError;
        labelFont = labels::loadLabelFont(
            labels::LabelMetrics::forDevice(m.environment().phoneIdiom, m.useBigText).targetLabelFontSize, fontError);
        if (!labelFont) std::fprintf(stderr, "warning: %s; the labels are not drawn\n", fontError.c_str());
      },
      error);
  if (!opened) std::fprintf(stderr, "error: %s\n", error.c_str());
  return opened;
}

// The menu's location service: the script's or the recording's fixes, else the desktop's.
std::unique_ptr<platform::LocationService> menuLocation(bool scripted,
                                                        const std::shared_ptr<const platform::SensorRecording>& r) {
  if (r) return std::make_unique<platform::ReplayLocationService>(r);
  if (scripted) return std::make_unique<platform::NoLocationService>();
  return platform::Sensors::create().location;
}

// The window: the main menu, or with --lat/--lon the panorama there (its "back" leads to the menu),
// until the window closes or the script ends.
int runWindow(const app::CommonOptions& options) {
  const bool openMenu = !options.latitude && !options.longitude;
  if (!openMenu)
    if (auto status = app::validatePosition(options)) return *status;
  bool dateError = false;
  auto date = app::parseDateOption(options.date, dateError);
  if (dateError) {
    std::fprintf(stderr, "error: --date must be YYYY-MM-DD or YYYY-MM-DDTHH:MM\n");
    return app::kExitUsage;
  }
  std::optional<std::pair<int, int>> size;
  if (!g_window.size.empty() && !(size = parseWindowSize(g_window.size))) {
    std::fprintf(stderr, "error: --window-size must be WIDTHxHEIGHT, from %dx%d to %dx%d\n", app::kWindowMinWidth,
                 app::kWindowMinHeight, app::kWindowMaxWidth, app::kWindowMaxHeight);
    return app::kExitUsage;
  }
  std::optional<view::InputScript> script;
  std::shared_ptr<const platform::SensorRecording> recording;
  if (auto status = readWindowInputs(script, recording)) return *status;
  if (!app::setUpManager(options, true)) return app::kExitUsage;
  auto& m = settings::Manager::sharedInstance();
  if (script) platform::setLogEnabled(false);  // stdout carries the script's state lines

  // The window as the user left it (the machine's screen size the first time).
  app::WindowPlacement placement = app::rememberedPlacement(
      m.defaults(), app::WindowPlacement{m.environment().screenWidth, m.environment().screenHeight});
  if (size) placement = app::WindowPlacement{size->first, size->second, false, false};
  app::AppWindow window;
  ImFont* labelFont = nullptr;
  if (!openWindow(window, placement, labelFont)) return app::kExitFailure;
  int width = placement.width, height = placement.height;
  SDL_GetWindowSize(window.window(), &width, &height);
  auto& loop = platform::RunLoop::main();
  // A script runs on the manual clock: its waits take no real time and its results do not
  // depend on the machine's speed.
  if (script) loop.setManualClock(true);
  // AR mode needs a camera; without one its keys say that it is unavailable.
  app::WindowAr windowAr;
  windowAr.openCamera();
  app::MainMenuScreen menu(m, menuLocation(script.has_value(), recording));
  if (!g_window.photos.empty()) menu.setPhotosFolder(g_window.photos);

  app::ShellContext context{window, width, height, labelFont, m, menu, windowAr, loop, nullptr, recording, false};
  app::WindowShell* shell = nullptr;
  std::unique_ptr<app::ScriptRunner> runner;
  if (script) {
    app::ScriptRunner::Actions actions;
    actions.capture = [&shell](const std::string& file) { shell->capture(file); };
    actions.printState = [&shell] { shell->printState(); };
    actions.quit = [&shell] { shell->quit(); };
    actions.memoryPressure = [&context](bool on) { context.scriptMemoryPressure = on; };
    actions.resize = [&window](int w, int h) { SDL_SetWindowSize(window.window(), w, h); };
    actions.fullscreen = [&window] { window.setFullscreen(!window.fullscreen()); };
    actions.widgetCentre = [](const std::string& id) -> std::optional<std::pair<float, float>> {
      const auto at = app::ui::widgetCentre(id);
      if (!at) return std::nullopt;
      return std::pair{at->x, at->y};
    };
    runner = std::make_unique<app::ScriptRunner>(std::move(*script), width, height, std::move(actions));
    context.runner = runner.get();
  }
  std::optional<app::PanoramaRequest> openAt;
  if (!openMenu) {
    openAt.emplace();
    openAt->latitude = *options.latitude;
    openAt->longitude = *options.longitude;
    openAt->date = date;
    openAt->trueLocalization = true;
  }
  app::WindowShell windowShell(context, openAt);
  shell = &windowShell;
  return windowShell.run();
}

app::Registrar registrar{app::Command{
    "window",
    [](CLI::App& cli) -> CLI::Option* {
      cli.footer(
          "Without a command flag the main menu opens in a window (SDL2, OpenGL ES 3), or with --lat/--lon the "
          "panorama there. "
          "Click or press space to start. Drag between the edge strips to look around, drag the left strip "
          "to change the altitude and the right strip to change the time of day; wheel or Ctrl+drag zooms; "
          "arrows turn, +/- zoom, PgUp/PgDn altitude, [ ] time of day, W walks forward, m switches real / "
          "design / night design, r enters or leaves AR over the camera picture (at the position of --lat/--lon or the "
          "located one), t AR on a table (in AR +/- or the wheel zoom, p freezes "
          "the picture), g starts the "
          "\"where is\" quiz on the places of the current kind (click the marker of the place asked), V flies to "
          "the centre point's 360° view (Backspace leaves it), a double click moves there, F searches a place by "
          "name (F again leaves search mode), C opens the map (a click turns the view there, a click on a place "
          "searches it), Esc goes back to the menu (and quits from it).");
      cli.add_option("--script", g_window.script,
                     "Play the timed inputs of this file in the window on a manual clock (see the README)");
      cli.add_option("--replay", g_window.replay, "Sensor recording to play as the motion sensor and compass");
      cli.add_option("--window-size", g_window.size,
                     "The window's size in points at start, WIDTHxHEIGHT (default: as it was left)");
      cli.add_option("--photos", g_window.photos,
                     "Folder of the menu's photo picker (default: the pictures folder of the user's directories)");
      return nullptr;
    },
    runWindow, 1000}};

}  // namespace
#endif
