#include "app/window/WindowShell.h"

#include <backends/imgui_impl_sdl.h>

#include <cstdio>
#include <cstdlib>

#include "app/Command.h"
#include "app/window/FlightScreen.h"
#include "app/window/PanoramaScreen.h"
#include "app/window/PhotoNamesScreen.h"
#include "app/window/Ui.h"
#include "net/Downloader.h"
#include "platform/Log.h"

namespace app {

namespace {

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
  writeWindowPng(window, text.substr(0, colon));
}

}  // namespace

WindowShell::WindowShell(ShellContext& context, std::optional<PanoramaRequest> openAt) : c_(context) {
  started_ = c_.loop.now();
  normal_ = c_.window.placement();
  if (openAt) open(*openAt);
  c_.window.surface()->setOverlay([this] { drawOverlay(); });
}

WindowShell::~WindowShell() {
  c_.window.surface()->setOverlay(nullptr);
  c_.ar.leave();
  screen_.reset();
}

int WindowShell::run() {
  tickTimer_ = c_.loop.scheduleRepeating(kTickSeconds, [this] { tick(); });
  if (!c_.runner) {
    // A task posted from another thread (an answer, a photo read) ends the menu's wait for events.
    wakeEvent_ = SDL_RegisterEvents(1);
    if (wakeEvent_ != static_cast<Uint32>(-1)) {
      c_.loop.setWakeHook([type = wakeEvent_] {
        SDL_Event e{};
        e.type = type;
        SDL_PushEvent(&e);
      });
    }
  }
  c_.loop.run();
  c_.loop.setWakeHook(nullptr);
  c_.ar.leave();
  screen_.reset();  // the panorama's or the game's: every GL object of its renderer deleted
  // The next start opens the window as it is left.
  WindowPlacement left = c_.window.placement();
  if (!left.maximized && !left.fullscreen) normal_ = left;
  left.width = normal_.width;
  left.height = normal_.height;
  if (!rememberPlacement(c_.manager.defaults(), left)) platform::warn("the window's size could not be kept");
  return exitStatus_;
}

void WindowShell::open(const PanoramaRequest& request) {
  if (request.planeGame) {
    screen_ = FlightScreen::open(c_, request);
    return;
  }
  screen_ = std::make_unique<PanoramaScreen>(c_, request);
  started_ = c_.loop.now();
}

bool WindowShell::frameWanted() const {
  return !c_.runner || !c_.runner->idle(c_.loop.now()) || !pendingCaptures_.empty();
}

// ---- one tick ------------------------------------------------------------------------------------

void WindowShell::tick() {
  const double now = c_.loop.now();
  advanceScript();
  pollEvents();
  if (!screen_) menuTick();
  if (!screen_) {
    if (statePending_) printStateLine();
    // While the menu waits for work of real time, the window keeps drawing as without a script.
    if (c_.runner ? menuAwaitsWork_ || frameWanted() : menuFrameWanted(now))
      c_.window.surface()->presentOverlayOnly();
    else
      waitForEvents(now);
    if (quit_ && pendingCaptures_.empty()) c_.loop.stop();
    return;
  }
  const auto transition = screen_->tick(now);
  if (transition.to == ShellTransition::To::kMenu) {
    screen_.reset();
    return;
  }
  if (transition.to == ShellTransition::To::kSkip) return;
  if (statePending_) printStateLine();
  screen_->present(frameWanted());
  if (quit_ && pendingCaptures_.empty()) {
    c_.loop.stop();
  } else if (screen_->afterFrame().to == ShellTransition::To::kMenu) {
    screen_.reset();
  }
}

bool WindowShell::menuFrameWanted(double now) {
  std::string fingerprint = c_.menu.state().dump();
  if (fingerprint != menuFingerprint_ || menuAwaitsWork_ || statePending_ || quit_) idle_.activity(now);
  menuFingerprint_ = std::move(fingerprint);
  return idle_.frameWanted(now);
}

// Sleeps until the window's next event, the run loop's next task or the safety frame. The ticks
// missed meanwhile are not made up for: the next comes one interval after the wait.
void WindowShell::waitForEvents(double now) {
  const double seconds =
      idle_.waitSeconds(now, c_.loop.secondsUntilNextTask(tickTimer_).value_or(IdleFrames::kSafetySeconds));
  if (seconds < kTickSeconds) return;
  SDL_WaitEventTimeout(nullptr, static_cast<int>(seconds * 1000));
  c_.loop.cancel(tickTimer_);
  tickTimer_ = c_.loop.scheduleRepeating(kTickSeconds, [this] { tick(); });
}

