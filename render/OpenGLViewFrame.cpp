// The frame: camera matrices, the visible terrain blocks, the background (sky, stars, moon) where
// the terrain leaves it, and the final composition with the edges.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <initializer_list>
#include <limits>

#include "render/BlockSelection.h"
#include "render/GlTextures.h"
#include "render/OpenGLView.h"
#include "terrain/ChunkLevelChoice.h"

namespace render {

namespace {

// How far below the skyline, in pixels, a chunk's highest point must stay for the coarser tolerance.
constexpr float kSkylineMarginPixels = 2;

void store(float* out, const glm::mat4& m) { std::memcpy(out, glm::value_ptr(m), 16 * sizeof(float)); }

// Enables exactly the attribute locations of the draw (the others would read stale pointers).
void useAttributes(std::initializer_list<GLint> locations) {
  bool used[8] = {false};
  for (GLint l : locations)
    if (l >= 0 && l < 8) used[l] = true;
  for (GLuint l = 0; l < 8; ++l) {
    if (used[l])
      glEnableVertexAttribArray(l);
    else
      glDisableVertexAttribArray(l);
  }
}

void pointer(GLint location, int size, int stride, int offset) {
  if (location < 0) return;
  glVertexAttribPointer(static_cast<GLuint>(location), size, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(static_cast<intptr_t>(offset)));
}

struct Uniforms {
  const GlProgram& p;
  void m4(const char* n, const float* m) const {
    GLint l = p.uniform(n);
    if (l >= 0) glUniformMatrix4fv(l, 1, GL_FALSE, m);
  }
  void f1(const char* n, float v) const {
    GLint l = p.uniform(n);
    if (l >= 0) glUniform1f(l, v);
  }
  void f2(const char* n, float a, float b) const {
    GLint l = p.uniform(n);
    if (l >= 0) glUniform2f(l, a, b);
  }
  void f3(const char* n, float a, float b, float c) const {
    GLint l = p.uniform(n);
    if (l >= 0) glUniform3f(l, a, b, c);
  }
  void f4(const char* n, float a, float b, float c, float d) const {
    GLint l = p.uniform(n);
    if (l >= 0) glUniform4f(l, a, b, c, d);
  }
  void i1(const char* n, int v) const {
    GLint l = p.uniform(n);
    if (l >= 0) glUniform1i(l, v);
  }
};

// Processor time used so far by the whole process, every thread counted.
double processCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void bindTexture(int unit, GLenum target, GLuint texture) {
  glActiveTexture(GL_TEXTURE0 + unit);
  glBindTexture(target, texture);
}

}  // namespace

void OpenGLView::render() {
  if (!surface_->makeCurrent()) return;
  // This frame's picture: one copy of the scene model, which nothing changes while it is drawn.
  frame_ = sceneModel_->frame();
  const scene::FrameState& s = frame_;
  eyeVector_ = {std::cos(s.roll) * std::sin(s.yaw), std::sin(s.roll), -std::cos(s.roll) * std::cos(s.yaw)};

  computeCameraMatrices();
  computeShadowMap();
  followCameraMotion();

  double mark = 0, cpuMark = 0;
  // With pass timing on, the time since the previous mark once the GL work so far is done.
  auto lap = [&](double* into, double* cpuInto) {
    if (!timePasses) return;
    glFinish();
    const double now = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    const double cpuNow = processCpuSeconds();
    if (into) *into = (now - mark) * 1000;
    if (cpuInto) *cpuInto = (cpuNow - cpuMark) * 1000;
    mark = now;
    cpuMark = cpuNow;
  };
  lap(nullptr, nullptr);
  // AR: the camera picture first; it shows wherever the scene leaves the sky.
  if (s.ARMode) buildARFrame();
  glClearColor(0, 0, 0, 1);
  glViewport(0, 0, sceneWidth(), sceneHeight());
  glBindFramebuffer(GL_FRAMEBUFFER, frameSceneFBO());
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // The scene in AR covers the picture's viewport, so that both share one projection.
  if (s.ARMode && arState_.arViewport.width > 0 && arState_.arViewport.height > 0) {
    const scene::ArViewport& v = arState_.arViewport;
    glViewport(static_cast<GLint>(std::lround(v.x)), static_cast<GLint>(std::lround(v.y)),
               static_cast<GLsizei>(std::lround(v.width)), static_cast<GLsizei>(std::lround(v.height)));
  }
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  drawLandscape();
  glDisable(GL_CULL_FACE);
  lap(&passTimes_.terrain, &passTimes_.terrainCpu);

  // The background after the terrain: the sky and the sky objects are put on the far plane (a
  // depth range of 1 … 1), so the depth test keeps them where the depth is still clear and no sky
  // pixel hidden by the terrain is shaded. The picture is the one of drawing them first: the
  // terrain is opaque.
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glDepthRangef(1, 1);
  if (!s.ARMode) drawSky();
  // The scene's alpha holds the distance for the screen-space passes; blended sky objects leave it.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  if (!(s.ARMode && s.arWithPlaneMode)) {
    drawStarsAndLinkedStars();
    drawMoon();
  }
  glDisable(GL_BLEND);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthRangef(0, 1);
  glDepthMask(GL_TRUE);
  glDepthFunc(GL_LESS);
  // The flight game's plane and orb, over terrain and sky (the orb is see-through).
  if (scenePass_) scenePass_();
  lap(&passTimes_.background, &passTimes_.backgroundCpu);
  glDisable(GL_DEPTH_TEST);
  glViewport(0, 0, widthResolution_, heightResolution_);

