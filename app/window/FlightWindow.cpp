#include "app/window/FlightWindow.h"

#include <SDL2/SDL.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <glm/gtc/type_ptr.hpp>
#include <map>
#include <memory>
#include <numbers>

#include "app/Command.h"
#include "app/FlightGameLink.h"
#include "app/window/AppWindow.h"
#include "app/window/FlightKeys.h"
#include "app/window/LoadingScreenUi.h"
#include "app/window/PanoramaSession.h"
#include "app/window/ScriptRunner.h"
#include "app/window/SdlGyroMotion.h"
#include "flight/FlightSession.h"
#include "flight/OpenALView.h"
#include "nlohmann/json.hpp"
#include "platform/Localization.h"
#include "platform/Log.h"
#include "platform/Math.h"
#include "platform/RunLoop.h"
#include "platform/Sensors.h"
#include "render/PlanePass.h"
#include "settings/Manager.h"
#include "view/InputScript.h"

namespace app {

// The game once the panorama is ready: the plane, the game, its sound and its drawing.
struct FlightGameRun::Game {
  Game(terrain::HeightMap& map, platform::RunLoop& loop, const FlightWindowSetup& setup)
      : flying(map, loop, setup.planeGame,
               setup.planeGame == flight::kGameTrack ? std::optional(setup.track) : std::nullopt, &sound),
        pass(setup.mesh.positions, setup.mesh.normals, setup.mesh.textureCoords, setup.mesh.vertexCount) {
    if (pass.error()) app::endForMissingResource(pass.error()->message);
  }
  flight::OpenALView sound;
  flight::FlightSession flying;
  render::PlanePass pass;
  render::PlanePass::PlaneFrame frame;
  FlightKeys keys;
  std::map<SDL_JoystickID, SDL_GameController*> controllers;
  // Tilt steering: a controller's gyroscope, or the attitudes of the input script.
  std::unique_ptr<platform::MotionSensor> tiltSensor;
  std::optional<flight::Attitude> attitude;  // the sensor's latest
  float baseFovx = 0, baseFovy = 0;
  std::string alert;
  double alertUntil = 0;
};

namespace {
using Game = FlightGameRun::Game;

// The settings store's key of the tilt steering choice (true: tilt, false: stick).
constexpr const char* kTiltChoiceKey = "planeGyroControl";

// The cockpit's head-up labels at their anchors: speed from the left one, the height above the
// terrain up to the right one, the heading centred on the middle one.
void drawCockpitLabels(const flight::FlightGame& game) {
  ImDrawList* draw = ImGui::GetForegroundDrawList();
  const ImU32 colour = IM_COL32(150, 255, 170, 235);
  auto text = [&](const std::string& label, glm::vec2 at, float alignment) {
    const ImVec2 size = ImGui::CalcTextSize(label.c_str());
    const ImVec2 corner(at.x - size.x * alignment, at.y - size.y / 2);
    draw->AddText(ImVec2(corner.x + 1, corner.y + 1), IM_COL32(0, 0, 0, 160), label.c_str());
    draw->AddText(corner, colour, label.c_str());
  };
  text(game.cockpitPlaneSpeedLabel, game.cockpitLabels.speed, 0);
  text(game.cockpitPlaneAltitudeLabel, game.cockpitLabels.altitude, 1);
  text(game.cockpitPlaneHeadingLabel, game.cockpitLabels.heading, 0.5f);
}

// The help alert over the middle of the window; its "OK" (or Return, Space, Esc) closes it.
void drawHelpAlert(flight::FlightGame& game) {
  const ImVec2 size = ImGui::GetIO().DisplaySize;
  ImGui::SetNextWindowPos(ImVec2(size.x / 2, size.y / 2), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
  ImGui::SetNextWindowSize(ImVec2(std::min(size.x * 0.8f, 560.0f), 0));
  ImGui::SetNextWindowBgAlpha(0.9f);
  ImGui::Begin("help", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
  ImGui::TextUnformatted(game.helpAlertTitle.c_str());
  ImGui::Separator();
  ImGui::TextWrapped("%s", game.helpAlertMessage.c_str());
  if (ImGui::Button(platform::tr("OK").c_str())) game.helpAlertDismissed();
  ImGui::End();
}

void drawHud(Game& g, double now) {
  auto& game = g.flying.game;
  const auto& plane = g.flying.plane;
  if (plane.planeView == flight::kViewCockpit && game.cockpitLabelsVisible) drawCockpitLabels(game);
  ImGui::SetNextWindowPos(ImVec2(10, 10));
  ImGui::SetNextWindowBgAlpha(0.35f);
  ImGui::Begin("flight", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoFocusOnAppearing |
                   ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoInputs);
  if (game.planeTrack) ImGui::Text("%s", game.planeTrack->name.c_str());
  if (game.trackTimeLabelVisible) ImGui::Text("%s", game.trackTimeLabel.c_str());
  for (const std::string* text : {&game.actionLabel, &game.planeInfoLabel, &game.nextOrbInfoLabel, &game.eventLabel})
    if (!text->empty()) ImGui::TextUnformatted(text->c_str());
  ImGui::Text("boost %s", game.boostNumberLabel.c_str());
  ImGui::ProgressBar(std::clamp(game.boostFillFraction, 0.0f, 1.0f), ImVec2(160, 0), "");
  if (game.boostInfoLabelVisible) ImGui::TextUnformatted(game.boostInfoLabel.c_str());
  ImGui::Text("throttle %.0f %%  %s  %s", plane.joystickThrottle * 100, g.controllers.empty() ? "" : "controller",
              g.flying.controls.useTiltControl ? platform::tr("gyro control").c_str() : "");
  if (!g.alert.empty() && now < g.alertUntil) ImGui::TextColored(ImVec4(1, 0.8f, 0.3f, 1), "%s", g.alert.c_str());
  ImGui::End();
  drawFlightKeyHelp();
  if (game.helpAlertVisible) drawHelpAlert(game);
}

const char* gameName(int planeGame) {
  switch (planeGame) {
    case flight::kGameQuiz:
      return "quiz";
    case flight::kGameFree:
      return "free";
    default:
      return "track";
  }
}

nlohmann::ordered_json gameState(const Game& g) {
  const auto& game = g.flying.game;
  const auto& plane = g.flying.plane;
  nlohmann::ordered_json j;
  j["kind"] = gameName(game.planeGame);
  j["plane_state"] = plane.planeState;
  j["view"] = plane.planeView;
  j["height_above_ground_m"] = std::round(game.planeAltitude * 10) / 10;
  j["speed"] = plane.planeSpeed;
  j["position_m"] = {std::round(plane.planePosition.x), std::round(plane.planePosition.y),
                     std::round(plane.planePosition.z)};
  j["heading_deg"] = std::round(plane.planeHeadingYaw * 180 / math::kPiF);
  j["throttle"] = plane.joystickThrottle;
  j["orbs_total"] = game.planeTrack ? static_cast<int>(game.planeTrack->orbArray.size()) : 0;
  j["orbs_collected"] = game.orbsCollected;
  j["race_time_s"] = std::round(game.trackTime * 10) / 10;
  j["crashes"] = game.crashes;
  j["boost"] = std::round(game.boostNumber * 1000) / 1000;
  // The orb on show: where it floats and the place it names (the quiz's question).
  j["orbs_placed"] = game.gamePositionRun;
  if (game.orbReady && plane.drawOrb)
    j["orb"] = {
        {"name", game.detail_name},
        {"lat", game.orbLatitude},
        {"lon", game.orbLongitude},
        {"distance_m", std::round(glm::length(glm::vec3(game.orbPositionX, game.orbPositionY, game.orbPositionZ) -
                                              plane.planePosition))}};
  else
    j["orb"] = nullptr;
  j["question"] = game.eventLabel;
  // The texts shown over the picture, as shown.
  nlohmann::ordered_json hud;
  hud["cockpit_visible"] = plane.planeView == flight::kViewCockpit && game.cockpitLabelsVisible;
  hud["speed"] = game.cockpitPlaneSpeedLabel;
  hud["altitude"] = game.cockpitPlaneAltitudeLabel;
  hud["heading"] = game.cockpitPlaneHeadingLabel;
  const auto point = [](glm::vec2 p) { return nlohmann::json::array({std::round(p.x), std::round(p.y)}); };
  hud["speed_at"] = point(game.cockpitLabels.speed);
  hud["altitude_at"] = point(game.cockpitLabels.altitude);
  hud["heading_at"] = point(game.cockpitLabels.heading);
  hud["orb"] = game.nextOrbInfoLabel;
  hud["race_clock"] = game.trackTimeLabelVisible ? game.trackTimeLabel : "";
  hud["boost"] = game.boostNumberLabel;
  j["hud"] = hud;
  j["tilt_control"] = g.flying.controls.useTiltControl;
  j["stick"] = {g.flying.controls.inputX, g.flying.controls.inputY};
  j["joystick_roll"] = plane.joystickRoll;
  j["action"] = game.actionLabel;
  if (game.helpAlertVisible) j["alert"] = {{"title", game.helpAlertTitle}, {"message", game.helpAlertMessage}};
  j["controllers"] = g.controllers.size();
  j["autopilot"] = g.flying.autopilot;
  return j;
}

}  // namespace

FlightGameRun::FlightGameRun(PanoramaSession& session, FlightWindowSetup setup, int width, int height)
    : session_(session), setup_(std::move(setup)), width_(width), height_(height) {
  auto& loop = platform::RunLoop::main();
  if (setup_.planeGame == flight::kGameTrack)
    session_.open(setup_.track.centerCoordinate.latitude, setup_.track.centerCoordinate.longitude, setup_.date);
  else
    session_.open(static_cast<float>(setup_.latitude), static_cast<float>(setup_.longitude), setup_.date);
  opened_ = last_ = loop.now();
}

FlightGameRun::~FlightGameRun() { end(); }

void FlightGameRun::end() {
  ended_ = true;
  if (!game_) return;
  for (auto& [id, c] : game_->controllers) SDL_GameControllerClose(c);
  if (session_.view()) {
    session_.view()->setScenePass(nullptr);
    session_.view()->setOverlayPass(nullptr);
    session_.view()->setShadowCaster(nullptr);
  }
  game_.reset();
}

void FlightGameRun::draw(double now) {
  if (ended_) return;
  auto& controller = session_.controller();
  if (drawLoadingScreen(controller.loadingScreen, now - opened_, controller.disableGesture))
    controller.loadingHintButtonClicked();
  if (game_) drawHud(*game_, now);
}

nlohmann::ordered_json FlightGameRun::state() const {
  return game_ ? gameState(*game_) : nlohmann::ordered_json(nullptr);
}

// Tilt steering's sensor: the script's attitudes, else the first controller with a gyroscope.
void FlightGameRun::findTiltSensor() {
  Game& g = *game_;
  if (g.tiltSensor) return;
  auto& loop = platform::RunLoop::main();
  const auto& recording = setup_.tiltRecording;
  if (recording)
    g.tiltSensor = std::make_unique<platform::ReplayMotionSensor>(recording, loop);
  else
    g.tiltSensor = makeSdlGyroMotionSensor(loop);
  g.flying.tiltAvailable = g.tiltSensor != nullptr;
  if (!g.tiltSensor) return;
  // A controller's own sensor steers even though that controller is connected.
  g.flying.controls.tiltFromController = !recording;
  g.tiltSensor->setUpdateInterval(1.0 / 60);
  g.tiltSensor->start([&g](const platform::Attitude& a) {
    g.attitude = flight::Attitude{static_cast<float>(a.roll),          static_cast<float>(a.pitch),
                                  static_cast<float>(a.quaternion[0]), static_cast<float>(a.quaternion[1]),
                                  static_cast<float>(a.quaternion[2]), static_cast<float>(a.quaternion[3])};
  });
  // The player's last choice of tilt or stick steering holds from game to game.
  if (settings::Manager::sharedInstance().defaults().boolForKey(kTiltChoiceKey)) g.flying.enableTiltControl(true);
}

// The stick/tilt switch (key or controller button); the choice is kept in the settings store.
void FlightGameRun::switchTilt() {
  Game& g = *game_;
  if (!g.flying.tiltAvailable) {
    g.alert = platform::tr("no tilt sensor");
    g.alertUntil = platform::RunLoop::main().now() + 4;
    return;
  }
  g.flying.changeControlJoystickGyroButtonPressed();
  auto& defaults = settings::Manager::sharedInstance().defaults();
  defaults.setBool(kTiltChoiceKey, g.flying.controls.useTiltControl);
  if (!defaults.synchronize()) platform::warn("the tilt steering choice could not be saved");
}

void FlightGameRun::dropLostTiltSensor() {
  Game& g = *game_;
  if (!g.tiltSensor || g.tiltSensor->available()) return;
  g.tiltSensor.reset();
  g.attitude.reset();
  g.flying.tiltAvailable = false;
  if (g.flying.controls.useTiltControl) g.flying.changeControlJoystickGyroButtonPressed();
}

// The flight begins once the panorama is ready and the user clicked to start.
void FlightGameRun::startGame(double now) {
  auto& loop = platform::RunLoop::main();
  render::OpenGLView& gl = *session_.view();
  session_.prepareView(0);
  game_ = std::make_unique<Game>(*session_.controller().heightMap(), loop, setup_);
  Game& g = *game_;
  for (const char* key : {"gaz", "gazPostComb", "near", "far", "boost"}) g.sound.initSound(key);
  g.sound.playSound("start");
  g.flying.autopilot = setup_.autopilot;
  g.flying.game.altitudeChanged = [this](float altitude) { session_.scene().setAltitude(altitude); };
  g.flying.game.showAlert = [&g, &loop](const std::string& title, const std::string& message) {
    g.alert = title + (message.empty() ? "" : ": " + message);
    g.alertUntil = loop.now() + 4;
  };
  g.flying.plane.setCockpitTextureBound(static_cast<float>(width_) / 4096.0f * 50.0f);
  g.flying.game.viewWidth = static_cast<float>(width_);
  g.flying.game.viewHeight = static_cast<float>(height_);
  g.baseFovx = session_.scene().state().fovx;
  g.baseFovy = session_.scene().state().fovy;
  connectGameToPanorama(g.flying, session_.controller());
  g.flying.start();
  g.flying.game.selectView(flight::kViewBehind);
  // Controllers already plugged in.
  for (int i = 0; i < SDL_NumJoysticks(); ++i)
    if (SDL_IsGameController(i))
      if (SDL_GameController* c = SDL_GameControllerOpen(i))
        g.controllers[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c))] = c;
  if (!g.controllers.empty()) g.flying.controls.controllerDidConnected();
  findTiltSensor();
  gl.setScenePass([&g, &gl] {
    const auto& plane = g.flying.plane;
    if (plane.planeView != flight::kViewCockpit) g.pass.drawPlane(gl, g.frame);
    const auto& gm = g.flying.game;
    const glm::vec3 orb(gm.orbPositionX, gm.orbPositionY, gm.orbPositionZ);
    if (plane.drawOrb)
      g.pass.drawOrb(gl, orb, 400 * gl.settings().resolution, glm::length(orb - plane.planePosition),
                     plane.visibilityOrbDistance);
  });
  gl.setShadowCaster([&g, &gl] { g.pass.drawShadow(gl, g.frame); });
  gl.setOverlayPass([&g, &gl] {
    auto& plane = g.flying.plane;
    if (plane.planeView != flight::kViewCockpit) return;
    plane.prepareCockpitFrame();
    g.frame.S = plane.planeScaleAxisGL;
    g.pass.drawCockpit(gl, g.frame, plane.cockpitTextureBound);
    plane.setCockpitMatrix(glm::make_mat4(gl.projection()), glm::make_mat4(gl.modelView()));
  });
  last_ = now;
  if (started) started();
}

void FlightGameRun::flyFrame(float dt) {
  Game& g = *game_;
  render::OpenGLView& gl = *session_.view();
  g.flying.controls.keyboardUpdate(g.keys.keyboard(), dt);
  if (g.attitude && g.flying.controls.useTiltControl) g.flying.tiltSample(*g.attitude);
  g.flying.frame(dt);
  auto& plane = g.flying.plane;
  const flight::CameraPose pose = g.flying.camera();
  gl.setPlaneCamera(render::OpenGLView::LookAt{{pose.eye.x, pose.eye.y, pose.eye.z},
                                               {pose.target.x, pose.target.y, pose.target.z},
                                               {pose.up.x, pose.up.y, pose.up.z}});
  auto& s = session_.scene().state();
  s.planeAltitude = plane.planeAltitude;
  if (plane.planeView == flight::kViewCockpit) {
    const auto fov = flight::cockpitFieldOfView(static_cast<float>(width_), static_cast<float>(height_));
    s.fovx = fov.fovx;
    s.fovy = fov.fovy;
  } else {
    s.fovx = g.baseFovx * pose.fovScale;
    s.fovy = g.baseFovy * pose.fovScale;
  }
  g.frame.R = plane.planeRotationAxisGL;
  g.frame.T = plane.planeTranslationAxisGL;
  g.frame.S = plane.planeScaleAxisGL;
  g.frame.beaconLightLuminosity = plane.secCount;
  g.frame.burnLightFactor = 10 * std::ceil(plane.boostValue) + 1.5f * plane.joystickThrottle + 0.5f;
  g.frame.altitude = plane.planeAltitude;
  gl.setShadowFocus(plane.planePosition, g.pass.radius());
}

void FlightGameRun::handleEventBeforeFlight(const SDL_Event& event) {
  const bool start =
      event.type == SDL_MOUSEBUTTONDOWN ||
      (event.type == SDL_KEYDOWN && (event.key.keysym.sym == SDLK_SPACE || event.key.keysym.sym == SDLK_RETURN));
  if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE) leave_ = true;
  if (start && session_.ready() && session_.controller().startElevationPause) session_.controller().startAfterLoading();
}

