// The default command: opens a window with the panorama of --lat/--lon (and --date). Arrow keys
// turn the view and +/- change the time of day until the full view control is there.
#ifdef PANORAMA_WITH_GUI
#include <SDL2/SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <GLES3/gl3.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/Command.h"
#include "app/PanoramaSetup.h"
#include "app/window/LoadingScreenUi.h"
#include "app/window/PanoramaSession.h"
#include "app/window/SdlWindowSurface.h"
#include "platform/Image.h"
#include "platform/Log.h"
#include "platform/RunLoop.h"
#include "render/RenderModes.h"
#include "settings/Manager.h"

namespace {

constexpr float kTurnStep = static_cast<float>(M_PI / 36);       // 5°
constexpr float kElevationStep = static_cast<float>(M_PI / 90);  // 2°

// PANORAMA_WINDOW_CAPTURE="file.png:seconds" writes what the window shows at that time once
// (for looking at the window on machines without a screen, with SDL_VIDEODRIVER=offscreen).
void captureWindow(SDL_Window* window, double seconds) {
  static bool done = false;
  const char* spec = std::getenv("PANORAMA_WINDOW_CAPTURE");
  if (done || !spec) return;
  std::string text = spec;
  auto colon = text.rfind(':');
  const double at = colon == std::string::npos ? 3.0 : std::atof(text.c_str() + colon + 1);
  if (seconds < at) return;
  done = true;
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window, &w, &h);
  std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4), rgb(static_cast<size_t>(w) * h * 3);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c)
        rgb[(static_cast<size_t>(y) * w + x) * 3 + c] = rgba[(static_cast<size_t>(h - 1 - y) * w + x) * 4 + c];
  platform::writePng(text.substr(0, colon), rgb.data(), w, h, 3);
}

struct Window {
  SDL_Window* window = nullptr;
  std::shared_ptr<app::SdlWindowSurface> surface;
  bool imgui = false;

  ~Window() {
    if (imgui) {
      ImGui_ImplOpenGL3_Shutdown();
      ImGui_ImplSDL2_Shutdown();
      ImGui::DestroyContext();
    }
    surface.reset();
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
  }
};