  store(projectionQUAD_, glm::ortho(-1.0f, 1.0f, -1.0f, 1.0f, 1.0f, 150.0f));
  store(modelViewQUAD_, glm::mat4(1.0f));
  // The edges are drawn by the final pass itself, straight from the scene.
  renderFinal();
  if (overlayPass_) {
    glBindFramebuffer(GL_FRAMEBUFFER, lastFinalTarget_);
    overlayPass_();
  }
  lap(&passTimes_.final, &passTimes_.finalCpu);

  surface_->present(lastFinalTarget_, widthResolution_, heightResolution_);
  const double now = platform::RunLoop::main().now();
  const double elapsed = now - previousTimestamp_;
  fps_ = elapsed > 0 ? static_cast<float>(1.0 / elapsed) : 0.0f;
  previousTimestamp_ = now;
}

void OpenGLView::computeCameraMatrices() {
  scene::FrameState& s = frame_;
  const float top = std::tan(s.fovy / 2) * s.zNear, right = std::tan(s.fovx / 2) * s.zNear;
  // With the far field the loaded blocks are drawn whole (their far plane beyond their farthest
  // corner) and the far field with a projection of its own, from 200 m to its reach: a plane at the
  // reach never cuts a point within it, and the far field ends there.
  const bool far = farFieldDrawn();
  const float nearFar = far ? std::max(s.zFar, nearReach_ * 1.01f) : s.zFar;
  glm::mat4 projection = glm::frustum(-right, right, -top, top, s.zNear, nearFar);
  store(projection_, projection);
  if (far) {
    const float n = 200 / s.zNear;
    store(farProjection_, glm::frustum(-right * n, right * n, -top * n, top * n, 200.0f, std::max(farReach_, 1000.0f)));
  }
  store(model_, glm::mat4(1.0f));
  glm::mat4 rotation(1.0f);
  rotation = glm::rotate(rotation, -s.pitch, glm::vec3(0, 0, 1));
  rotation = glm::rotate(rotation, -s.roll, glm::vec3(1, 0, 0));
  rotation = glm::rotate(rotation, s.yaw, glm::vec3(0, 1, 0));
  store(originModelView_, glm::translate(rotation, glm::vec3(0, s.y, 0)));
  store(modelView_, glm::translate(rotation, glm::vec3(-s.x, -s.y, -s.z)));
  if (planeCamera_) {
    const auto& c = *planeCamera_;
    const glm::vec3 eye(c.eye[0], c.eye[1], c.eye[2]);
    s.x = eye.x, s.y = eye.y, s.z = eye.z;
    const glm::mat4 look =
        glm::lookAt(eye, glm::vec3(c.target[0], c.target[1], c.target[2]), glm::vec3(c.up[0], c.up[1], c.up[2]));
    store(modelView_, look);
    store(originModelView_, glm::translate(look, eye));  // the same rotation about the origin
  }
  if (s.ARMode) {
    // AR: the camera's projection; overlay mode keeps the panorama's own rotation (turned by the
    // frozen picture's yaw correction), table mode takes the tracked camera and the miniature.
    store(projection_, arState_.arProjection);
    if (s.arWithPlaneMode) {
      store(modelView_, arState_.arCamera);
      glm::mat4 origin = arState_.arCamera;
      origin[3] = glm::vec4(0, 0, 0, 1);
      store(originModelView_, origin);
      store(model_, arState_.arModel);
    } else {
      glm::mat4 r(1.0f);
      r = glm::rotate(r, -s.pitch, glm::vec3(0, 0, 1));
      r = glm::rotate(r, -s.roll, glm::vec3(1, 0, 0));
      r = glm::rotate(r, s.yaw + arState_.arPauseYawCorrection, glm::vec3(0, 1, 0));
      store(originModelView_, glm::translate(r, glm::vec3(0, s.y, 0)));
      store(modelView_, glm::translate(r, glm::vec3(-s.x, -s.y, -s.z)));
    }
  }
}

