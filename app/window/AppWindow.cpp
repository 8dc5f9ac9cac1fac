#include "app/window/AppWindow.h"

#include <GLES3/gl3.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "app/window/Ui.h"
#include "platform/Image.h"
#include "platform/Log.h"

namespace app {

AppWindow::~AppWindow() {
  if (imgui_) {
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
  }
  surface_.reset();
  if (window_) SDL_DestroyWindow(window_);
  if (sdl_) SDL_Quit();
}

bool AppWindow::open(const char* title, const Placement& placement, uint32_t extraSubsystems,
                     const std::function<void()>& addFonts, std::string& error) {
  // The window's class (X11) and application id (Wayland) are the desktop entry's name.
  setenv("SDL_VIDEO_X11_WMCLASS", "panorama", 0);
  setenv("SDL_VIDEO_WAYLAND_WMCLASS", "panorama", 0);
  SDL_SetHint(SDL_HINT_APP_NAME, "Panorama");
  SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
  SDL_SetHint(SDL_HINT_OPENGL_ES_DRIVER, "1");
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // fingers come as fingers, not as a mouse
  if (SDL_Init(SDL_INIT_VIDEO | extraSubsystems) != 0) {
    error = std::string("cannot open a window: ") + SDL_GetError() + " (use --snapshot without a display)";
    return false;
  }
  sdl_ = true;
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  float dpi = 0;
  SDL_GetDisplayDPI(0, nullptr, &dpi, nullptr);
  ui::setScale(ui::scaleFromEnvironment(dpi));
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE;
  if (placement.maximized) flags |= SDL_WINDOW_MAXIMIZED;
  if (placement.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ =
      SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, placement.width, placement.height, flags);
  if (!window_) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return false;
  }
  // The layout's smallest size, as far as the display allows it.
  SDL_Rect usable{0, 0, 0, 0};
  const bool bounds = SDL_GetDisplayUsableBounds(SDL_GetWindowDisplayIndex(window_), &usable) == 0;
  const int minW = static_cast<int>(kWindowMinWidth * ui::scale()),
            minH = static_cast<int>(kWindowMinHeight * ui::scale());
  SDL_SetWindowMinimumSize(window_, bounds && usable.w > 0 ? std::min(minW, usable.w) : minW,
                           bounds && usable.h > 0 ? std::min(minH, usable.h) : minH);
  surface_ = std::make_shared<SdlWindowSurface>(window_);
  if (!surface_->createContext()) {
    error = "Failed to initialize OpenGL context";
    return false;
  }
  if (!surface_->makeCurrent()) {
    error = "Failed to set current OpenGL context";
    return false;
  }
  SDL_GL_SetSwapInterval(0);  // the frame clock paces the frames
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
  ui::applyTheme();
  // The interface font (the first font is the default) in the drawable's pixels: crisp where a
  // point has two pixels.
  int pointsW = 0, pointsH = 0, pixelsW = 0, pixelsH = 0;
  SDL_GetWindowSize(window_, &pointsW, &pointsH);
  SDL_GL_GetDrawableSize(window_, &pixelsW, &pixelsH);
  const float pixelRatio = pointsW > 0 && pixelsW > pointsW ? static_cast<float>(pixelsW) / pointsW : 1.0f;
  std::string fontError;
  if (ui::addInterfaceFont(ui::kFontPoints * ui::scale() * pixelRatio, fontError)) {
    io.FontGlobalScale = 1 / pixelRatio;
  } else {
    platform::warn("%s; the interface uses the toolkit's own font", fontError.c_str());
    io.Fonts->AddFontDefault();
  }
  if (addFonts) addFonts();
  ImGui_ImplSDL2_InitForOpenGL(window_, surface_->context());
  ImGui_ImplOpenGL3_Init("#version 300 es");
  imgui_ = true;
  return true;
}

AppWindow::Placement AppWindow::placement() const {
  Placement p;
  if (!window_) return p;
  const Uint32 flags = SDL_GetWindowFlags(window_);
  p.maximized = (flags & SDL_WINDOW_MAXIMIZED) != 0;
  p.fullscreen = (flags & SDL_WINDOW_FULLSCREEN) != 0;
  SDL_GetWindowSize(window_, &p.width, &p.height);
  return p;
}

void AppWindow::setFullscreen(bool on) {
  if (window_) SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

bool AppWindow::fullscreen() const { return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0; }

bool writeWindowPng(SDL_Window* window, const std::string& path) {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window, &w, &h);
  std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4), rgb(static_cast<size_t>(w) * h * 3);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c)
        rgb[(static_cast<size_t>(y) * w + x) * 3 + c] = rgba[(static_cast<size_t>(h - 1 - y) * w + x) * 4 + c];
  return platform::writePng(path, rgb.data(), w, h, 3);
}

void beginImGuiFrame(std::optional<ImVec2> pointer, int tabStep) {
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  if (pointer) ImGui::GetIO().MousePos = *pointer;
  ui::beforeFrame(tabStep);
  ImGui::NewFrame();
}

void endImGuiFrame() {
  ImGui::Render();
  ui::afterFrame();
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
  // The OpenGL3 backend asks one desktop-only state (polygon mode) per frame on GLES.
  while (glGetError() != GL_NO_ERROR) {
  }
}

}  // namespace app
