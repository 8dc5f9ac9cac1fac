#pragma once
// The window side of the renderer: an OpenGL ES 3 context made by SDL2 on its window, and the
// present that copies the renderer's final target to the window, draws the overlay (the loading
// screen and help, with Dear ImGui) and swaps.
#include <SDL2/SDL.h>

#include <cstdint>
#include <functional>

#include "render/GlSurface.h"

namespace app {

class SdlWindowSurface : public render::GlSurface {
 public:
  explicit SdlWindowSurface(SDL_Window* window) : window_(window) {}
  ~SdlWindowSurface() override;

  bool createContext() override;  // once; later calls keep the context
  bool makeCurrent() override;
  void present(GLuint framebuffer, int width, int height) override;
  bool drawsStraightToWindow(int width, int height) override;

  SDL_GLContext context() const { return context_; }
  SDL_Window* window() const { return window_; }
  // Drawn over every presented frame, into the window's framebuffer.
  void setOverlay(std::function<void()> overlay) { overlay_ = std::move(overlay); }
  // Clears the window and draws only the overlay (while no renderer exists yet).
  void presentOverlayOnly();
  // Frames shown in the window so far, by either present.
  uint64_t framesPresented() const { return frames_; }

 private:
  SDL_Window* window_;
  SDL_GLContext context_ = nullptr;
  std::function<void()> overlay_;
  uint64_t frames_ = 0;
};

}  // namespace app
