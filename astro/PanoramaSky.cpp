#include "astro/PanoramaSky.h"

#include <cmath>

#include "astro/MoonPhase.h"
#include "terrain/Distance.h"

namespace astro {

PanoramaSky::PanoramaSky(Illumination& illumination, Settings settings, StarField::Files files)
    : illumination_(illumination), settings_(settings), stars_(std::move(files)) {}

void PanoramaSky::setObserver(float lat, float lon, float altitude) {
  latitude = lat;
  longitude = lon;
  openingAltitude = altitude;
}

void PanoramaSky::setTime(platform::Instant opening) {
  const auto c = platform::swissCivilFromInstant(opening);
  year_ = c.year;
  month_ = c.month;
  day_ = c.day;
  hour = init_hour = c.hour;
  minute = init_minute = c.minute;
  lighting = (60.0f * hour + minute) / 1440.0f;
}

platform::Instant PanoramaSky::instant() const {
  return platform::instantFromSwissCivil({year_, month_, day_, hour, minute, 0});
}

float PanoramaSky::skyRadius() const { return settings_.visibilityDistance - 3000.0f; }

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
  auto sun = illumination_.getSunLight(instant(), latitude, longitude);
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

  auto moon = illumination_.getMoonPositionSizeAndPhase(instant(), latitude, longitude);
  moonElevation = moon[0];
  moonAzimut = moon[1];
  moonRelativeSize = moon[3];
  skyPosition(moonElevation, moonAzimut, r, moonX, moonY, moonZ);
  moonVertices = {moonX, moonY, moonZ, static_cast<float>(settings_.qualityResolution) * 30.0f};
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
  SkyParameters p;
  p.time = instant();
  p.latitude = latitude;
  p.longitude = longitude;
  p.radius = skyRadius();
  p.qualityResolution = settings_.qualityResolution;
  p.lightX = lightX;
  p.lightY = lightY;
  p.lightZ = lightZ;
  p.planeGameMode = settings_.planeGameMode;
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
  dayLight = dayLightFigures(illumination_.findSunIlluminationAllDay(instant(), lat, lon));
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
