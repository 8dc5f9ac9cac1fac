#pragma once
// The program's window: SDL2 with an OpenGL ES 3 context through EGL, Dear ImGui on it (SDL2 and
// OpenGL3 backends), and a capture of what the window shows.
#include <SDL2/SDL.h>
#include <imgui.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/shell/WindowPlacement.h"
#include "app/window/SdlWindowSurface.h"

namespace app {

class AppWindow {
 public:
  AppWindow() = default;
  ~AppWindow();
  AppWindow(const AppWindow&) = delete;
  AppWindow& operator=(const AppWindow&) = delete;

  // Starts SDL (video and `extraSubsystems`), opens a resizable window of width × height points
  // (maximised or full screen as asked) with its context current and Dear ImGui ready: the
  // keyboard's navigation, the theme and the interface font at the display's scale. `addFonts`
  // runs after the interface font went into the atlas and before the backend builds the font
  // texture. False with `error` when it fails.
  using Placement = WindowPlacement;
  bool open(const char* title, const Placement& placement, uint32_t extraSubsystems,
            const std::function<void()>& addFonts, std::string& error);

  SDL_Window* window() const { return window_; }
  const std::shared_ptr<SdlWindowSurface>& surface() const { return surface_; }
  // The window's size in points, and its state as the user left it.
  Placement placement() const;
  // Full screen (the desktop's) or back to the window.
  void setFullscreen(bool on);
  bool fullscreen() const;

 private:
  SDL_Window* window_ = nullptr;
  std::shared_ptr<SdlWindowSurface> surface_;
  bool sdl_ = false, imgui_ = false;
};

// Reads the window's framebuffer (after a presented frame) and writes it as a PNG.
bool writeWindowPng(SDL_Window* window, const std::string& path);

// Starts and ends a Dear ImGui frame for the window's backends; the draw data is rendered at the end.
// `pointer` overrides the mouse position SDL reports (a script's pushed events do not move it).
// `tabStep`: the focus ring moves forward (+1, Tab) or back (-1, Shift+Tab) this frame.
void beginImGuiFrame(std::optional<ImVec2> pointer = std::nullopt, int tabStep = 0);
void endImGuiFrame();

}  // namespace app