// Whether the camera moved since the last frame decides the frame's depth blur and its scene's
// resolution (each rule only where it is on).
void OpenGLView::followCameraMotion() {
  const scene::FrameState& s = frame_;
  const bool blurRule = sharpWhileMoving && finalSharp_;
  const float weight = blurRule || reducedWhileMoving
                           ? movingBlur_.blurWeight(projection_, modelView_, platform::RunLoop::main().now())
                           : 1.0f;
  lastBlurWeight_ = blurRule ? weight : 1.0f;
  frameReduced_ = reducedWhileMoving && movingBlur_.moved() && !planeCamera_ && !s.ARMode && !settings_.planeGameMode;
  if (frameReduced_) createReducedSceneTarget();
}

void OpenGLView::computeShadowMap() {
  const scene::FrameState& s = frame_;
  shadowMapDrawn_ = false;
  const glm::vec3 light(s.light_x, s.light_y, s.light_z);
  if (!shadowsOn() || !shadowFBO_ || !shadowCaster_ || s.ARMode || glm::length(light) <= 0) return;
  const glm::vec3 toSun = glm::normalize(light);
  // A sun at the horizon would stretch the shadow without end: none below a degree or so.
  if (toSun.y <= 0.02f) return;
  // An orthographic view down the sun's rays over the caster's square; the terrain far below
  // lies beyond the far plane, which only makes it deeper than the caster.
  const float r = std::max(shadowRadius_, 1.0f), distance = 2 * r + 50;
  const glm::vec3 up = std::abs(toSun.y) > 0.99f ? glm::vec3(0, 0, -1) : glm::vec3(0, 1, 0);
  store(projectionDepth_, glm::ortho(-r, r, -r, r, 1.0f, 2 * distance));
  store(modelViewDepth_, glm::lookAt(shadowCentre_ + toSun * distance, shadowCentre_, up));
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFBO_);
  glViewport(0, 0, kShadowMapSize, kShadowMapSize);
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  shadowCaster_();
  glDisable(GL_DEPTH_TEST);
  shadowMapDrawn_ = true;
}

AirUniforms OpenGLView::air() const {
  const scene::FrameState& s = frame_;
  SkyLight light;
  light.luminosity = s.light_lum;
  light.sunsetIntensity = s.sunsetIntensity;
  light.sunsetColour = {s.sunset_color_x, s.sunset_color_y, s.sunset_color_z};
  return airUniforms(light, settings_.aerialPerspective);
}

void OpenGLView::drawSky() {
  const scene::FrameState& s = frame_;
  glUseProgram(sky_->programHandle);
  Uniforms u{*sky_};
  u.m4("Projection", projection_);
  u.m4("Modelview", modelView_);
  bindTexture(0, GL_TEXTURE_CUBE_MAP, skyBoxTexture_);
  u.i1("Texture", 0);
  u.f1("Luminosity", s.sky_lum);
  u.f1("SunsetIntensity", s.sunsetIntensity);
  u.f3("SunsetColor", s.sunset_color_x, s.sunset_color_y, s.sunset_color_z);
  u.f3("OriginCoord", s.x, s.y, s.z);
  const AirUniforms a = air();
  u.f3("AirHorizon", a.horizon[0], a.horizon[1], a.horizon[2]);
  // The design modes' sky has no air.
  u.f1("AirStrength", a.strength * (1 - std::clamp(s.displayMode, 0.0f, 1.0f)));
  glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_sky_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_sky_);
  const GLint position = sky_->attribute("Position");
  useAttributes({position});
  pointer(position, 3, 0, 0);
  glDrawElements(GL_TRIANGLE_STRIP, 14, GL_UNSIGNED_BYTE, nullptr);
}

