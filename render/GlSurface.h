#pragma once
// Where the renderer's OpenGL ES 3 context comes from and where finished frames go: a
// surfaceless EGL context for headless rendering, or a window (app/window).
#include <GLES3/gl3.h>

#include <memory>

namespace render {

class GlSurface {
 public:
  virtual ~GlSurface() = default;
  // Creates the OpenGL ES 3 context; false on failure.
  virtual bool createContext() = 0;
  // Makes it current on this thread; false on failure.
  virtual bool makeCurrent() = 0;
  // Shows the finished frame held by `framebuffer` (width × height pixels); framebuffer 0 is the
  // window's own, already drawn.
  virtual void present(GLuint framebuffer, int width, int height) = 0;
  // True when a frame of width × height can be drawn straight into the window's framebuffer (0),
  // sparing the copy from the renderer's final target.
  virtual bool drawsStraightToWindow(int width, int height) { return false; }
};

// Headless: an EGL context on Mesa's surfaceless platform (no display, no window). Frames stay
// in the renderer's final target, where snapshots read them.
class SurfacelessSurface : public GlSurface {
 public:
  SurfacelessSurface() = default;
  ~SurfacelessSurface() override;
  SurfacelessSurface(const SurfacelessSurface&) = delete;
  SurfacelessSurface& operator=(const SurfacelessSurface&) = delete;

  bool createContext() override;
  bool makeCurrent() override;
  void present(GLuint framebuffer, int width, int height) override;

 private:
  void* display_ = nullptr;
  void* context_ = nullptr;
};

// A shared surfaceless surface with its context created and current, or null (logged).
std::shared_ptr<SurfacelessSurface> makeSurfacelessSurface();

}  // namespace render
