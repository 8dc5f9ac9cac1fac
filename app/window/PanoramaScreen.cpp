#include "app/window/PanoramaScreen.h"

#include <backends/imgui_impl_sdl.h>

#include <cmath>

#include "app/window/Basic360Screen.h"
#include "app/window/LoadingScreenUi.h"
#include "app/window/SdlGyroMotion.h"
#include "app/window/SdlInput.h"
#include "app/window/ViewControlUi.h"
#include "labels/LabelDrawing.h"
#include "labels/LabelOverlay.h"
#include "net/Downloader.h"
#include "platform/LocaleText.h"
#include "platform/Localization.h"
#include "render/RenderModes.h"

namespace app {

PanoramaScreen::PanoramaScreen(ShellContext& context, const PanoramaRequest& request) : c_(context) {
  session_ = std::make_unique<PanoramaSession>(c_.window.surface(), c_.width, c_.height);
  if (c_.runner) session_->setMemoryPressureSource([this] { return c_.scriptMemoryPressure; });
  session_->open(static_cast<float>(request.latitude), static_cast<float>(request.longitude), request.date,
                 request.trueLocalization, request.performanceTest);
#ifdef PANORAMA_WITH_QUIZ
  quiz_ = std::make_unique<QuizWindow>(*session_, &c_.ar);
#endif
  finder_ = std::make_unique<PanoramaFinder>(*session_);
  started_ = c_.loop.now();
}

PanoramaScreen::~PanoramaScreen() { close(); }

void PanoramaScreen::closeScreens() {
  c_.ar.leave();
  finder_.reset();
  detailView_.reset();
#ifdef PANORAMA_WITH_QUIZ
  quiz_.reset();
#endif
}

void PanoramaScreen::close() {
  if (closed_) return;
  closeScreens();
  session_->close();  // removeAll: every GL object of the renderer deleted
  session_.reset();
  closed_ = true;
}

void PanoramaScreen::backToMenu() {
  close();
  c_.menu.panoramaEnded();
}

void PanoramaScreen::panoramaEnded() {
  const auto ending = session_->ending();
  using Kind = PanoramaSession::Ending::Kind;
  if (!ending || ending->kind == Kind::Finished) {
    backToMenu();
    return;
  }
  close();
  if (ending->kind == Kind::Restart) c_.menu.panoramaRestart(ending->latitude, ending->longitude);
  if (ending->kind == Kind::MemoryWarning) c_.menu.panoramaMemoryWarning();
  if (ending->kind == Kind::PerformanceTest) c_.menu.performanceTestFinished(ending->passed);
}

bool PanoramaScreen::quizRunning() const {
#ifdef PANORAMA_WITH_QUIZ
  return quiz_ && quiz_->active();
#else
  return false;
#endif
}

// ---- input ----------------------------------------------------------------------------------------

void PanoramaScreen::route(const SDL_Event& event) {
  auto& session = *session_;
  idle_.activity(c_.loop.now());
  if (finder_ && finder_->open()) {
    if (event.type == SDL_KEYDOWN) handleKey(event.key.keysym.sym);
    return;  // its screen takes its input through Dear ImGui
  }
  const bool overUi = ImGui::GetCurrentContext() && ImGui::GetIO().WantCaptureMouse;
  const bool waitingForStart = prepared_ && session.controller().startElevationPause;
  // In AR the zoom keys and the wheel are AR's pinch, not the panorama's zoom.
  if (prepared_ && c_.ar.handleZoomEvent(event, modeText_)) return;
  if (event.type == SDL_KEYDOWN) {
    const auto key = event.key.keysym.sym;
    if (waitingForStart && (key == SDLK_SPACE || key == SDLK_RETURN))
      session.controller().startAfterLoading();
    else
      handleKey(key);
    if (closed_) return;  // went back to the menu
  }
  if (event.type == SDL_MOUSEBUTTONDOWN && !overUi && waitingForStart) {
    session.controller().startAfterLoading();
    return;
  }
#ifdef PANORAMA_WITH_QUIZ
  // While a quiz runs its markers come first, also where the panorama's own buttons lie beneath.
  if (event.type == SDL_MOUSEBUTTONDOWN && event.button.button == SDL_BUTTON_LEFT && quiz_ &&
      (quiz_->active() || !overUi) &&
      quiz_->click(static_cast<float>(event.button.x), static_cast<float>(event.button.y)))
    return;
#endif
  const bool mouse = event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP ||
                     event.type == SDL_MOUSEMOTION || event.type == SDL_MOUSEWHEEL;
  // A press on a button of the interface is the button's; its release ends any drag.
  if (mouse && overUi && event.type != SDL_MOUSEBUTTONUP) return;
  if (auto input = toInputEvent(event, c_.width, c_.height, c_.loop.now())) session.handleInput(*input);
}

void PanoramaScreen::handleKey(SDL_Keycode key) {
  if (finder_ && finder_->open()) {
    if (key == SDLK_ESCAPE) finder_->escape();
    return;
  }
  auto& session = *session_;
  switch (key) {
    case SDLK_ESCAPE:
      // At any stage: loading runs in steps of its own between the window's ticks.
      backToMenu();
      break;
#ifdef PANORAMA_WITH_QUIZ
    case SDLK_g:
      if (prepared_ && quiz_) quiz_->start();
      break;
    case SDLK_RETURN:
      if (quiz_) quiz_->confirmAlert();
      break;
#endif
    case SDLK_r:
    case SDLK_t:
      if (prepared_) modeText_ = c_.ar.toggle(session, key == SDLK_t);
      break;
    case SDLK_p:
      if (prepared_ && c_.ar.active()) modeText_ = c_.ar.togglePause(session);
      break;
    case SDLK_m:
      if (session.modes()) {
        session.modes()->hooks.showAction = [this](const std::string& text) { modeText_ = text; };
        session.modes()->renderingButtonPressed();
      }
      break;
    // Search by name and the map, to find a place of the panorama.
    case SDLK_f:
      if (prepared_ && finder_) finder_->searchPressed(quizRunning());
      break;
    case SDLK_c:
      if (prepared_ && finder_) finder_->mapPressed(quizRunning(), c_.width, c_.height);
      break;
    // The labels: the focus fan or the skyline.
    case SDLK_l:
      if (prepared_) session.switchLabelLayout();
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
}

// ---- ticks ----------------------------------------------------------------------------------------

platform::Sensors PanoramaScreen::sensors() const {
  platform::Sensors s;
  if (c_.recording) {
    s.location = std::make_unique<platform::ReplayLocationService>(c_.recording);
    s.motion = std::make_unique<platform::ReplayMotionSensor>(c_.recording);
  } else if (c_.runner) {
    // A script's window has only the script's sensors.
    s.location = std::make_unique<platform::NoLocationService>();
    s.motion = std::make_unique<platform::NoMotionSensor>();
  } else {
    s = platform::Sensors::create();
    if (!s.motion || !s.motion->available())
      if (auto gyro = makeSdlGyroMotionSensor()) s.motion = std::move(gyro);
  }
  return s;
}

void PanoramaScreen::prepare() {
  auto& session = *session_;
  session.prepareView(c_.manager.fastMode ? 1 : c_.manager.startingDisplayMode);
  session.startViewControl(sensors());
  detailView_ = attachDetailView(session, c_.labelFont);
  // The detail view's visit, back and move run the camera flights; it shows their 360° view.
  if (detailView_) {
    detailView_->handlers.visit = [&session](const info::DescribedPoint& p) { session.visitPoint(p); };
    detailView_->handlers.back = [&session] { session.back360(); };
    detailView_->handlers.move = [&session](float lat, float lon) { session.moveObserverTo(lat, lon); };
    detailView_->handlers.restart = [this](float lat, float lon) { reloadAt_ = std::make_pair(lat, lon); };
    session.setTarget360Screen(detailView_.get());
  }
  prepared_ = true;
  if (c_.runner && !c_.runner->started()) c_.runner->start(c_.loop.now());
  // A script's window draws its frames itself, when its steps need them; without a script the
  // view draws only while something changes.
  if (c_.runner && session.view()) session.view()->stopRunLoop();
  if (!c_.runner && session.view()) session.view()->setFrameGate([this] { return frameWanted(); });
}

// Something moves while the view's state changes from frame to frame (the camera's inertia, a
// flight, labels fading, the minute), the motion sensor or AR steers the view, a quiz runs or a
// download is under way; otherwise a frame now and then (IdleFrames).
namespace {
// At rest the panorama shows a frame this often, for anything that changed without its state
// saying so (a frame of the software renderer costs a tenth of a second).
constexpr double kPanoramaRestSeconds = 5.0;
}  // namespace

bool PanoramaScreen::frameWanted() {
  const double now = c_.loop.now();
  auto& session = *session_;
  if (session.ended()) return true;
  nlohmann::ordered_json state = session.state();
  const bool steered = (state["mode"] == "sensor" && state["motion_sensor"] == true) || c_.ar.active();
  const auto& loading = session.controller().loadingScreen;
  // Loading shows its progress at the full rate; "click to start" blinks once a second, a frame
  // at each change (the loading screen's clock starts with the screen).
  const bool waitingForClick = !loading.hidden && loading.clickToStartBlinking;
  const int blinkPhase = waitingForClick ? static_cast<int>(std::floor(blinkAlpha(now - started_) * 2)) : -1;
  const bool blinked = blinkPhase != blinkPhase_;
  blinkPhase_ = blinkPhase;
  std::string fingerprint = state.dump();
  if (fingerprint != fingerprint_ || steered || quizRunning() || net::Downloader::runningCount() > 0 ||
      (!loading.hidden && !waitingForClick))
    idle_.activity(now);
  fingerprint_ = std::move(fingerprint);
  return idle_.frameWanted(now, kPanoramaRestSeconds) || blinked;
}

ShellTransition PanoramaScreen::tick(double now) {
  auto& session = *session_;
  // A performance test shows the loaded area from above and ends by itself: nothing to prepare.
  if (session.ready() && !prepared_ && !session.controller().opening().isPerformanceTest) prepare();
  if (reloadAt_) {
    // The screens over the panorama go before it ends, as for "back".
    const auto [latitude, longitude] = *reloadAt_;
    reloadAt_.reset();
    closeScreens();
    session.restartAt(latitude, longitude);
    panoramaEnded();
    return {ShellTransition::To::kMenu};
  }
  session.tick(now);
  c_.ar.tick();
  return {};
}

void PanoramaScreen::resized(int width, int height) {
  if (session_) session_->resize(width, height);
}

ShellTransition PanoramaScreen::afterFrame() {
  if (!session_->ended()) return {};
  panoramaEnded();
  return {ShellTransition::To::kMenu};
}

std::optional<nlohmann::ordered_json> PanoramaScreen::state() const {
  auto j = session_->state();
  j["ar"] = c_.ar.state();
  if (finder_) j["finder"] = finder_->state();
#ifdef PANORAMA_WITH_QUIZ
  j["quiz"] = quiz_ ? quiz_->state() : nlohmann::ordered_json(nullptr);
#endif
  return j;
}

void PanoramaScreen::present(bool frameWanted) {
  auto& session = *session_;
  if (prepared_ && c_.runner && session.view()) {
    if (frameWanted) session.view()->render();
  } else if (!session.view() || !session.view()->running()) {
    c_.window.surface()->presentOverlayOnly();
  }
}

// ---- drawing --------------------------------------------------------------------------------------

void PanoramaScreen::drawOverlay(double now) {
  auto& controller = session_->controller();
  if (drawLoadingScreen(controller.loadingScreen, now - started_, controller.disableGesture))
    controller.loadingHintButtonClicked();
  // Search or the map over the panorama: only their screen takes input.
  if (prepared_ && finder_ && finder_->open())
    finder_->draw(c_.width, c_.height);
  else if (prepared_ && controller.loadingScreen.hidden && session_->modes())
    drawViewScreens(now);
}

// The labels, the key hints, the view's buttons and the screens over the view.
void PanoramaScreen::drawViewScreens(double now) {
  auto& session = *session_;
  const int minutes = session.minutesOfDay();
  const std::string time = platform::formatTime(minutes / 60, minutes % 60);
  if (c_.labelFont) {
    if (auto* labels = session.overlay()) {
      labels::useFontForLayout(*labels, c_.labelFont);
      labels::drawLabelOverlay(ImGui::GetBackgroundDrawList(), c_.labelFont, *labels);
    }
  }
  drawKeyHelp(time.c_str(), modeText_.c_str());
  ViewControlUiInput ui;
  ui.control = &session.control();
  ui.motionAvailable = session.motionAvailable();
  ui.timeText = time;
  ui.actionText = session.actionText();
  ui.actionAge = session.actionTime() < 0 ? 1e9 : now - session.actionTime();
  // In search mode its action label stays.
  if (session.searchMode() && session.actionText() == platform::tr("search mode")) ui.actionAge = 1;
  ui.searchMode = session.searchMode();
  ui.skylineLabels = session.labelLayout() == labels::LabelLayout::kSkyline;
  const auto pressed = drawViewControls(ui);
  if (pressed.labelLayoutPressed) session.switchLabelLayout();
  if (pressed.searchPressed) finder_->searchPressed(quizRunning());
  if (pressed.mapPressed) finder_->mapPressed(quizRunning(), c_.width, c_.height);
  auto& control = session.control();
  if (pressed.sensorPressed) control.vrModeButtonPressed();
  if (pressed.touchPressed) control.vrManualModeButtonPressed();
  if (pressed.calibrateOK) control.calibrateOKButtonPressed();
  if (pressed.calibrateBack) control.calibrateBackButtonPressed();
  if (detailView_) detailView_->draw(static_cast<float>(c_.width), static_cast<float>(c_.height));
  // The 360° view around a visited point, while no detail view shows it.
  else if (drawBasic360Screen(session.basic360Screen(), static_cast<float>(c_.width)))
    session.back360();
#ifdef PANORAMA_WITH_QUIZ
  if (quiz_) quiz_->draw(c_.labelFont);
#endif
}

}  // namespace app