int runWindow(const app::CommonOptions& options) {
  if (auto status = app::validatePosition(options)) return *status;
  bool dateError = false;
  auto date = app::parseDateOption(options.date, dateError);
  if (dateError) {
    std::fprintf(stderr, "error: --date must be YYYY-MM-DD or YYYY-MM-DDTHH:MM\n");
    return app::kExitUsage;
  }
  if (!app::setUpManager(options)) return app::kExitUsage;
  auto& m = settings::Manager::sharedInstance();

  SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
  SDL_SetHint(SDL_HINT_OPENGL_ES_DRIVER, "1");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "error: cannot open a window: %s (use --snapshot without a display)\n", SDL_GetError());
    return app::kExitFailure;
  }
  Window w;
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  const int width = m.environment().screenWidth, height = m.environment().screenHeight;
  w.window = SDL_CreateWindow("Panorama", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                              SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!w.window) {
    std::fprintf(stderr, "error: cannot open a window: %s\n", SDL_GetError());
    return app::kExitFailure;
  }
  w.surface = std::make_shared<app::SdlWindowSurface>(w.window);
  if (!w.surface->createContext()) {
    platform::log("Failed to initialize OpenGL context");
    return app::kExitFailure;
  }
  if (!w.surface->makeCurrent()) {
    platform::log("Failed to set current OpenGL context");
    return app::kExitFailure;
  }
  SDL_GL_SetSwapInterval(0);  // the frame clock paces the frames
  ImGui::CreateContext();
  ImGui::GetIO().IniFilename = nullptr;
  ImGui::StyleColorsDark();
  ImGui_ImplSDL2_InitForOpenGL(w.window, w.surface->context());
  ImGui_ImplOpenGL3_Init("#version 300 es");
  w.imgui = true;

  auto& loop = platform::RunLoop::main();
  app::PanoramaSession session(w.surface, width, height);
  session.open(static_cast<float>(*options.latitude), static_cast<float>(*options.longitude), date);
  const double started = loop.now();
  bool prepared = false, quit = false;
  std::string modeText;

  auto overlay = [&] {
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    auto& controller = session.controller();
    if (app::drawLoadingScreen(controller.loadingScreen, loop.now() - started, controller.disableGesture))
      controller.loadingHintButtonClicked();
    if (prepared && controller.loadingScreen.hidden && session.modes()) {
      const int minutes = session.minutesOfDay();
      app::drawKeyHelp(render::RenderModes::timeText(minutes / 60, minutes % 60).c_str(), modeText.c_str());
    }
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    // The OpenGL3 backend asks one desktop-only state (polygon mode) per frame on GLES.
    while (glGetError() != GL_NO_ERROR) {
    }
    captureWindow(w.window, loop.now() - started);
  };
  w.surface->setOverlay(overlay);

  auto handleKey = [&](SDL_Keycode key) {
    auto* view = session.view();
    if (!view || !prepared) return;
    auto& s = view->state();
    switch (key) {
      case SDLK_ESCAPE: quit = true; break;
      case SDLK_LEFT: session.look(std::fmod(s.yaw - kTurnStep + 2 * float(M_PI), 2 * float(M_PI)), s.roll); break;
      case SDLK_RIGHT: session.look(std::fmod(s.yaw + kTurnStep, 2 * float(M_PI)), s.roll); break;
      case SDLK_UP: session.look(s.yaw, std::min(s.roll + kElevationStep, float(M_PI / 2))); break;
      case SDLK_DOWN: session.look(s.yaw, std::max(s.roll - kElevationStep, -float(M_PI / 2))); break;
      case SDLK_PLUS: case SDLK_KP_PLUS: case SDLK_EQUALS: session.setTimeOfDay(session.minutesOfDay() + 15); break;
      case SDLK_MINUS: case SDLK_KP_MINUS: session.setTimeOfDay(session.minutesOfDay() - 15); break;
      case SDLK_m:
        if (session.modes()) {
          session.modes()->hooks.showAction = [&](const std::string& text) { modeText = text; };
          session.modes()->renderingButtonPressed();
        }
        break;
      default: break;
    }
  };

  // Events and the loading screen, also during the loading stages' spins.
  auto uiTick = [&] {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      ImGui_ImplSDL2_ProcessEvent(&event);
      if (event.type == SDL_QUIT) quit = true;
      if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE) quit = true;
      const bool overUi = ImGui::GetCurrentContext() && ImGui::GetIO().WantCaptureMouse;
      if (event.type == SDL_KEYDOWN) {
        if (prepared && session.controller().startElevationPause &&
            (event.key.keysym.sym == SDLK_SPACE || event.key.keysym.sym == SDLK_RETURN))
          session.controller().startAfterLoading();
        else
          handleKey(event.key.keysym.sym);
      }
      if (event.type == SDL_MOUSEBUTTONDOWN && !overUi && prepared && session.controller().startElevationPause)
        session.controller().startAfterLoading();
    }
    if (session.ready() && !prepared) {
      session.prepareView(m.fastMode ? 1 : m.startingDisplayMode);
      prepared = true;
    }
    if (!session.view() || !session.view()->running()) w.surface->presentOverlayOnly();
    if (quit || session.ended()) loop.stop();
  };
  loop.scheduleRepeating(1.0 / 60, uiTick);
  loop.run();
  session.close();  // removeAll: every GL object of the renderer deleted
  return app::kExitOk;
}

bool g_windowUnused = false;

app::Registrar registrar{app::Command{
    "window",
    [](CLI::App& cli) -> CLI::Option* {
      cli.footer(
          "Without a command flag the panorama of --lat/--lon opens in a window (SDL2, OpenGL ES 3). "
          "Click or press space to start; arrow keys turn the view, +/- change the time of day by 15 "
          "minutes, m switches real / design / night design, Esc quits. (Full view control comes later.)");
      (void)g_windowUnused;
      return nullptr;
    },
    runWindow, 1000}};

}  // namespace
#endif