void OpenGLView::drawStarsAndLinkedStars() {
  const scene::FrameState& s = frame_;
  // The last star entry is the orb marker, drawn only by the flight game.
  // Stars, lines and drawings that are fully transparent (by day) are not drawn at all.
  if (starSize_ > 1 && s.star_color_alpha > 0) {
    glUseProgram(stars_->programHandle);
    Uniforms u{*stars_};
    u.m4("Projection", projection_);
    u.m4("Modelview", modelView_);
    u.f4("StarColor", s.star_color_x, s.star_color_y, s.star_color_z, s.star_color_alpha);
    u.f1("SizeFactor", s.zoom);
    u.f3("OriginCoord", s.x, s.y, s.z);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_stars_);
    const GLint position = stars_->attribute("Position");
    useAttributes({position});
    pointer(position, 4, 0, 0);
    bindTexture(0, GL_TEXTURE_2D, spriteTexture_);
    u.i1("Texture", 0);
    glDrawArrays(GL_POINTS, 0, starSize_ - 1);
  }
  if (linkedStarSize_ > 0 && s.constellation_alpha > 0) {
    glUseProgram(linkStars_->programHandle);
    Uniforms u{*linkStars_};
    u.m4("Projection", projection_);
    u.m4("Modelview", modelView_);
    u.f4("Color", s.star_color_x, s.star_color_y, s.star_color_z, s.constellation_alpha);
    u.f3("OriginCoord", s.x, s.y, s.z);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_linkStars_);
    const GLint position = linkStars_->attribute("Position");
    useAttributes({position});
    pointer(position, 3, 0, 0);
    glLineWidth(std::max(1.0f, s.star_color_alpha * 2));
    glDrawArrays(GL_LINES, 0, linkedStarSize_);
  }
  if (constellationImageSize_ > 0 && s.constellation_alpha > 0) {
    glUseProgram(constellationImage_->programHandle);
    Uniforms u{*constellationImage_};
    u.m4("Projection", projection_);
    u.m4("Modelview", modelView_);
    u.f1("Alpha", s.ARMode ? s.constellation_alpha * std::pow(2.0f, 1.9f) : s.constellation_alpha);
    u.f3("OriginCoord", s.x, s.y, s.z);
    bindTexture(0, GL_TEXTURE_2D, constellationImageTexture_);
    u.i1("Texture", 0);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_constellationImage_);
    const GLint position = constellationImage_->attribute("Position");
    const GLint texCoord = constellationImage_->attribute("TexCoord");
    useAttributes({position, texCoord});
    pointer(position, 3, 20, 0);
    pointer(texCoord, 2, 20, 12);
    glDrawArrays(GL_TRIANGLES, 0, constellationImageSize_);
  }
}

void OpenGLView::drawMoon() {
  if (!moonTexture_) return;
  const scene::FrameState& s = frame_;
  glUseProgram(moon_->programHandle);
  Uniforms u{*moon_};
  u.m4("Projection", projection_);
  u.m4("Modelview", modelView_);
  u.f1("SizeFactor", s.moonSizeFactor * s.zoom);
  u.f3("OriginCoord", s.x, s.y, s.z);
  u.f1("GravityAngle", std::atan2(modelView_[4], modelView_[5]));
  glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_moon_);
  const GLint position = moon_->attribute("Position");
  useAttributes({position});
  pointer(position, 4, 0, 0);
  bindTexture(0, GL_TEXTURE_2D, moonTexture_);
  u.i1("Texture", 0);
  glDrawArrays(GL_POINTS, 0, 1);
}

bool OpenGLView::farFieldDrawn() const {
  const scene::FrameState& s = frame_;
  return farCount_ > 0 && !planeCamera_ && !s.ARMode && !s.drawARGameLandscape;
}

void OpenGLView::selectBlocks() {
  const scene::FrameState& s = frame_;
  drawnBlocks_.clear();
  farDrawn_.clear();
  if (s.drawARGameLandscape) {
    drawnBlocks_ = nearDrawn_ = centralBlocks(meshSize_, 5);
    return;
  }
  if (farFieldDrawn()) {
    // The far blocks in this frame's far view, and within the reach: radial, not by a plane.
    terrain::Frustum farFrustum;
    farFrustum.buildFrustumWithModelView(modelView_, farProjection_);
    const float eye[3] = {s.x, s.y + s.altitude, s.z};
    for (int i = meshSize_; i < meshSize_ + farCount_; ++i) {
      const terrain::MeshBounds& b = meshsFrustum_[i];
      const float d = std::hypot(b.centre[0] - eye[0], b.centre[2] - eye[2]) - b.radius;
      if (d < farReach_ && (s.drawFullLandscape ||
                            farFrustum.isSphereInFrustum(b.centre[0], b.centre[1] - s.altitude, b.centre[2], b.radius)))
        farDrawn_.push_back(i);
    }
  }
  if (s.drawFullLandscape) {
    for (int i = 0; i < meshSize_; ++i) drawnBlocks_.push_back(i);
    nearDrawn_ = drawnBlocks_;
    drawnBlocks_.insert(drawnBlocks_.end(), farDrawn_.begin(), farDrawn_.end());
    return;
  }
  if (frustumRebuildDue(frustumDetectionCount_, settings_.frustumDetection)) {
    frustum_.buildFrustumWithModelView(modelView_, projection_);
    frustumDetectionCount_ = 0;
  }
  ++frustumDetectionCount_;
  for (int i = 0; i < meshSize_; ++i) {
    const terrain::MeshBounds& b = meshsFrustum_[i];
    if (frustum_.isSphereInFrustum(b.centre[0], b.centre[1] - s.altitude, b.centre[2], b.radius))
      drawnBlocks_.push_back(i);
  }
  nearDrawn_ = drawnBlocks_;
  drawnBlocks_.insert(drawnBlocks_.end(), farDrawn_.begin(), farDrawn_.end());
}

bool OpenGLView::plainSunlitTerrain() const { return plainSunlitTerrain(sceneModel_->frame()); }

