#pragma once
// Lighting and render modes of a panorama: the renderer's lighting and colour values from the
// sun and the chosen mode, the animated change between the real and the design modes (100
// steps of 0.005 s), the white/night design variants, the label colours, the time-of-day and
// fog handle, and the star visibility switch.
#include <functional>
#include <string>

#include "platform/RunLoop.h"
#include "scene/FrameState.h"

namespace render {

// Scene values derived from the sun (sun light position in world coordinates, luminosities,
// sunset tint and intensity, star visibility).
struct SunLightValues {
  float lightX = 0, lightY = 10000, lightZ = 0;
  float luminosity = 0.85f;
  float skyLuminosity = 0.95f;
  float lightSpecular = 1;
  float sunsetIntensity = 0.1f;
  float star_alpha = 0;
  float sunSetColorX = 1.5f, sunSetColorY = 1.2f, sunSetColorZ = 0.78f;
};

class RenderModes {
 public:
  // What the modes tell the rest of the panorama (labels and the action label).
  struct Hooks {
    std::function<void()> hideLabels;                            // labels hidden, alphas 0
    std::function<void()> refreshLabels;                         // labels shown and laid out again
    std::function<void()> clearLabelTitles;                      // label buttons redrawn
    std::function<void(const std::string&)> showAction;          // localized action label text
    std::function<void(float text, float shadow)> labelColours;  // grey levels 0 … 1
  };

  explicit RenderModes(scene::FrameState& renderer, platform::RunLoop& loop = platform::RunLoop::main());
  ~RenderModes();
  RenderModes(const RenderModes&) = delete;
  RenderModes& operator=(const RenderModes&) = delete;

  static float interpolationWithNormValue(float x, float a, float b) { return a + (b - a) * x; }

  // Writes every lighting and colour value of the renderer and advances a running change.
  void setGlRenderValues();
  // Applies the target mode (design only in fast mode) and redraws the labels.
  void changeRenderMode();
  // The render button: real → design → night design → real (design ↔ night in fast mode).
  void renderingButtonPressed();
  // Label text and shadow grey for the scene's brightness.
  void changeAllUILight();
  // Start mode of the device profile: 0 real, 1 design, 2 night design; fast mode starts in design.
  void applyStartMode(int startingDisplayMode);
  bool changeRunning() const { return timer_ != 0; }

  // ---- time-of-day and fog handle -------------------------------------------------------------
  // "HHhMM" text of a time (hour and minute of two digits each).
  static std::string timeText(int hour, int minute);
  // Time label; empty while gestures are disabled.
  std::string setLightingLabel(int hour, int minute) const;
  // Puts the fog level (fraction of the mesh height range) into the renderer and returns the
  // "fog … m" label (empty while gestures are disabled).
  std::string setFogLabel();
  // Toggles what the handle moves; returns the handle image name.
  std::string switchTimelapseFog();
  // Vertical centre of the handle in an area from `top` with `height`.
  float handleCentreY(float top, float height) const;

  // ---- star visibility ------------------------------------------------------------------------
  // targetMode 3 (stars) or 4 (constellations); does nothing for other place kinds.
  void showHideStarsTargetButtonPressed(int targetMode);
  void hideStars(int targetMode);

  // ---- the controller's fields --------------------------------------------------------------
  SunLightValues light;
  float displayMode = 0, newDisplayMode = 0, startDisplayMode = 0;
  bool renderButtonTouch = false;
  bool displayTarget = false;
  float designColorX = 1, designColorY = 1, designColorZ = 1;
  float fogIntensity = 0.6f;
  float edgeColorReal = 0, edgeColorDesign = 0;
  float defaultEdgeColorReal = 0, defaultEdgeColorDesign = 0;
  float star_alpha_design = 0, designSkyLum = 5;
  float lighting = 0, fogAltitude = 0;
  bool fogAltitudeMode = false;
  bool starsButtonSelected = false;
  float labelTextColour = 0, labelShadowColour = 1;

  // What the values depend on, kept up to date by the panorama.
  float yaw = 0;                       // camera azimuth, radians
  float glOriginX = 0, glOriginY = 0;  // observer's mesh position
  float observerAltitude = 0;
  bool summerTexture = true;
  bool showDayLight = false, showSlope = false;
  bool fastMode = false;
  bool disableGesture = false;
  bool arTableTop = false;

  Hooks hooks;

 private:
  void setWhiteDesign();
  void setNightDesign();
  void stopTimer();
  void call(const std::function<void()>& f) {
    if (f) f();
  }

  scene::FrameState& r_;
  platform::RunLoop& loop_;
  platform::RunLoop::TimerId timer_ = 0;
};

}  // namespace render
