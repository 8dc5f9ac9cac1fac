#include "app/window/SdlWindowSurface.h"

#include <GLES3/gl3.h>

#include "platform/LoadedModules.h"

namespace app {

SdlWindowSurface::~SdlWindowSurface() {
  if (context_) SDL_GL_DeleteContext(context_);
}

bool SdlWindowSurface::createContext() {
  if (context_) return true;
  context_ = SDL_GL_CreateContext(window_);
  if (context_) platform::keepLoadedModulesForLeakReport();
  return context_ != nullptr;
}

bool SdlWindowSurface::makeCurrent() {
  if (!context_) return false;
  if (SDL_GL_GetCurrentContext() == context_) return true;
  return SDL_GL_MakeCurrent(window_, context_) == 0;
}

void SdlWindowSurface::present(GLuint framebuffer, int width, int height) {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  if (framebuffer != 0) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, width, height, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_LINEAR);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, w, h);
  if (overlay_) overlay_();
  SDL_GL_SwapWindow(window_);
  ++frames_;
}

bool SdlWindowSurface::drawsStraightToWindow(int width, int height) {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return w == width && h == height;
}

void SdlWindowSurface::presentOverlayOnly() {
  if (!makeCurrent()) return;
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, w, h);
  glClearColor(0.06f, 0.08f, 0.12f, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  if (overlay_) overlay_();
  SDL_GL_SwapWindow(window_);
  ++frames_;
}

}  // namespace app