bool OpenGLView::plainSunlitTerrain(const scene::FrameState& s) const {
  if (!usePlainSunlitLandscape || !plainSunlitLandscape_ || !plainSunlitLandscape_->exists()) return false;
  // The torch fades in below a luminosity of 0.3 (kept clear of that edge); fog lies in the valleys
  // once its level rises above the lowest point.
  if (s.displayMode > 0 || std::clamp(s.light_lum, 0.0f, 1.0f) < 0.31f || s.fogAltitude > s.minY ||
      s.light_attenuation != 0)
    return false;
  // Unlit, the normals only ever served the design colour and the torch, and the snow where the
  // season lays it.
  return (!settings_.useLight && settings_.snowLine >= kNoSnowLine) ||
         std::none_of(blockLacksNormals_.begin(), blockLacksNormals_.end(), [](bool lacks) { return lacks; });
}

bool OpenGLView::updateReliefShadow() {
  const scene::FrameState& s = frame_;
  if (!reliefShadow_ || s.displayMode > 0) return false;
  const float length = std::sqrt(s.light_x * s.light_x + s.light_y * s.light_y + s.light_z * s.light_z);
  if (!(length > 0)) return false;
  const std::array<float, 3> sun{s.light_x / length, s.light_y / length, s.light_z / length};
  // Under about a hundredth of a degree the shadows do not move by a cell.
  float moved = 0;
  for (int i = 0; i < 3; ++i) moved = std::max(moved, std::abs(sun[i] - reliefShadowSun_[i]));
  if (reliefShadowStale_ || moved > 2e-4f) {
    reliefShadow_->compute(sun.data());
    reliefShadowSun_ = sun;
    reliefShadowStale_ = false;
    ++reliefShadowComputations_;
    const int side = reliefShadow_->side();
    if (!reliefShadowTexture_) glGenTextures(1, &reliefShadowTexture_);
    glBindTexture(GL_TEXTURE_2D, reliefShadowTexture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, side, side, 0, GL_RED, GL_UNSIGNED_BYTE, reliefShadow_->litShare().data());
    setLinearClamp();
  }
  return reliefShadow_->anyShadow();
}

void OpenGLView::drawLandscape() {
  const scene::FrameState& s = frame_;
  terrainProgram_ = plainSunlitTerrain(frame_) ? plainSunlitLandscape_ : landscape_;
  glUseProgram(terrainProgram_->programHandle);
  Uniforms u{*terrainProgram_};
  u.m4("Projection", projection_);
  u.m4("Modelview", modelView_);
  u.m4("Model", model_);
  u.f1("Altitude", landscapeAltitude());
  u.f1("ARMode", s.ARMode ? 1.0f : 0.0f);
  u.f1("planeDetection", s.arPlaneDetection ? 1.0f : 0.0f);
  u.f1("DisplayMode", s.displayMode);
  u.f3("DesignColor", s.designColor_x, s.designColor_y, s.designColor_z);
  u.f3("LightPosition", s.light_x, s.light_y, s.light_z);
  u.f1("LightSpecular", s.light_specular);
  u.f1("Luminosity", s.light_lum);
  u.f1("SunsetIntensity", s.sunsetIntensity);
  u.f3("SunsetColor", s.sunset_color_x, s.sunset_color_y, s.sunset_color_z);
  u.f3("EyeVector", eyeVector_[0], eyeVector_[1], eyeVector_[2]);
  u.f1("AttenuationLight", s.light_attenuation);
  u.f1("FogAltitude", s.fogAltitude);
  u.f2("MaxMinY", s.maxY, s.minY);
  u.f1("edgeEnabled", s.edgeEnabled);
  u.f3("LightPositionTouch", s.lightTouch_x, s.lightTouch_y, s.lightTouch_z);
  u.f3("LightColorTouch", s.lightTouch_color_x, s.lightTouch_color_y, s.lightTouch_color_z);
  u.f1("LightIntensityTouch", s.lightTouchIntensity);
  u.f2("zFarNear", depthMetres(), s.zNear);
  u.f1("FocusFactor", s.focusFactor);
  const AirUniforms a = air();
  u.f3("AirRayleigh", a.rayleigh[0], a.rayleigh[1], a.rayleigh[2]);
  u.f3("AirMie", a.mie[0], a.mie[1], a.mie[2]);
  u.f2("AirScaleHeights", a.rayleighScaleHeight, a.mieScaleHeight);
  u.f2("AirEyeDensity", std::exp(-landscapeAltitude() / a.rayleighScaleHeight),
       std::exp(-landscapeAltitude() / a.mieScaleHeight));
  u.f3("AirHorizon", a.horizon[0], a.horizon[1], a.horizon[2]);
  u.f1("SnowLine", settings_.snowLine);
  const bool relief = updateReliefShadow();
  u.f1("ReliefShadowOn", relief ? 1.0f : 0.0f);
  u.f3("ReliefShadowFrame", kReliefShadowHalfExtent, kReliefShadowHalfExtent, 0.5f / kReliefShadowHalfExtent);
  if (relief) {
    bindTexture(7, GL_TEXTURE_2D, reliefShadowTexture_);
    u.i1("ReliefShadow", 7);
  }
  if (textures_shadow_[0]) {
    u.m4("ProjectionDepth", projectionDepth_);
    u.m4("ModelviewDepth", modelViewDepth_);
    u.f1("shadowAmount", shadowMapDrawn_ ? s.shadowAmount : 0.0f);
    bindTexture(6, GL_TEXTURE_2D, textures_shadow_[0]);
    u.i1("textureShadow", 6);
  }

  selectBlocks();
  const GLint position = terrainProgram_->attribute("Position");
  const GLint texCoord = terrainProgram_->attribute("TexCoord");
  const GLint normal = terrainProgram_->attribute("Normal");
  useAttributes({position, texCoord, normal});
  trianglesDrawn_ = 0;
  terrainDraws_ = 0;
  blockDrawOrder_.clear();
  // The loaded blocks in the nearer half of the depth range, the far field behind them in the
  // farther half: along every line of sight from inside the loaded blocks they come first.
  const bool far = farFieldDrawn();
  if (far) glDepthRangef(0, 0.5f);
  if (settings_.lod)
    drawBlocksByLevel(nearDrawn_, projection_);
  else
    drawBlocksWhole(nearDrawn_);
  if (far && !farDrawn_.empty()) {
    u.m4("Projection", farProjection_);
    glDepthRangef(0.5f, 1);
    if (settings_.lod)
      drawBlocksByLevel(farDrawn_, farProjection_);
    else
      drawBlocksWhole(farDrawn_);
    u.m4("Projection", projection_);
  }
  if (far) glDepthRangef(0, 1);
  glActiveTexture(GL_TEXTURE0);
}