bool FlightGameRun::helpAlertTakes(const SDL_Event& event) {
  auto& gm = game_->flying.game;
  if (!gm.helpAlertVisible) return false;
  if (event.type == SDL_KEYDOWN && !event.key.repeat &&
      (event.key.keysym.sym == SDLK_RETURN || event.key.keysym.sym == SDLK_SPACE ||
       event.key.keysym.sym == SDLK_ESCAPE || event.key.keysym.sym == SDLK_KP_ENTER))
    gm.helpAlertDismissed();
  return event.type == SDL_KEYDOWN || event.type == SDL_KEYUP || event.type == SDL_MOUSEBUTTONDOWN ||
         event.type == SDL_MOUSEBUTTONUP || event.type == SDL_MOUSEMOTION;
}

void FlightGameRun::handleKey(const SDL_Event& event) {
  Game& g = *game_;
  auto& gm = g.flying.game;
  const bool down = event.type == SDL_KEYDOWN;
  switch (g.keys.key(event.key.keysym.sym, down, event.key.repeat != 0)) {
    case FlightKeys::Action::kBoostStart:
      gm.boostPressBegan();
      break;
    case FlightKeys::Action::kBoostStop:
      gm.boostPressEnded();
      break;
    case FlightKeys::Action::kNextView:
      gm.planeChangeViewImageViewPressed();
      break;
    case FlightKeys::Action::kTilt:
      switchTilt();
      break;
    case FlightKeys::Action::kHelp:
      if (g.controllers.empty())
        gm.planeHelpButtonPressed();
      else
        gm.gamepadHelpButtonPressed();
      break;
    case FlightKeys::Action::kPause:
      gm.pausePlayButtonPressed();
      break;
    case FlightKeys::Action::kRestart:
      gm.restartTrackButtonPressed();
      break;
    case FlightKeys::Action::kQuit:
      leave_ = true;
      break;
    case FlightKeys::Action::kNone:
      break;
  }
}

