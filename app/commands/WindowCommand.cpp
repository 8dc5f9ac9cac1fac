// The default command: opens a window with the panorama of --lat/--lon (and --date). The mouse,
// the keyboard and touch-screen fingers go through the view control (see view/DesktopInput.h);
// `--script FILE` plays timed inputs on the run loop's manual clock and can capture the window and
// print the panorama's state.
#ifdef PANORAMA_WITH_GUI
#include <GLES3/gl3.h>
#include <SDL2/SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/Command.h"
#include "app/PanoramaSetup.h"
#include "app/window/AppWindow.h"
#include "app/window/Basic360Screen.h"
#include "app/window/DetailViewUi.h"
#include "app/window/FlightWindow.h"
#include "app/window/LoadingScreenUi.h"
#include "app/window/MainMenuScreen.h"
#include "app/window/PanoramaFinder.h"
#include "app/window/PanoramaSession.h"
#ifdef PANORAMA_WITH_QUIZ
#include "app/window/QuizUi.h"
#endif
#include "app/window/ScriptRunner.h"
#include "app/window/SdlGyroMotion.h"
#include "app/window/SdlInput.h"
#include "app/window/SdlWindowSurface.h"
#include "app/window/ViewControlUi.h"
#include "app/window/WindowAr.h"
#include "labels/LabelDrawing.h"
#include "labels/LabelOverlay.h"
#include "net/Downloader.h"
#include "platform/Image.h"
#include "platform/Localization.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/RunLoop.h"
#include "platform/Sensors.h"
#include "render/RenderModes.h"
#include "settings/Manager.h"
#include "view/InputScript.h"

