#pragma once
#include <string>
#include <vector>

#include "astro/DayLight.h"
#include "astro/Illumination.h"
#include "astro/LightValues.h"
#include "astro/StarField.h"

namespace astro {

// The panorama's side of the sky: the view's time of day, the sun and moon for that time, the
// light values the renderer reads, the sky vertex arrays, the day-light texts and the torch.
// Owned by the panorama controller together with the Illumination it uses; main thread only.
class PanoramaSky {
 public:
  // What the sky takes from the settings.
  struct Settings {
    float visibilityDistance = 30000;  // metres; the sky sphere lies 3000 m inside it
    int qualityResolution = 1;
    bool planeGameMode = false;
  };
  PanoramaSky(Illumination& illumination, Settings settings, StarField::Files files = StarField::Files::standard());

  // Observer position and the altitude the view was opened with (metres).
  void setObserver(float latitude, float longitude, float openingAltitude);
  // The moment the view opens with: its civil day, and hour, minute, init_hour, init_minute.
  void setTime(platform::Instant opening);
  // The view's moment: its civil day at hour:minute.
  platform::Instant instant() const;

  // t ≥ 0: minute of the day (the caller has set `lighting`); −1: keep the time (while the view
  // loads: also sets the moon's age and picture); −2: back to init_hour/init_minute. Computes sun,
  // moon and light values and, unless t is −1, the sky arrays. Returns true when the renderer
  // must take the new values and arrays (every t but −1).
  bool getSunLight(float t);
  // Back to the present time: init_hour/init_minute become the given clock time, then
  // getSunLight(−2). The caller refreshes labels and interface colours.
  bool resetTime(int presentHour, int presentMinute);
  // Rebuilds the sky arrays for the current time; false when a sky file cannot be read (the
  // caller shows its file-error alert).
  bool findStarsPosition();
  // Sun-up, sun-down and total for a point, with the relief; fills the texts and sunStats.
  void computeIlluminationDay(float latitude, float longitude);
  // Phase text of the view's moon age.
  std::string getMoonPhaseText() const;
  // Torch focus relative to the observer and the renderer's torch position for a lit point
  // (terrain elevation in metres) seen from an observer at `observerAltitude`; glOrigin is the
  // observer's horizontal offset in the scene.
  void computeTorchLight(float elevation, float latitude, float longitude, float observerAltitude, float glOriginX = 0,
                         float glOriginY = 0);

  Illumination& illumination() { return illumination_; }
  float skyRadius() const;  // visibility distance − 3000 m

  // ---- view time -------------------------------------------------------------------------
  int hour = 12, minute = 0, init_hour = 12, init_minute = 0;
  float lighting = 0.5f;

  // ---- sun and light ---------------------------------------------------------------------
  float sunElevation = 0, sunAzimut = 0, sunVerticalAngle = 0;
  float luminosity = 0, skyLuminosity = 0, lightSpecular = 0, sunsetIntensity = 0, star_alpha = 0;
  float sunSetColorX = 0, sunSetColorY = 0, sunSetColorZ = 0;
  float lightX = 0, lightY = 0, lightZ = 0;

  // ---- moon --------------------------------------------------------------------------------
  float moonElevation = 0, moonAzimut = 0, moonRelativeSize = 1, moonPhase = 0;
  float moonX = 0, moonY = 0, moonZ = 0;
  std::vector<float> moonVertices;  // x, y, z, 30 × quality resolution
  std::string moonImage, moonPhaseInfo;

  // ---- stars -------------------------------------------------------------------------------
  SkyArrays sky;
  SkyFileError skyFileError = SkyFileError::None;
  float orbPositionX = 0, orbPositionY = 0, orbPositionZ = 0;  // set by the flight game

  // ---- day light ---------------------------------------------------------------------------
  std::string sunUpTime, sunDownTime, sunTotalTime, sunStats;
  DayLightFigures dayLight;

  // ---- torch -------------------------------------------------------------------------------
  float lightFocusX = 0, lightFocusY = 0, lightFocusZ = 0;
  float torchX = 0, torchY = 0, torchZ = 0;

  float latitude = 0, longitude = 0, openingAltitude = 0;

 private:
  Illumination& illumination_;
  Settings settings_;
  int year_ = 2000, month_ = 1, day_ = 1;  // the view's civil day
  StarField stars_;
};

}  // namespace astro
