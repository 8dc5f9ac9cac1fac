#include "astro/PanoramaSky.h"

#include <cmath>

#include "astro/MoonPhase.h"
#include "settings/Manager.h"
#include "terrain/Distance.h"

namespace astro {

PanoramaSky::PanoramaSky(Illumination& illumination, StarField::Files files)
    : illumination_(illumination), stars_(std::move(files)) {}

void PanoramaSky::setObserver(float lat, float lon, float altitude) {
  latitude = lat;
  longitude = lon;
  openingAltitude = altitude;
}

void PanoramaSky::setInitialTime(int h, int m) {
  hour = init_hour = h;
  minute = init_minute = m;
  lighting = (60.0f * hour + minute) / 1440.0f;
}

float PanoramaSky::skyRadius() const { return settings::Manager::sharedInstance().visibilityDistance - 3000.0f; }

bool PanoramaSky::getSunLight(float t) {
  if (t >= 0) {
    hour = static_cast<int>(std::floor(t / 60.0f));
    minute = static_cast<int>(t - 60.0f * hour);
  } else if (t == -2) {
    hour = init_hour;
    minute = init_minute;
  }
  if (t == -1 || t == -2) lighting = (60.0f * hour + minute) / 1440.0f;

  const float r = skyRadius();
  auto sun = illumination_.getSunLight(static_cast<float>(hour), static_cast<float>(minute), latitude, longitude);
  sunElevation = sun[0];
  sunAzimut = sun[1];
  const LightValues v = computeLightValues(sunElevation, sunAzimut, hour, r);
  sunVerticalAngle = v.sunVerticalAngle;
  luminosity = v.luminosity;
  skyLuminosity = v.skyLuminosity;
  lightSpecular = v.lightSpecular;
  sunsetIntensity = v.sunsetIntensity;
  star_alpha = v.star_alpha;
  sunSetColorX = v.sunSetColorX;
  sunSetColorY = v.sunSetColorY;
  sunSetColorZ = v.sunSetColorZ;
  lightX = v.lightX;
  lightY = v.lightY;
  lightZ = v.lightZ;

  auto moon = illumination_.getMoonPositionSizeAndPhase(hour, minute, latitude, longitude);
  moonElevation = moon[0];
  moonAzimut = moon[1];
  moonRelativeSize = moon[3];
  skyPosition(moonElevation, moonAzimut, r, moonX, moonY, moonZ);
  moonVertices = {moonX, moonY, moonZ,
                  static_cast<float>(settings::Manager::sharedInstance().qualityResolution) * 30.0f};
  if (t == -1) {
    moonPhase = moon[2];
    moonImage = moonImageName(moonPhase);
    moonPhaseInfo = getMoonPhaseText();
    return false;
  }
  findStarsPosition();
  return true;
}

bool PanoramaSky::resetTime(int presentHour, int presentMinute) {
  init_hour = presentHour;
  init_minute = presentMinute;
  return getSunLight(-2);
}

bool PanoramaSky::findStarsPosition() {
  auto& manager = settings::Manager::sharedInstance();
  SkyParameters p;
  p.year = manager.myYear;
  p.month = manager.myMonth;
  p.day = manager.myDay;
  p.hour = hour;
  p.minute = minute;
  p.summerDay = illumination_.summerDay;
  p.latitude = latitude;
  p.longitude = longitude;
  p.radius = skyRadius();
  p.qualityResolution = manager.qualityResolution;
  p.lightX = lightX;
  p.lightY = lightY;
  p.lightZ = lightZ;
  p.planeGameMode = manager.isPlaneGameMode();
  p.openingAltitude = openingAltitude;
  p.orbX = orbPositionX;
  p.orbY = orbPositionY;
  p.orbZ = orbPositionZ;
  skyFileError = stars_.findStarsPosition(p, sky);
  orbPositionX = sky.orbX;
  orbPositionY = sky.orbY;
  orbPositionZ = sky.orbZ;
  return skyFileError == SkyFileError::None;
}

void PanoramaSky::computeIlluminationDay(float lat, float lon) {
  dayLight = dayLightFigures(illumination_.findSunIlluminationAllDay(lat, lon));
  sunUpTime = dayLight.sunUpTime;
  sunDownTime = dayLight.sunDownTime;
  sunTotalTime = dayLight.sunTotalTime;
  sunStats = dayLight.sunStats();
}

std::string PanoramaSky::getMoonPhaseText() const { return astro::getMoonPhaseText(moonPhase); }

void PanoramaSky::computeTorchLight(float elevation, float lat, float lon, float observerAltitude, float glOriginX,
                                    float glOriginY) {
  float dx = terrain::findDistFrom2Points(latitude, longitude, latitude, lon);
  if (lon < longitude) dx = -dx;
  float dz = terrain::findDistFrom2Points(latitude, longitude, lat, longitude);
  if (lat > latitude) dz = -dz;
  lightFocusX = dx;
  lightFocusY = elevation - observerAltitude;
  lightFocusZ = dz;
  torchX = dx + glOriginX;
  torchY = elevation + 7000.0f;
  torchZ = dz + glOriginY;
}

}  // namespace astro
