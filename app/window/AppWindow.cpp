#include "app/window/AppWindow.h"

#include <GLES3/gl3.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <vector>

#include "platform/Image.h"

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

bool AppWindow::open(const char* title, int width, int height, uint32_t extraSubsystems,
                     const std::function<void()>& addFonts, std::string& error) {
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
  window_ = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                             SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window_) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return false;
  }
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
  ImGui::GetIO().IniFilename = nullptr;
  ImGui::StyleColorsDark();
  ImGui::GetIO().Fonts->AddFontDefault();  // the first font is the interface's default
  if (addFonts) addFonts();
  ImGui_ImplSDL2_InitForOpenGL(window_, surface_->context());
  ImGui_ImplOpenGL3_Init("#version 300 es");
  imgui_ = true;
  return true;
}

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

void beginImGuiFrame(std::optional<ImVec2> pointer) {
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  if (pointer) ImGui::GetIO().MousePos = *pointer;
  ImGui::NewFrame();
}

void endImGuiFrame() {
  ImGui::Render();
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
  // The OpenGL3 backend asks one desktop-only state (polygon mode) per frame on GLES.
  while (glGetError() != GL_NO_ERROR) {
  }
}

}  // namespace app
