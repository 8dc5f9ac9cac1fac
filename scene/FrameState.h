#pragma once
// The picture of one frame as plain values: camera, light, sky, render mode, screen passes and
// overlays. The panorama's scene model (scene/SceneModel.h) holds the values its parts write; the
// renderer draws one immutable copy of them a frame.

namespace scene {

struct FrameState {
  // Camera (the controller's angles, already converted: roll is the elevation of the view
  // direction above the horizontal, pitch the rotation of the picture).
  float roll = 0, yaw = 0, pitch = 0;
  float x = 0, y = 0, z = 0;  // camera position in mesh coordinates (metres; y above `altitude`)
  float altitude = 0;         // observer altitude: the mesh is lowered by it
  float planeAltitude = 0;    // flight game
  float fovx = 1.0f, fovy = 0.6f;
  float zoom = 1, arPixelZoom = 1;
  float zNear = 1, zFar = 1;

  // Sun and torch light.
  float light_x = 0, light_y = 0, light_z = 0;
  float light_lum = 0.85f, light_specular = 1, light_attenuation = 0;
  float lightTouch_x = 0, lightTouch_y = 0, lightTouch_z = 0;
  float lightTouchIntensity_original = 2e-8f, lightTouchIntensity = 2e-8f;
  float lightTouch_color_x = 0.71875f, lightTouch_color_y = 0.90234375f, lightTouch_color_z = 0.99609375f;
  float lightTouch_color_x_original = 0.71875f, lightTouch_color_y_original = 0.90234375f,
        lightTouch_color_z_original = 0.99609375f;
  float focusFactor = 0;

  // Sky, sunset and stars.
  float sky_lum = 0;
  float sunsetIntensity = 0;
  float sunset_color_x = 0, sunset_color_y = 0, sunset_color_z = 0;
  float star_color_x = 1, star_color_y = 1, star_color_z = 1, star_color_alpha = 1;
  float constellation_alpha = 0;
  float moonSizeFactor = 1;

  // Render mode (0 real … 1 design) and design colour.
  float displayMode = 0;
  float designColor_x = 1, designColor_y = 1, designColor_z = 1;
  float shadowAmount = 0.4f;

  // Screen-space passes.
  float edgeEnabled = 1, edgeIntensity = 1, edgeColor = 0;
  float vignetteIntensity = 0.1f, vignetteIntensityAdd = 0;
  float blurValue = 0, blurValueAdd = 0;
  float fogIntensity = 0.3f, fogAltitude = 0;

  // Height range of the loaded mesh (metres): the fog's scale and the terrain's shading.
  float maxY = 0, minY = 9999;

  // Block selection.
  bool drawFullLandscape = false, drawARGameLandscape = false;

  // AR and flight game (their own work fills these).
  bool ARMode = false, arPlaneDetection = false, arWithPlaneMode = false, arReady = false;
  bool planeGameMode = false;
  int planeView = 0, planeState = 0;
};

}  // namespace scene