// Texture, grain and vertex layout of one block.
void OpenGLView::bindBlock(int i) {
  Uniforms u{*terrainProgram_};
  const int k = meshsFrustum_[i].textureIndex;
  u.i1("TextureIndex", k);
  const GLuint texture = k == terrain::kFarFieldTextureIndex                                ? farTexture_
                         : (k >= 0 && k < static_cast<int>(landscapeImageTextures_.size())) ? landscapeImageTextures_[k]
                                                                                            : 0;
  bindTexture(0, GL_TEXTURE_2D, texture);
  u.i1("Texture", 0);
  if (settings_.useGrain) {
    u.f1("noiseTextureRatioSize", settings_.noiseTextureRatioSize);
    bindTexture(5, GL_TEXTURE_2D, landscapeNoiseImageTexture_);
    u.i1("NoiseTexture", 5);
  }
  glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_landscape_[i]);
  pointer(terrainProgram_->attribute("Position"), 3, 28, 0);
  pointer(terrainProgram_->attribute("TexCoord"), 2, 28, 12);
  pointer(terrainProgram_->attribute("Normal"), 2, 28, 20);
}

// Every selected block whole, at full detail, in block order.
void OpenGLView::drawBlocksWhole(const std::vector<int>& drawn) {
  for (int i : drawn) {
    if (indiceSize_[i] <= 0 || !vertexBuffer_landscape_[i]) continue;
    bindBlock(i);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_landscape_[i]);
    glDrawElements(GL_TRIANGLES, indiceSize_[i], GL_UNSIGNED_INT, nullptr);
    trianglesDrawn_ += indiceSize_[i] / 3;
    ++terrainDraws_;
    blockDrawOrder_.push_back(i);
  }
}

