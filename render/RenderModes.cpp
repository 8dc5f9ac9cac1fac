#include "render/RenderModes.h"

#include <cmath>

#include "platform/Localization.h"

namespace render {

RenderModes::RenderModes(scene::FrameState& renderer, platform::RunLoop& loop) : r_(renderer), loop_(loop) {}

RenderModes::~RenderModes() { stopTimer(); }

void RenderModes::stopTimer() {
  if (timer_) loop_.cancel(timer_);
  timer_ = 0;
}

void RenderModes::setWhiteDesign() {
  designColorX = designColorY = designColorZ = 1;
  fogIntensity = 0.6f;
  star_alpha_design = 0;
  designSkyLum = 5;
  edgeColorReal = edgeColorDesign = 0;
}

void RenderModes::setNightDesign() {
  designColorX = designColorY = designColorZ = 0.25f;
  fogIntensity = 0;
  star_alpha_design = 1;
  designSkyLum = -100;
  edgeColorReal = edgeColorDesign = 0.7f;
}

void RenderModes::setGlRenderValues() {
  if (renderButtonTouch) {
    renderButtonTouch = false;
    if (newDisplayMode != 1) {
      designColorX = designColorY = designColorZ = 1;
      fogIntensity = 0.6f;
      edgeColorReal = edgeColorDesign = 0;
    } else if (std::fabs(r_.displayMode - 1) <= 0.01f) {
      if (r_.edgeColor > 0.69f && r_.edgeColor < 0.71f)
        setWhiteDesign();
      else
        setNightDesign();
    }
  }

  const float m = displayMode;
  auto mix = [m](float real, float design) { return interpolationWithNormValue(m, real, design); };
  r_.edgeIntensity = mix((showDayLight || showSlope) ? 0.0f : 1.0f, 2.2f);
  r_.edgeColor = mix(edgeColorReal, edgeColorDesign);
  r_.light_x = mix(light.lightX, glOriginX + 25000 * std::cos(yaw));
  r_.light_y = mix(light.lightY, observerAltitude + 5000);
  r_.light_z = mix(light.lightZ, glOriginY + 25000 * std::sin(yaw));
  r_.light_lum = mix(light.luminosity, 0.75f);
  r_.light_specular = mix(light.lightSpecular, 0);
  r_.light_attenuation = 0;
  r_.sky_lum = mix(light.skyLuminosity, designSkyLum);
  r_.sunsetIntensity = mix(light.sunsetIntensity, 0);
  r_.star_color_x = r_.star_color_y = r_.star_color_z = mix(1.0f, 0.8f);
  r_.star_color_alpha = mix(light.star_alpha, star_alpha_design);
  r_.sunset_color_x = mix(light.sunSetColorX, 0);
  r_.sunset_color_y = mix(light.sunSetColorY, 0);
  r_.sunset_color_z = mix(light.sunSetColorZ, 0);
  r_.shadowAmount = mix(summerTexture ? 0.4f : 0.2f, 0.01f);
  r_.displayMode = displayMode;
  r_.designColor_x = designColorX;
  r_.designColor_y = designColorY;
  r_.designColor_z = designColorZ;
  r_.fogIntensity = fogIntensity;

  if (std::fabs(newDisplayMode - displayMode) <= 0.01f) {
    stopTimer();
    displayTarget = true;
    call(hooks.refreshLabels);
    displayMode = newDisplayMode;
    changeAllUILight();
    // A finished change stays exactly on its target, so that the button works again.
    return;
  }
  if (!timer_) {
    displayTarget = false;
    call(hooks.hideLabels);
    startDisplayMode = displayMode;
    timer_ = loop_.scheduleRepeating(0.005, [this] { setGlRenderValues(); });
  }
  displayMode += 0.01f * (newDisplayMode - startDisplayMode);
}

void RenderModes::changeRenderMode() {
  if (fastMode) newDisplayMode = 1;
  setGlRenderValues();
  call(hooks.clearLabelTitles);
}

void RenderModes::applyStartMode(int startingDisplayMode) {
  displayMode = fastMode ? 1.0f : static_cast<float>(startingDisplayMode);
  newDisplayMode = displayMode;
  designSkyLum = 5;
  if (displayMode == 2) {
    displayMode = newDisplayMode = 1;
    changeRenderMode();
    renderButtonTouch = true;
  }
  changeRenderMode();
}

void RenderModes::renderingButtonPressed() {
  if (disableGesture || newDisplayMode != displayMode) return;
  renderButtonTouch = true;
  auto show = [this](const std::string& text) {
    if (hooks.showAction) hooks.showAction(text);
  };
  if (displayMode == 0) {
    newDisplayMode = 1;
    changeRenderMode();
    show(platform::tr("design"));
    return;
  }
  changeRenderMode();
  if (r_.edgeColor == defaultEdgeColorDesign) {
    if (fastMode) {
      show(platform::tr("design"));
    } else {
      newDisplayMode = 0;
      changeRenderMode();
      show(platform::tr("real"));
    }
  } else {
    show(platform::tr("design") + " " + platform::tr("night"));
  }
}

void RenderModes::changeAllUILight() {
  float text;
  if (displayMode == 0) {
    text = (summerTexture || light.luminosity < 0.5f) ? 1.0f : 0.0f;
  } else {
    const bool night = std::fabs(r_.displayMode - 1) <= 0.01f && r_.edgeColor != defaultEdgeColorDesign;
    text = (night && !arTableTop) ? 1.0f : 0.0f;
  }
  labelTextColour = text;
  labelShadowColour = 1 - text;
  if (hooks.labelColours) hooks.labelColours(labelTextColour, labelShadowColour);
}

std::string RenderModes::timeText(int hour, int minute) {
  auto two = [](int v) { return v < 10 ? platform::format("0%d", v) : platform::format("%d", v); };
  return two(hour) + "h" + two(minute);
}

std::string RenderModes::setLightingLabel(int hour, int minute) const {
  if (disableGesture) return {};
  return timeText(hour, minute);
}

std::string RenderModes::setFogLabel() {
  r_.fogAltitude = r_.minY + fogAltitude * (r_.maxY - r_.minY);
  if (disableGesture) return {};
  return platform::tr("fog") + platform::format(" %.0f m", r_.fogAltitude);
}

std::string RenderModes::switchTimelapseFog() {
  fogAltitudeMode = !fogAltitudeMode;
  return fogAltitudeMode ? "pan3Handle.png" : "pan2Handle.png";
}

float RenderModes::handleCentreY(float top, float height) const {
  const float value = fogAltitudeMode ? fogAltitude : lighting;
  return top + (1 - value) * height;
}

void RenderModes::hideStars(int targetMode) {
  call(hooks.hideLabels);
  if (targetMode == 4) r_.constellation_alpha = 0;
}

void RenderModes::showHideStarsTargetButtonPressed(int targetMode) {
  if (targetMode != 3 && targetMode != 4) return;
  if (starsButtonSelected) {
    hideStars(targetMode);
    if (hooks.showAction) hooks.showAction(platform::tr("star hide"));
  } else {
    call(hooks.refreshLabels);
    if (targetMode == 4) r_.constellation_alpha = 0.6f;
    if (hooks.showAction) hooks.showAction(platform::tr("star visible"));
  }
  starsButtonSelected = !starsButtonSelected;
}

}  // namespace render
