#include "render/RendererSettings.h"

#include <cmath>

#include "settings/Manager.h"

namespace render {

int preferredFPSForInterval(float updateMotionInterval) {
  if (!(updateMotionInterval > 0)) return 30;
  int fps = static_cast<int>(std::ceil(1.0f / updateMotionInterval));
  return fps < 60 ? 30 : 60;
}

float aerialPerspectiveFor(std::optional<settings::GraphicsPreset> preset, bool fastMode, bool useAtmosphere) {
  if (fastMode) return 0.0f;
  if (preset) return settings::aerialPerspectiveStrength(*preset);
  return useAtmosphere ? 1.0f : 0.0f;
}

bool reliefShadowsFor(std::optional<settings::GraphicsPreset> preset, bool fastMode, bool lit, bool analysis,
                      bool planeGame) {
  if (fastMode || !lit || analysis || planeGame) return false;
  return !preset || *preset != settings::GraphicsPreset::Minimal;
}

float noiseRatioForTexSize(int texSize) { return static_cast<float>(texSize / 256); }

RendererSettings RendererSettings::from(const settings::Manager& m) {
  RendererSettings s;
  s.resolution = static_cast<float>(m.qualityResolution > 0 ? m.qualityResolution : 1);
  s.planeGameMode = m.isPlaneGameMode();
  s.planeGame = m.planeGame;
  s.useLight = m.useLight || s.planeGameMode;
  s.useShadows = (m.useShadows || s.planeGameMode) ? 1.0f : 0.0f;
  s.useGrain = m.useGrain;
  s.useFieldBlur = m.useFieldBlur;
  s.useAtmosphere = m.useAtmosphere;
  s.aerialPerspective = aerialPerspectiveFor(m.storedPreset(), m.fastMode, m.useAtmosphere);
  s.texSize = m.texSize;
  s.texCount = m.texCount;
  s.preferredFPS = preferredFPSForInterval(m.updateMotionInterval);
  s.noiseTextureRatioSize = noiseRatioForTexSize(m.texSize);
  s.viewAngle = m.viewAngle;
  s.canUseAR = m.canUseAR;
  s.frustumDetection = m.frustumDetectionFrame > 0 ? m.frustumDetectionFrame : 1;
  s.zFar = m.visibilityDistance;
  s.shadowAmount = m.summerTexture ? 0.4f : 0.2f;
  s.blurValue = m.useFieldBlur ? 4.0f : 0.0f;
  s.fastMode = m.fastMode;
  s.showSlope = m.showSlope;
  s.showDayLight = m.showDayLight;
  s.summerTexture = m.summerTexture;
  s.snowLine = (m.fastMode || m.showSlope || m.showDayLight) ? kNoSnowLine : seasonalSnowLine(m.myMonth, m.myDay);
  s.reliefShadows =
      reliefShadowsFor(m.storedPreset(), m.fastMode, s.useLight, m.showSlope || m.showDayLight, s.planeGameMode);
  return s;
}

}  // namespace render