void FlightGameRun::handleMouseStick(const SDL_Event& event) {
  Game& g = *game_;
  switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
      if (event.button.button == SDL_BUTTON_LEFT) {
        g.keys.stickStart(static_cast<float>(event.button.x), static_cast<float>(event.button.y));
        g.flying.controls.stickTouchBegan();
      }
      break;
    case SDL_MOUSEMOTION:
      if (g.keys.stickHeld()) {
        const auto [L, M] = g.keys.stickOffset(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y),
                                               g.flying.controls.maxJoystickBound);
        g.flying.controls.stickMoved(L, M);
      }
      break;
    case SDL_MOUSEBUTTONUP:
      if (event.button.button == SDL_BUTTON_LEFT && g.keys.stickHeld()) {
        g.keys.stickEnd();
        g.flying.controls.stickReleased();
      }
      break;
    default:
      break;
  }
}

void FlightGameRun::handleController(const SDL_Event& event) {
  Game& g = *game_;
  auto& gm = g.flying.game;
  switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:
      if (SDL_GameController* c = SDL_GameControllerOpen(event.cdevice.which)) {
        g.controllers[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c))] = c;
        g.flying.controls.controllerDidConnected();
        g.alert = "controller connected";
        g.alertUntil = platform::RunLoop::main().now() + 3;
        findTiltSensor();
      }
      break;
    case SDL_CONTROLLERDEVICEREMOVED: {
      auto it = g.controllers.find(event.cdevice.which);
      if (it != g.controllers.end()) {
        SDL_GameControllerClose(it->second);
        g.controllers.erase(it);
      }
      if (g.controllers.empty()) g.flying.controls.controllerDidDisconnected();
      dropLostTiltSensor();
      break;
    }
    case SDL_CONTROLLERAXISMOTION:
      g.flying.gamepadAxis(event.caxis.axis, event.caxis.value);
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      const auto actions = g.flying.gamepadButton(event.cbutton.button, event.type == SDL_CONTROLLERBUTTONDOWN);
      if (actions.switchTilt) switchTilt();
      if (actions.help) {  // the same button closes the alert
        if (gm.helpAlertVisible)
          gm.helpAlertDismissed();
        else
          gm.gamepadHelpButtonPressed();
      }
      break;
    }
    default:
      break;
  }
}

