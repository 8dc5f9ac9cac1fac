#pragma once
// Creation settings of the renderer, read once from the shared settings when a panorama's
// renderer is made, and the small rules derived from them.

#include <optional>

#include "render/SnowCover.h"
#include "settings/DeviceProfile.h"

namespace settings {
class Manager;
}

namespace render {

struct RendererSettings {
  float resolution = 1;
  bool useLight = true;
  float useShadows = 0;  // 0 or 1
  bool useGrain = false;
  bool useFieldBlur = false;
  bool useAtmosphere = false;
  // The share of the air over the distant terrain (0 … 1), see aerialPerspectiveFor.
  float aerialPerspective = 0;
  // The seasonal snow line in metres for the panorama's date; none (kNoSnowLine) where the
  // colours are an analysis or plain white.
  float snowLine = kNoSnowLine;
  // Shadows cast by the relief in the sun, see reliefShadowsFor.
  bool reliefShadows = false;
  int texSize = 1024;
  int texCount = 9;
  int preferredFPS = 30;
  float noiseTextureRatioSize = 4;
  int viewAngle = 1;
  bool canUseAR = false;
  int frustumDetection = 1;
  bool planeGameMode = false;
  int planeGame = 1;
  float zFar = 30000;
  float shadowAmount = 0.4f;
  float blurValue = 0;
  // Read by the landscape texture image.
  bool fastMode = false;
  bool showSlope = false;
  bool showDayLight = false;
  bool summerTexture = true;
  // Levels of detail: each chunk of a terrain block drawn with the coarsest vertex spacing whose
  // height error stays within `lodTolerance` pixels, or `lodSkylineTolerance` for the chunks that
  // may reach the skyline; off draws every block whole at full detail.
  bool lod = true;
  float lodTolerance = 8.0f;
  float lodSkylineTolerance = 1.0f;
  // With levels of detail: the chunks that nearer terrain hides from the observer are left out.
  bool occlusionCulling = true;

  static RendererSettings from(const settings::Manager& manager);
};

// Frames per second of the frame clock for a motion update interval in seconds: 60 when the
// interval gives at least 60 updates per second, else 30.
int preferredFPSForInterval(float updateMotionInterval);
// The share of the air over the distant terrain: none in fast mode; else the stored preset's
// (none on minimal, half on low, all from medium up); choices changed one by one keep all of it
// with the atmosphere switch on and none with it off.
float aerialPerspectiveFor(std::optional<settings::GraphicsPreset> preset, bool fastMode, bool useAtmosphere);
// Whether the relief casts shadows in the sun: not in fast mode, the flight game (which has a
// shadow map of its own), unlit or over the analysis shadings; else on unless the stored preset is
// the minimal one.
bool reliefShadowsFor(std::optional<settings::GraphicsPreset> preset, bool fastMode, bool lit, bool analysis,
                      bool planeGame);
// Scale of the grain texture over a landscape texture: texSize / 256 in integer division.
float noiseRatioForTexSize(int texSize);

}  // namespace render