namespace {

struct WindowOptions {
  std::string script;
  std::string replay;
  std::string photos;
} g_window;

// PANORAMA_WINDOW_CAPTURE="file.png:seconds" writes what the window shows at that time once
// (for looking at the window on machines without a screen, with SDL_VIDEODRIVER=offscreen).
void captureWindowFromEnvironment(SDL_Window* window, double seconds) {
  static bool done = false;
  const char* spec = std::getenv("PANORAMA_WINDOW_CAPTURE");
  if (done || !spec) return;
  std::string text = spec;
  auto colon = text.rfind(':');
  const double at = colon == std::string::npos ? 3.0 : std::atof(text.c_str() + colon + 1);
  if (seconds < at) return;
  done = true;
  app::writeWindowPng(window, text.substr(0, colon));
}

// A state line with the frames the window has shown so far ("window_frames"), which tell how much a
// script's wait drew.
std::string withWindowFrames(const std::string& state, const app::SdlWindowSurface& surface) {
  auto j = nlohmann::ordered_json::parse(state, nullptr, false);
  if (!j.is_object()) return state;
  j["window_frames"] = surface.framesPresented();
  return j.dump();
}

int runWindow(const app::CommonOptions& options) {
  // Without a position the main menu opens; with one the panorama opens at once, and its "back"
  // leads to the menu.
  const bool openMenu = !options.latitude && !options.longitude;
  if (!openMenu)
    if (auto status = app::validatePosition(options)) return *status;
  bool dateError = false;
  auto date = app::parseDateOption(options.date, dateError);
  if (dateError) {
    std::fprintf(stderr, "error: --date must be YYYY-MM-DD or YYYY-MM-DDTHH:MM\n");
    return app::kExitUsage;
  }
  // Inputs from files: checked before anything opens.
  std::optional<view::InputScript> script;
  if (!g_window.script.empty()) {
    std::string error;
    script = view::InputScript::load(g_window.script, error);
    if (!script) {
      std::fprintf(stderr, "error: script %s: %s\n", g_window.script.c_str(), error.c_str());
      return app::kExitUsage;
    }
  }
  std::shared_ptr<const platform::SensorRecording> recording;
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
  if (!app::setUpManager(options, true)) return app::kExitUsage;
  auto& m = settings::Manager::sharedInstance();
  if (script) platform::setLogEnabled(false);  // stdout carries the script's state lines

  const int width = m.environment().screenWidth, height = m.environment().screenHeight;
  app::AppWindow w;
  // The label font goes into the atlas before the backend makes its font texture, after the
  // interface's own font (the first one is the default).
  ImFont* labelFont = nullptr;
  std::string windowError;
  const bool opened = w.open(
      "Panorama", width, height, SDL_INIT_GAMECONTROLLER,
      [&] {
        std::string fontError;
        labelFont = labels::loadLabelFont(
            labels::LabelMetrics::forDevice(m.environment().phoneIdiom, m.useBigText).targetLabelFontSize, fontError);
        if (!labelFont) std::fprintf(stderr, "warning: %s; the labels are not drawn\n", fontError.c_str());
      },
      windowError);
  if (!opened) {
    std::fprintf(stderr, "error: %s\n", windowError.c_str());
    return app::kExitFailure;
  }

  auto& loop = platform::RunLoop::main();
  // A script runs on the manual clock: its waits take no real time and its results do not
  // depend on the machine's speed.
  if (script) loop.setManualClock(true);
  // AR mode needs a camera; without one its keys say that it is unavailable.
  app::WindowAr windowAr;
  windowAr.openCamera();
  // The menu's location service: the script's or the recording's fixes, else the desktop's.
  std::unique_ptr<platform::LocationService> menuLocation;
  if (recording)
    menuLocation = std::make_unique<platform::ReplayLocationService>(recording);
  else if (script)
    menuLocation = std::make_unique<platform::NoLocationService>();
  else
    menuLocation = platform::Sensors::create().location;
  app::MainMenuScreen menu(m, std::move(menuLocation));
  if (!g_window.photos.empty()) menu.setPhotosFolder(g_window.photos);
  std::unique_ptr<app::DetailViewUi> detailView;  // once the panorama is prepared
  std::unique_ptr<app::PanoramaSession> sessionPtr;
  std::unique_ptr<app::PanoramaFinder> finder;  // search and the map over the open panorama
#ifdef PANORAMA_WITH_QUIZ
  std::unique_ptr<app::QuizWindow> quiz;  // the quiz of the open panorama
#endif
  double started = loop.now();
  bool prepared = false, quit = false, statePending = false;
  // A script's memory pressure, read by every panorama it opens.
  const bool scripted = script.has_value();
  bool scriptMemoryPressure = false;
  // `trueLocalization`: the user's own position (located, or given on the command line).
  auto openPanorama = [&](double latitude, double longitude, std::optional<platform::Instant> when,
                          bool trueLocalization, bool performanceTest = false) {
    sessionPtr = std::make_unique<app::PanoramaSession>(w.surface(), width, height);
    if (scripted) sessionPtr->setMemoryPressureSource([&scriptMemoryPressure] { return scriptMemoryPressure; });
    sessionPtr->open(static_cast<float>(latitude), static_cast<float>(longitude), when, trueLocalization,
                     performanceTest);
#ifdef PANORAMA_WITH_QUIZ
    quiz = std::make_unique<app::QuizWindow>(*sessionPtr, &windowAr);
#endif
    finder = std::make_unique<app::PanoramaFinder>(*sessionPtr);
    started = loop.now();
    prepared = false;
  };
  // The window's own screens over the panorama go before the panorama ends.
  auto closeScreens = [&] {
    windowAr.leave();
    finder.reset();
    detailView.reset();
#ifdef PANORAMA_WITH_QUIZ
    quiz.reset();
#endif
  };
  // The panorama ends: its screens first, then every GL object of its renderer.
  auto closePanorama = [&] {
    closeScreens();
    sessionPtr->close();
    sessionPtr.reset();
  };
  // "back": the panorama ends and the menu takes over.
  auto backToMenu = [&] {
    closePanorama();
    menu.panoramaEnded();
  };
  if (!openMenu) openPanorama(*options.latitude, *options.longitude, date, true);

  // A panorama that ended by itself: a restart opens the next one, a lack of memory or a
  // finished performance test hands over to the menu with its message.
  std::optional<std::pair<float, float>> reloadAt;  // the 360° menu's reload, done after the frame
  auto panoramaEnded = [&] {
    const auto ending = sessionPtr->ending();
    using Kind = app::PanoramaSession::Ending::Kind;
    if (!ending || ending->kind == Kind::Finished) {
      backToMenu();
      return;
    }
    closePanorama();
    if (ending->kind == Kind::Restart) menu.panoramaRestart(ending->latitude, ending->longitude);
    if (ending->kind == Kind::MemoryWarning) menu.panoramaMemoryWarning();
    if (ending->kind == Kind::PerformanceTest) menu.performanceTestFinished(ending->passed);
  };

  // The menu's flight game: the race of the chosen track over its panorama, or the orb quiz or
  // free flight at the menu's start position, in this window; its Escape leads back to the menu.
  std::unique_ptr<app::FlightGameRun> flightRun;
  auto openFlight = [&](const app::PanoramaRequest& request) {
    const bool race = *request.planeGame == flight::kGameTrack;
    auto track = race && request.planeTrack ? flight::trackWithID(*request.planeTrack) : std::nullopt;
    app::FlightWindowSetup setup;
    std::string error;
    if ((race && !track) || !flight::MeshLoader::loadObjMesh(setup.mesh, error)) {
      std::fprintf(stderr, "error: the flight game cannot start: %s\n", error.c_str());
      m.planeGameMode = false;
      menu.panoramaEnded();
      menu.showAlert(app::MenuAlert{"file error", "file error detail", "", ""});
      return;
    }
    if (track) setup.track = *track;
    setup.planeGame = *request.planeGame;
    setup.latitude = request.latitude;
    setup.longitude = request.longitude;
    setup.date = request.date;
    sessionPtr = std::make_unique<app::PanoramaSession>(w.surface(), width, height);
    flightRun = std::make_unique<app::FlightGameRun>(*sessionPtr, std::move(setup), width, height);
  };
  auto leaveFlight = [&] {
    flightRun->end();
    sessionPtr->close();
    flightRun.reset();
    sessionPtr.reset();
    m.planeGameMode = false;
    menu.panoramaEnded();
  };
  int exitStatus = app::kExitOk;
  std::vector<std::string> pendingCaptures;
  std::string modeText;

  std::unique_ptr<app::ScriptRunner> runner;
  if (script) {
    app::ScriptRunner::Actions actions;
    actions.capture = [&](const std::string& file) { pendingCaptures.push_back(file); };
    actions.printState = [&] { statePending = true; };
    actions.quit = [&] { quit = true; };
    actions.memoryPressure = [&](bool on) { scriptMemoryPressure = on; };
    runner = std::make_unique<app::ScriptRunner>(std::move(*script), width, height, std::move(actions));
  }

  auto quizRunning = [&] {
#ifdef PANORAMA_WITH_QUIZ
    return quiz && quiz->active();
#else
    return false;
#endif
  };

  // A script's pointer: SDL's mouse state does not follow pushed events, so Dear ImGui takes the
  // position from the script's own mouse events.
  std::optional<ImVec2> scriptPointer;
  auto overlay = [&] {
    app::beginImGuiFrame(runner ? scriptPointer : std::nullopt);
    if (!sessionPtr) menu.draw(width, height, loop.now());
    if (flightRun)
      flightRun->draw(loop.now());
    else if (sessionPtr) {
      auto& session = *sessionPtr;
      auto& controller = session.controller();
      if (app::drawLoadingScreen(controller.loadingScreen, loop.now() - started, controller.disableGesture))
        controller.loadingHintButtonClicked();
      // Search or the map over the panorama: only their screen takes input.
      if (prepared && finder && finder->open())
        finder->draw(width, height);
      else if (prepared && controller.loadingScreen.hidden && session.modes()) {
        const int minutes = session.minutesOfDay();
        const std::string time = render::RenderModes::timeText(minutes / 60, minutes % 60);
        if (labelFont) {
          if (auto* labels = session.overlay()) {
            labels::useFontForLayout(*labels, labelFont);
            labels::drawLabelOverlay(ImGui::GetBackgroundDrawList(), labelFont, *labels);
          }
        }
        app::drawKeyHelp(time.c_str(), modeText.c_str());
        app::ViewControlUiInput ui;
        ui.control = &session.control();
        ui.motionAvailable = session.motionAvailable();
        ui.timeText = time;
        ui.actionText = session.actionText();
        ui.actionAge = session.actionTime() < 0 ? 1e9 : loop.now() - session.actionTime();
        // In search mode its action label stays.
        if (session.searchMode() && session.actionText() == platform::tr("search mode")) ui.actionAge = 1;
        ui.searchMode = session.searchMode();
        const auto pressed = app::drawViewControls(ui);
        if (pressed.searchPressed) finder->searchPressed(quizRunning());
        if (pressed.mapPressed) finder->mapPressed(quizRunning(), width, height);
        auto& c = session.control();
        if (pressed.sensorPressed) c.vrModeButtonPressed();
        if (pressed.touchPressed) c.vrManualModeButtonPressed();
        if (pressed.calibrateOK) c.calibrateOKButtonPressed();
        if (pressed.calibrateBack) c.calibrateBackButtonPressed();
        if (detailView) detailView->draw(static_cast<float>(width), static_cast<float>(height));
        // The 360° view around a visited point, while no detail view shows it.
        else if (app::drawBasic360Screen(session.basic360Screen(), static_cast<float>(width)))
          session.back360();
#ifdef PANORAMA_WITH_QUIZ
        if (quiz) quiz->draw(labelFont);
#endif
      }
    }
    app::endImGuiFrame();
    captureWindowFromEnvironment(w.window(), loop.now() - started);
    for (const auto& file : pendingCaptures) {
      if (!app::writeWindowPng(w.window(), file)) {
        std::fprintf(stderr, "error: cannot write %s\n", file.c_str());
        exitStatus = app::kExitFailure;
        quit = true;
      }
    }
    pendingCaptures.clear();
  };
  w.surface()->setOverlay(overlay);

  auto handleKey = [&](SDL_Keycode key) {
    if (sessionPtr && finder && finder->open()) {
      if (key == SDLK_ESCAPE) finder->escape();
      return;
    }
    if (!sessionPtr) {
      if (key == SDLK_ESCAPE) menu.escape();
      return;
    }
    auto& session = *sessionPtr;
    switch (key) {
      case SDLK_ESCAPE:
        // At any stage: loading runs in steps of its own between the window's ticks.
        backToMenu();
        break;
      case SDLK_g:
#ifdef PANORAMA_WITH_QUIZ
        if (prepared && quiz) quiz->start();
#endif
        break;
      case SDLK_RETURN:
#ifdef PANORAMA_WITH_QUIZ
        if (quiz) quiz->confirmAlert();
#endif
        break;
      case SDLK_r:
      case SDLK_t:
        if (prepared) modeText = windowAr.toggle(session, key == SDLK_t);
        break;
      case SDLK_p:
        if (prepared && windowAr.active()) modeText = windowAr.togglePause(session);
        break;
      case SDLK_m:
        if (session.modes()) {
          session.modes()->hooks.showAction = [&](const std::string& text) { modeText = text; };
          session.modes()->renderingButtonPressed();
        }
        break;
      // Search by name and the map, to find a place of the panorama.
      case SDLK_f:
        if (prepared && finder) finder->searchPressed(quizRunning());
        break;
      case SDLK_c:
        if (prepared && finder) finder->mapPressed(quizRunning(), width, height);
        break;
      // Camera flights: to the centre point's 360° view, and back from it.
      case SDLK_v:
        if (auto point = session.centrePoint()) session.visitPoint(*point);
        break;
      case SDLK_BACKSPACE:
        session.back360();
        break;
      default:
        break;
    }
  };

  // Whether this tick draws the window: always without a script; with one, around its steps, for a
  // capture and while it waits for work of real time (ScriptRunner::idle), so that the manual
  // clock's waits cost no real time.
  auto frameWanted = [&] { return !runner || !runner->idle(loop.now()) || !pendingCaptures.empty(); };

  // Events, the loading screen and the screens over the panorama, between the loading steps too.
  auto uiTick = [&] {
    if (runner && !runner->started() && !sessionPtr) runner->start(loop.now());  // the menu is ready at once
    // On the manual clock the menu's script waits for the service's answers and the photo picker,
    // which take real time (the window keeps drawing meanwhile, as it does without a script).
    const bool menuAwaitsWork = !sessionPtr && (net::Downloader::runningCount() > 0 || menu.working());
    if (runner && pendingCaptures.empty() && !menuAwaitsWork) runner->advance(loop.now());
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      ImGui_ImplSDL2_ProcessEvent(&event);
      if (event.type == SDL_MOUSEMOTION) scriptPointer = ImVec2(event.motion.x, event.motion.y);
      if (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP)
        scriptPointer = ImVec2(event.button.x, event.button.y);
      if (event.type == SDL_QUIT) quit = true;
      if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE) quit = true;
      if (flightRun) {
        flightRun->handleEvent(event);
        continue;
      }
      if (!sessionPtr) {
        if (event.type == SDL_KEYDOWN) handleKey(event.key.keysym.sym);
        continue;  // the menu takes its input through Dear ImGui
      }
      auto& session = *sessionPtr;
      if (finder && finder->open()) {
        if (event.type == SDL_KEYDOWN) handleKey(event.key.keysym.sym);
        continue;  // its screen takes its input through Dear ImGui
      }
      const bool overUi = ImGui::GetCurrentContext() && ImGui::GetIO().WantCaptureMouse;
      const bool waitingForStart = prepared && session.controller().startElevationPause;
      // In AR the zoom keys and the wheel are AR's pinch, not the panorama's zoom.
      if (prepared && windowAr.handleZoomEvent(event, modeText)) continue;
      if (event.type == SDL_KEYDOWN) {
        const auto key = event.key.keysym.sym;
        if (waitingForStart && (key == SDLK_SPACE || key == SDLK_RETURN))
          session.controller().startAfterLoading();
        else
          handleKey(key);
        if (!sessionPtr) continue;  // went back to the menu
      }
      if (event.type == SDL_MOUSEBUTTONDOWN && !overUi && waitingForStart) {
        session.controller().startAfterLoading();
        continue;
      }
#ifdef PANORAMA_WITH_QUIZ
      // While a quiz runs its markers come first, also where the panorama's own buttons lie beneath.
      if (event.type == SDL_MOUSEBUTTONDOWN && event.button.button == SDL_BUTTON_LEFT && quiz &&
          (quiz->active() || !overUi) &&
          quiz->click(static_cast<float>(event.button.x), static_cast<float>(event.button.y)))
        continue;
#endif
      const bool mouse = event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP ||
                         event.type == SDL_MOUSEMOTION || event.type == SDL_MOUSEWHEEL;
      // A press on a button of the interface is the button's; its release ends any drag.
      if (mouse && overUi && event.type != SDL_MOUSEBUTTONUP) continue;
      if (auto input = app::toInputEvent(event, width, height, loop.now())) session.handleInput(*input);
    }
    if (!sessionPtr) {
      if (auto request = menu.takePanorama()) {
        if (request->planeGame)
          openFlight(*request);
        else
          openPanorama(request->latitude, request->longitude, request->date, request->trueLocalization,
                       request->performanceTest);
      }
      if (menu.quitRequested()) quit = true;
    }
    if (!sessionPtr) {
      if (statePending) {
        statePending = false;
        std::printf("%s\n", withWindowFrames(menu.stateJson(), *w.surface()).c_str());
        std::fflush(stdout);
      }
      if (menuAwaitsWork || frameWanted()) w.surface()->presentOverlayOnly();
      if (quit && pendingCaptures.empty()) loop.stop();
      return;
    }
    if (flightRun) {
      if (flightRun->ended()) return;
      flightRun->tick(loop.now(), runner != nullptr);
      if (statePending) {
        statePending = false;
        std::printf("{\"screen\":\"flight game\",\"game\":%s}\n",
                    flightRun->flying() ? flightRun->stateJson().c_str() : "null");
        std::fflush(stdout);
      }
      if (!sessionPtr->view() || !sessionPtr->view()->running()) w.surface()->presentOverlayOnly();
      if (quit && pendingCaptures.empty())
        loop.stop();
      else if (flightRun->leaveRequested() || sessionPtr->ended())
        leaveFlight();
      return;
    }
    auto& session = *sessionPtr;
    // A performance test shows the loaded area from above and ends by itself: nothing to prepare.
    if (session.ready() && !prepared && !session.controller().isPerformanceTest) {
      session.prepareView(m.fastMode ? 1 : m.startingDisplayMode);
      platform::Sensors sensors;
      if (recording) {
        sensors.location = std::make_unique<platform::ReplayLocationService>(recording);
        sensors.motion = std::make_unique<platform::ReplayMotionSensor>(recording);
      } else if (runner) {
        // A script's window has only the script's sensors.
        sensors.location = std::make_unique<platform::NoLocationService>();
        sensors.motion = std::make_unique<platform::NoMotionSensor>();
      } else {
        sensors = platform::Sensors::create();
        if (!sensors.motion || !sensors.motion->available())
          if (auto gyro = app::makeSdlGyroMotionSensor()) sensors.motion = std::move(gyro);
      }
      session.startViewControl(std::move(sensors));
      detailView = app::attachDetailView(session, labelFont);
      // The detail view's visit, back and move run the camera flights; it shows their 360° view.
      if (detailView) {
        detailView->handlers.visit = [&session](const info::DescribedPoint& p) { session.visitPoint(p); };
        detailView->handlers.back = [&session] { session.back360(); };
        detailView->handlers.move = [&session](float lat, float lon) { session.moveObserverTo(lat, lon); };
        detailView->handlers.restart = [&reloadAt](float lat, float lon) { reloadAt = std::make_pair(lat, lon); };
        session.setTarget360Screen(detailView.get());
      }
      prepared = true;
      if (runner && !runner->started()) runner->start(loop.now());
      // A script's window draws its frames itself, when its steps need them.
      if (runner && session.view()) session.view()->stopRunLoop();
    }
    if (reloadAt) {
      // The window's own screens go before the panorama ends, as for "back".
      const auto [latitude, longitude] = *reloadAt;
      reloadAt.reset();
      closeScreens();
      session.restartAt(latitude, longitude);
      panoramaEnded();
      return;
    }
    session.tick(loop.now());
    windowAr.tick();
    if (statePending) {
      statePending = false;
      std::string state = session.stateJson();
      // AR's state joins the panorama's object.
      if (!state.empty() && state.back() == '}') state.insert(state.size() - 1, ",\"ar\":" + windowAr.stateJson());
      if (!state.empty() && state.back() == '}' && finder)
        state.insert(state.size() - 1, ",\"finder\":" + finder->stateJson());
#ifdef PANORAMA_WITH_QUIZ
      // The quiz's state joins the panorama's object.
      if (!state.empty() && state.back() == '}')
        state.insert(state.size() - 1, ",\"quiz\":" + (quiz ? quiz->stateJson() : "null"));
#endif
      std::printf("%s\n", withWindowFrames(state, *w.surface()).c_str());
      std::fflush(stdout);
    }
    if (prepared && runner && session.view()) {
      if (frameWanted()) session.view()->render();
    } else if (!session.view() || !session.view()->running()) {
      w.surface()->presentOverlayOnly();
    }
    if (quit && pendingCaptures.empty())
      loop.stop();
    else if (session.ended())
      panoramaEnded();
  };
  loop.scheduleRepeating(1.0 / 60, uiTick);
  loop.run();
  windowAr.leave();
  if (flightRun) flightRun->end();
  if (sessionPtr) sessionPtr->close();  // removeAll: every GL object of the renderer deleted
  return exitStatus;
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
      cli.add_option("--photos", g_window.photos,
                     "Folder of the menu's photo picker (default: the pictures folder of the user's directories)");
      return nullptr;
    },
    runWindow, 1000}};

}  // namespace
#endif