// The selected blocks nearest first (so that the depth test spares the shading of what is hidden);
// within a block its chunks in the view, nearest first, each at the coarsest level whose height
// error stays within the tolerance, unless nearer terrain hides it. Blocks without levels are drawn
// whole.
void OpenGLView::drawBlocksByLevel(const std::vector<int>& drawn, const float* projection) {
  const scene::FrameState& s = frame_;
  const float eye[3] = {s.x, s.y + s.altitude, s.z};
  // The tolerances hold in the pixels this frame's scene has.
  const float pixelsPerRadian = static_cast<float>(sceneHeight()) / 2 / std::max(std::tan(s.fovy / 2), 1e-4f);
  const bool cullChunks = !s.drawARGameLandscape && !s.drawFullLandscape;
  struct ChunkDraw {
    float distance;
    terrain::ChunkRanges ranges;
  };
  struct BlockDraw {
    float distance;
    int block;
    std::vector<ChunkDraw> chunks;
    std::vector<int> levels;  // built level of each chunk of the block, -1 where it is not drawn
  };
  std::vector<BlockDraw> blocks;
  blocks.reserve(drawnBlocks_.size());
  // The chunks in the view, then which of them may reach the skyline: those get the finer
  // tolerance, so that the outline against the sky stays where the full mesh puts it.
  struct ChunkInView {
    size_t block;  // place in `blocks`
    const terrain::MeshChunk* chunk;
  };
  std::vector<ChunkInView> inView;
  std::vector<terrain::ChunkAt> at;
  // The chunks are small: they are culled with this frame's frustum, not the blocks' (which may be
  // a few frames old), so that none is missing at the picture's edge while the view turns.
  terrain::Frustum frustum;
  if (cullChunks) frustum.buildFrustumWithModelView(modelView_, projection);
  for (int i : drawn) {
    if (indiceSize_[i] <= 0 || !vertexBuffer_landscape_[i]) continue;
    BlockDraw draw{0, i, {}, {}};
    if (lodChunks_[i].empty()) {
      const terrain::MeshBounds& b = meshsFrustum_[i];
      const float dx = b.centre[0] - eye[0], dy = b.centre[1] - eye[1], dz = b.centre[2] - eye[2];
      draw.distance = std::max(0.0f, std::sqrt(dx * dx + dy * dy + dz * dz) - b.radius);
      blocks.push_back(std::move(draw));
      continue;
    }
    bool any = false;
    for (const terrain::MeshChunk& chunk : lodChunks_[i]) {
      if (cullChunks) {
        float centre[3], r2 = 0;
        for (int k = 0; k < 3; ++k) {
          centre[k] = (chunk.low[k] + chunk.high[k]) / 2;
          r2 += (chunk.high[k] - centre[k]) * (chunk.high[k] - centre[k]);
        }
        if (!frustum.isSphereInFrustum(centre[0], centre[1] - s.altitude, centre[2], std::sqrt(r2))) continue;
      }
      inView.push_back({blocks.size(), &chunk});
      at.push_back({i, static_cast<int>(&chunk - lodChunks_[i].data())});
      any = true;
    }
    if (!any) continue;
    draw.distance = std::numeric_limits<float>::max();
    draw.levels.assign(lodChunks_[i].size(), -1);
    blocks.push_back(std::move(draw));
  }
  // Terrain hidden behind nearer terrain is left out while the picture is seen from the eye the
  // test takes: not from the flight game's camera nor in AR.
  const bool leaveHidden = settings_.occlusionCulling && cullChunks && !planeCamera_ && !s.ARMode;
  const std::vector<int>& levels =
      (frameReduced_ ? reducedChunkLevels_ : chunkLevels_)
          .choose(lodChunks_, at, eye, pixelsPerRadian,
                  {settings_.lodTolerance, settings_.lodSkylineTolerance, kSkylineMarginPixels, leaveHidden});
  for (size_t k = 0; k < inView.size(); ++k)
    blocks[inView[k].block].levels[static_cast<size_t>(at[k].index)] = levels[k];
  // Each side at the finer level of the two chunks that meet there.
  for (size_t k = 0; k < inView.size(); ++k) {
    const ChunkInView& view = inView[k];
    BlockDraw& draw = blocks[view.block];
    const size_t index = static_cast<size_t>(at[k].index);
    if (draw.levels[index] < 0) continue;  // hidden
    const float distance = terrain::distanceToChunk(*view.chunk, eye);
    const auto sides = terrain::sideLevels(lodChunks_[draw.block], draw.levels, index);
    draw.chunks.push_back({distance, terrain::chunkRanges(*view.chunk, draw.levels[index], sides)});
    draw.distance = std::min(draw.distance, distance);
  }
  for (BlockDraw& draw : blocks)
    std::sort(draw.chunks.begin(), draw.chunks.end(),
              [](const ChunkDraw& a, const ChunkDraw& b) { return a.distance < b.distance; });
  std::stable_sort(blocks.begin(), blocks.end(),
                   [](const BlockDraw& a, const BlockDraw& b) { return a.distance < b.distance; });
  for (const BlockDraw& draw : blocks) {
    const int i = draw.block;
    if (draw.chunks.empty() && !lodChunks_[i].empty()) continue;  // every chunk in view hidden
    bindBlock(i);
    blockDrawOrder_.push_back(i);
    if (lodChunks_[i].empty()) {
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_landscape_[i]);
      glDrawElements(GL_TRIANGLES, indiceSize_[i], GL_UNSIGNED_INT, nullptr);
      trianglesDrawn_ += indiceSize_[i] / 3;
      ++terrainDraws_;
      continue;
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, lodIndexBuffer_[i]);
    const GLenum type = lodIndexType_[i];
    const intptr_t indexBytes = type == GL_UNSIGNED_SHORT ? 2 : 4;
    rangeCounts_.clear();
    rangeOffsets_.clear();
    for (const ChunkDraw& chunk : draw.chunks)
      for (int r = 0; r < chunk.ranges.size; ++r) {
        const terrain::IndexRange& range = chunk.ranges.range[static_cast<size_t>(r)];
        rangeCounts_.push_back(static_cast<GLsizei>(range.count));
        rangeOffsets_.push_back(reinterpret_cast<const void*>(static_cast<intptr_t>(range.first) * indexBytes));
        trianglesDrawn_ += range.count / 3;
        ++terrainDraws_;
      }
    // One call for the block: the driver's work for each call (state, vertex set-up) is done once.
    if (useMultiDraw && multiDrawElements_)
      multiDrawElements_(GL_TRIANGLES, rangeCounts_.data(), type, rangeOffsets_.data(),
                         static_cast<GLsizei>(rangeCounts_.size()));
    else
      for (size_t k = 0; k < rangeCounts_.size(); ++k)
        glDrawElements(GL_TRIANGLES, rangeCounts_[k], type, rangeOffsets_[k]);
  }
}