void WindowShell::advanceScript() {
  auto* runner = c_.runner;
  const double now = c_.loop.now();
  if (runner && !runner->started() && !screen_) runner->start(now);  // the menu is ready at once
  // On the manual clock the menu's script waits for the service's answers and the photo picker,
  // which take real time (the window keeps drawing meanwhile, as it does without a script).
  menuAwaitsWork_ = !screen_ && (net::Downloader::runningCount() > 0 || c_.menu.working());
  const bool screenWorks = screen_ && screen_->working();
  if (runner && screenWorks) runner->hold(now);
  if (runner && pendingCaptures_.empty() && !menuAwaitsWork_ && !screenWorks) runner->advance(now);
}

void WindowShell::windowEvent(const SDL_Event& event) {
  if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) resized();
  if (event.type != SDL_KEYDOWN) return;
  const SDL_Keycode key = event.key.keysym.sym;
  if (key == SDLK_F11) c_.window.setFullscreen(!c_.window.fullscreen());
  if (key == SDLK_TAB) tabStep_ = (event.key.keysym.mod & KMOD_SHIFT) ? -1 : 1;
}

void WindowShell::resized() {
  int w = 0, h = 0;
  SDL_GetWindowSize(c_.window.window(), &w, &h);
  if (w <= 0 || h <= 0 || (w == c_.width && h == c_.height)) return;
  c_.width = w;
  c_.height = h;
  const WindowPlacement now = c_.window.placement();
  if (!now.maximized && !now.fullscreen) normal_ = now;
  if (c_.runner) c_.runner->setViewSize(w, h);
  if (screen_) screen_->resized(w, h);
}

void WindowShell::pollEvents() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    // A posted task's wake-up is no input: what it changes shows in the menu's state.
    if (wakeEvent_ != 0 && event.type == wakeEvent_) continue;
    idle_.activity(c_.loop.now());
    ImGui_ImplSDL2_ProcessEvent(&event);
    windowEvent(event);
    if (event.type == SDL_MOUSEMOTION) scriptPointer_ = ImVec2(event.motion.x, event.motion.y);
    if (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP)
      scriptPointer_ = ImVec2(event.button.x, event.button.y);
    if (event.type == SDL_QUIT) quit_ = true;
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE) quit_ = true;
    if (!screen_) {
      // The menu takes its input through Dear ImGui; Escape goes back (and quits from the menu).
      if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE) c_.menu.escape();
      continue;
    }
    screen_->route(event);
    if (screen_->ended()) screen_.reset();  // went back to the menu
  }
}

void WindowShell::menuTick() {
  if (auto request = c_.menu.takePanorama()) open(*request);
  if (auto photo = c_.menu.takePhotoNames()) screen_ = std::make_unique<PhotoNamesScreen>(c_, std::move(*photo));
  if (c_.menu.quitRequested()) quit_ = true;
}

void WindowShell::printStateLine() {
  statePending_ = false;
  std::optional<nlohmann::ordered_json> state = screen_ ? screen_->state() : c_.menu.state();
  if (!state) return;
  // The frames the window has shown so far, which tell how much a script's wait drew.
  if (state->is_object()) {
    (*state)["window_frames"] = c_.window.surface()->framesPresented();
    (*state)["window"] = windowState();
  }
  std::printf("%s\n", state->dump().c_str());
  std::fflush(stdout);
}

nlohmann::ordered_json WindowShell::windowState() const {
  const WindowPlacement p = c_.window.placement();
  int pixelsW = 0, pixelsH = 0;
  SDL_GL_GetDrawableSize(c_.window.window(), &pixelsW, &pixelsH);
  nlohmann::ordered_json j;
  j["width"] = c_.width;
  j["height"] = c_.height;
  j["pixels"] = {pixelsW, pixelsH};
  j["scale"] = ui::scale();
  j["maximized"] = p.maximized;
  j["fullscreen"] = p.fullscreen;
  j["focus"] = ui::focusedWidget();
  j["texts"] = ui::textsState();
  return j;
}

// ---- drawing -------------------------------------------------------------------------------------

void WindowShell::drawOverlay() {
  const double now = c_.loop.now();
  beginImGuiFrame(c_.runner ? scriptPointer_ : std::nullopt, tabStep_);
  tabStep_ = 0;
  if (!screen_)
    c_.menu.draw(c_.width, c_.height, now);
  else
    screen_->drawOverlay(now);
  endImGuiFrame();
  captureWindowFromEnvironment(c_.window.window(), now - started_);
  writeCaptures();
}

void WindowShell::writeCaptures() {
  for (const auto& file : pendingCaptures_) {
    if (!writeWindowPng(c_.window.window(), file)) {
      std::fprintf(stderr, "error: cannot write %s\n", file.c_str());
      exitStatus_ = kExitFailure;
      quit_ = true;
    }
  }
  pendingCaptures_.clear();
}

}  // namespace app