void FlightGameRun::handleEvent(const SDL_Event& event) {
  if (ended_) return;
  if (!game_) {
    handleEventBeforeFlight(event);
    return;
  }
  // The help alert takes the keys and the mouse until it is closed.
  if (helpAlertTakes(event)) return;
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      handleKey(event);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONUP:
      handleMouseStick(event);
      break;
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
    case SDL_CONTROLLERAXISMOTION:
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      handleController(event);
      break;
    default:
      break;
  }
}

void FlightGameRun::tick(double now, bool scripted) {
  if (ended_) return;
  auto& controller = session_.controller();
  // A script does not wait for a click: its clock starts with the flight.
  if (scripted && !game_ && session_.ready() && controller.startElevationPause) controller.startAfterLoading();
  // The flight starts once the descent after the click has landed.
  if (!game_ && session_.ready() && !controller.startElevationPause && !controller.animations().descending() &&
      session_.view() && controller.heightMap())
    startGame(now);
  if (game_) flyFrame(static_cast<float>(std::min(now - last_, 0.1)));
  last_ = now;
}

void FlightGameRun::present(SdlWindowSurface& surface, bool scripted, bool frameWanted) {
  auto* view = session_.view();
  if (scripted && game_ && view) {
    if (view->running()) view->stopRunLoop();
    if (frameWanted) view->render();
    return;
  }
  if (!view || !view->running()) surface.presentOverlayOnly();
}