// The full-screen quad of the final pass (position and texture coordinate).
void OpenGLView::drawScreenQuad(const GlProgram& program) {
  glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_quad_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_quad_);
  const GLint position = program.attribute("Position");
  const GLint texCoord = program.attribute("TexCoord");
  useAttributes({position, texCoord});
  pointer(position, 3, 20, 0);
  pointer(texCoord, 2, 20, 12);
  glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_BYTE, nullptr);
}

void OpenGLView::renderFinal() {
  const scene::FrameState& s = frame_;
  // Straight into the window when it has the frame's size; otherwise into the final target,
  // which the surface then shows.
  lastFinalTarget_ = surface_->drawsStraightToWindow(widthResolution_, heightResolution_) ? 0 : finalFBO_;
  // A reduced scene is composed at its own size, then scaled up to the frame.
  glBindFramebuffer(GL_FRAMEBUFFER, frameReduced_ ? reducedFinalFBO_ : lastFinalTarget_);
  if (frameReduced_) glViewport(0, 0, reducedWidth_, reducedHeight_);
  const GlProgram& finalProgram = lastBlurWeight_ > 0 ? *final_ : *finalSharp_;
  glUseProgram(finalProgram.programHandle);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  Uniforms u{finalProgram};
  u.m4("Projection", projectionQUAD_);
  u.m4("Modelview", modelViewQUAD_);
  u.f2("sizePixel", pixelSize_[0], pixelSize_[1]);
  u.f1("blurValue", (s.blurValue * s.zoom * 2.5f + s.blurValueAdd) * lastBlurWeight_);
  u.f1("edgeColor", s.edgeColor);
  u.f1("edgeIntensity", s.edgeIntensity + ((s.ARMode && !s.arWithPlaneMode) ? s.displayMode + 0.5f : 0.0f));
  u.f1("vignetteIntensity", s.vignetteIntensity * std::sqrt(s.zoom) + s.vignetteIntensityAdd);
  u.f1("fogIntensity", s.fogIntensity);
  // The scene's stored distance is a fraction of the depth's metres; the haze and the blur keep the
  // scale of the view distance, so that the far field fades further as it goes.
  u.f1("DepthMetres", depthMetres());
  u.f1("HazeMetres", std::max(s.zFar, 1.0f));
  const AirUniforms a = air();
  u.f1("TerrainAir", a.strength);
  u.f3("AirHorizon", a.horizon[0], a.horizon[1], a.horizon[2]);
  u.f1("Luminosity", s.light_lum);
  u.f1("SunsetIntensity", s.sunsetIntensity);
  u.f3("SunsetColor", s.sunset_color_x, s.sunset_color_y, s.sunset_color_z);
  // The scene as drawn: while the view moves, the reduced one, which the pass scales up.
  bindTexture(0, GL_TEXTURE_2D, frameReduced_ ? textures_reducedScene_[0] : textures_scene_[0]);
  u.i1("textureSceneColor", 0);
  u.f1("ARMode", s.ARMode ? 1.0f : 0.0f);
  u.f1("arPlaneDetection", s.arPlaneDetection ? 1.0f : 0.0f);
  u.f1("arWithPlaneMode", s.arWithPlaneMode ? 1.0f : 0.0f);
  u.f1("Altitude", settings_.planeGameMode ? s.planeAltitude : s.altitude);
  u.f1("FogAltitude", s.fogAltitude);
  if (s.ARMode && texture_ar_) {
    bindTexture(1, GL_TEXTURE_2D, texture_ar_);
    u.i1("textureAR", 1);
  }
  bindTexture(6, GL_TEXTURE_2D, textures_shadow_[0]);
  u.i1("textureShadow", 6);
  drawScreenQuad(finalProgram);
  glActiveTexture(GL_TEXTURE0);
  if (frameReduced_) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, reducedFinalFBO_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, lastFinalTarget_);
    glBlitFramebuffer(0, 0, reducedWidth_, reducedHeight_, 0, 0, widthResolution_, heightResolution_,
                      GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, lastFinalTarget_);
    glViewport(0, 0, widthResolution_, heightResolution_);
  }
}

}  // namespace render
