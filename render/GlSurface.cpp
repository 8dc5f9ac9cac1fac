#include "render/GlSurface.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include "platform/LoadedModules.h"
#include "platform/Log.h"

namespace render {

SurfacelessSurface::~SurfacelessSurface() {
  auto display = static_cast<EGLDisplay>(display_);
  if (!display) return;
  eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  if (context_) eglDestroyContext(display, static_cast<EGLContext>(context_));
  eglTerminate(display);
  eglReleaseThread();
}

bool SurfacelessSurface::createContext() {
  auto getPlatformDisplay =
      reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (!getPlatformDisplay) return false;
  EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (display == EGL_NO_DISPLAY) return false;
  EGLint major = 0, minor = 0;
  if (!eglInitialize(display, &major, &minor)) return false;
  display_ = display;
  if (!eglBindAPI(EGL_OPENGL_ES_API)) return false;
  const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_SURFACE_TYPE, EGL_PBUFFER_BIT,
                                     EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
  if (!eglChooseConfig(display, configAttributes, &config, 1, &count) || count == 0) config = EGL_NO_CONFIG_KHR;
  const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
  EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
  if (context == EGL_NO_CONTEXT) return false;
  context_ = context;
  platform::keepLoadedModulesForLeakReport();
  return true;
}

bool SurfacelessSurface::makeCurrent() {
  if (!display_ || !context_) return false;
  return eglMakeCurrent(static_cast<EGLDisplay>(display_), EGL_NO_SURFACE, EGL_NO_SURFACE,
                        static_cast<EGLContext>(context_)) == EGL_TRUE;
}

void SurfacelessSurface::present(GLuint, int, int) { glFlush(); }

std::shared_ptr<SurfacelessSurface> makeSurfacelessSurface() {
  auto surface = std::make_shared<SurfacelessSurface>();
  if (!surface->createContext()) {
    platform::warn("Failed to initialize OpenGL context");
    return nullptr;
  }
  if (!surface->makeCurrent()) {
    platform::warn("Failed to set current OpenGL context");
    return nullptr;
  }
  return surface;
}

}  // namespace render