int runFlightWindow(const FlightWindowSetup& setup) {
  std::optional<view::InputScript> script;
  if (!setup.script.empty()) {
    std::string error;
    script = view::InputScript::load(setup.script, error);
    if (!script) {
      std::fprintf(stderr, "error: script %s: %s\n", setup.script.c_str(), error.c_str());
      return kExitUsage;
    }
    platform::setLogEnabled(false);  // stdout carries the script's state lines
  }
  auto& m = settings::Manager::sharedInstance();
  const int width = m.environment().screenWidth, height = m.environment().screenHeight;
  AppWindow w;
  std::string error;
  if (!w.open("Panorama flight", AppWindow::Placement{width, height}, SDL_INIT_GAMECONTROLLER, nullptr, error)) {
    std::fprintf(stderr, "error: %s\n", error.c_str());
    return kExitFailure;
  }

  auto& loop = platform::RunLoop::main();
  if (script) loop.setManualClock(true);
  PanoramaSession session(w.surface(), width, height);
  FlightWindowSetup runSetup = setup;
  // The script's attitudes stand for the controller's motion sensor.
  if (script && script->hasSensors())
    runSetup.tiltRecording = std::make_shared<const platform::SensorRecording>(script->sensors);
  auto run = std::make_unique<FlightGameRun>(session, std::move(runSetup), width, height);
  bool quit = false, statePending = false;
  int exitStatus = kExitOk;
  std::vector<std::string> pendingCaptures;
  std::unique_ptr<ScriptRunner> runner;
  if (script) {
    ScriptRunner::Actions actions;
    actions.capture = [&](const std::string& file) { pendingCaptures.push_back(file); };
    actions.printState = [&] { statePending = true; };
    actions.quit = [&] { quit = true; };
    runner = std::make_unique<ScriptRunner>(std::move(*script), width, height, std::move(actions));
    run->started = [&] { runner->start(loop.now()); };
  }

  w.surface()->setOverlay([&] {
    beginImGuiFrame();
    run->draw(loop.now());
    endImGuiFrame();
    for (const auto& file : pendingCaptures)
      if (!writeWindowPng(w.window(), file)) {
        std::fprintf(stderr, "error: cannot write %s\n", file.c_str());
        exitStatus = kExitFailure;
        quit = true;
      }
    pendingCaptures.clear();
  });

  loop.scheduleRepeating(1.0 / 60, [&] {
    if (runner && pendingCaptures.empty()) runner->advance(loop.now());
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      ImGui_ImplSDL2_ProcessEvent(&event);
      if (event.type == SDL_QUIT) quit = true;
      if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE) quit = true;
      run->handleEvent(event);
    }
    if (run->leaveRequested()) quit = true;
    run->tick(loop.now(), runner != nullptr);
    if (statePending && run->flying()) {
      statePending = false;
      std::printf("%s\n", run->state().dump().c_str());
      std::fflush(stdout);
    }
    run->present(*w.surface(), runner != nullptr, !runner || !runner->idle(loop.now()) || !pendingCaptures.empty());
    if ((quit && pendingCaptures.empty()) || session.ended()) loop.stop();
  });
  loop.run();
  run->end();
  session.close();
  run.reset();
  return exitStatus;
}

}  // namespace app
