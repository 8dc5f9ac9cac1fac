#include "info/PointInformation.h"

#include <cmath>

#include "platform/Localization.h"
#include "platform/Math.h"

namespace info {

namespace {
using platform::tr;

InfoRow row(const char* key, std::string title, std::string value) {
  return InfoRow{key, std::move(title), std::move(value)};
}
}  // namespace

RaySetup computeRaySetup(float yaw, float roll, float distXPixel, float distYPixel) {
  const float a = yaw, r = roll;
  const float east = std::sin(a) * std::sin(r);
  const float south = -std::cos(a) * std::sin(r);
  const bool q = a > math::kPiF / 4 && a < 5 * math::kPiF / 4;
  RaySetup ray;
  ray.incX = distXPixel * std::cos(r) / (q ? -east : east);
  ray.incY = distYPixel * std::cos(r) / (q ? std::cos(a) * std::sin(r) : south);
  if (std::fabs(east) > std::fabs(south) && std::fabs(east) <= 1) {
    ray.pixelStepX = east > 0 ? 1.0f : -1.0f;
    ray.pixelStepY = south / std::fabs(east);
  } else {
    ray.pixelStepX = east / std::fabs(south);
    ray.pixelStepY = south > 0 ? 1.0f : -1.0f;
  }
  return ray;
}

std::string walkingTimeText(float distance, float speedKmh) {
  const double hours = static_cast<double>(distance) / 1000.0 / static_cast<double>(speedKmh);
  if (!std::isfinite(hours) || hours < 0) return "";
  double whole = std::floor(hours);
  double minutes = std::round((hours - whole) * 60.0);
  if (minutes >= 60) {  // 59.5 minutes and more make the next hour
    whole += 1;
    minutes = 0;
  }
  return platform::format(minutes < 10 ? "%.0f:0%.0f" : "%.0f:%.0f", whole, minutes);
}

std::string temperatureChangeText(float fromAltitude, float toAltitude) {
  const float delta = (fromAltitude - toAltitude) / 100.0f * 0.6f;
  return platform::format(delta >= 0 ? "+%.1f\xC2\xB0" : "%.1f\xC2\xB0", static_cast<double>(delta));
}

PointInformation::PointInformation(terrain::TerrainQueries& queries, float distX, float distY)
    : distXPixel(distX), distYPixel(distY), queries_(queries) {}

void PointInformation::computeCenterScreenInformation(float yaw, float roll) {
  ray_ = computeRaySetup(yaw, roll, distXPixel, distYPixel);
}

float PointInformation::findDistanceClicked() {
  return queries_.returnDistance(ray_.pixelStepX, ray_.pixelStepY, distXPixel, distYPixel, ray_.incX, ray_.incY);
}

std::array<float, 2> PointInformation::findLatLongClicked() {
  const float* p = queries_.returnLatLong(ray_.pixelStepX, ray_.pixelStepY, ray_.incX, ray_.incY);
  latLongClicked = {p[0], p[1]};
  return latLongClicked;
}

std::array<float, 3> PointInformation::findDenivPosNegAndSlopeClicked() {
  const float* p =
      queries_.returnDenivPosNegSlope(ray_.pixelStepX, ray_.pixelStepY, distXPixel, distYPixel, ray_.incX, ray_.incY);
  return {p[0], p[1], p[2]};
}

void PointInformation::computeWalkingTimeClicked(float distance) {
  const float speed =
      queries_.returnWalkingSpeed(ray_.pixelStepX, ray_.pixelStepY, distXPixel, distYPixel, ray_.incX, ray_.incY);
  walkingTime = walkingTimeText(distance, speed);
}

void PointInformation::computeTTChangeFromAlt(float fromAltitude, float toAltitude) {
  temperatureChange = temperatureChangeText(fromAltitude, toAltitude);
}

std::vector<InfoRow> PointInformation::computeMoreInfoInformationValue(const MoreInfoInput& in) {
  using platform::format;
  std::vector<InfoRow> rows;
  const bool sky = in.targetMode == 3 || in.targetMode == 4;
  if (sky) {
    if (in.targetMode == 3)
      rows.push_back(
          row("distance target", tr("distance target"), format("%0.1f al", static_cast<double>(in.labelDistance))));
    rows.push_back(row("azimuth", tr("azimuth"),
                       format("%.1f\xC2\xB0", static_cast<double>(in.labelAzimuth * math::kDegreesPerRadianF))));
    rows.push_back(
        row("elevation", tr("elevation"),
            format("%0.1f\xC2\xB0", static_cast<double>(in.labelVertAngle * math::kDegreesPerRadianF - 90))));
    return rows;
  }
  if (distanceToTarget == -1) return rows;
  detail_distance = distanceToTarget;
  const auto distanceRow = [&] {
    return row("distance target", tr("distance target"),
               format("%0.1f km", static_cast<double>(detail_distance / 1000)));
  };
  const auto altitudeRow = [&] {
    return row("computed altitude", tr("computed altitude"),
               format("%0.0f m", static_cast<double>(in.detail_altitude)));
  };
  if (detail_distance >= in.visibilityDistance) {
    rows.push_back(distanceRow());
    rows.push_back(altitudeRow());
    return rows;
  }
  SkyFacts sky_facts = in.sky;
  if (in.computeIlluminationDay) in.computeIlluminationDay(in.detail_latitude, in.detail_longitude, sky_facts);
  const auto deniv = findDenivPosNegAndSlopeClicked();
  const auto slopeRow = [&] { return row("slope", tr("slope"), format("%.1f %%", static_cast<double>(deniv[2]))); };
  if (in.myPositionMode) {
    rows.push_back(altitudeRow());
    rows.push_back(slopeRow());
    rows.push_back(row("sun azimut elevation", tr("sun azimut elevation"),
                       format("%0.0f\xC2\xB0 / %0.0f\xC2\xB0", static_cast<double>(sky_facts.sunAzimut),
                              static_cast<double>(sky_facts.sunElevation))));
    rows.push_back(row("computed sun up", tr("computed sun up"), sky_facts.sunUpTime));
    rows.push_back(row("computed sun down", tr("computed sun down"), sky_facts.sunDownTime));
    rows.push_back(row("computed day sun", tr("computed day sun"), sky_facts.sunTotalTime));
    rows.push_back(row("moon phase", tr("moon phase"), sky_facts.moonPhase));
    rows.push_back(row("moon azimut elevation", tr("moon azimut elevation"),
                       format("%0.0f\xC2\xB0 / %0.0f\xC2\xB0", static_cast<double>(sky_facts.moonAzimut),
                              static_cast<double>(sky_facts.moonElevation))));
    rows.push_back(row("user shared near", tr("user shared near"), sky_facts.userSharedNumber));
    return rows;
  }
  computeTTChangeFromAlt(in.openingAltitude, in.detail_altitude);
  computeWalkingTimeClicked(detail_distance);
  rows.push_back(distanceRow());
  rows.push_back(altitudeRow());
  rows.push_back(row("azimuth", tr("azimuth"), format("%.1f\xC2\xB0", static_cast<double>(in.detail_azimut))));
  rows.push_back(slopeRow());
  rows.push_back(row("computed sun up", tr("computed sun up"), sky_facts.sunUpTime));
  rows.push_back(row("computed sun down", tr("computed sun down"), sky_facts.sunDownTime));
  rows.push_back(row("computed day sun", tr("computed day sun"), sky_facts.sunTotalTime));
  rows.push_back(row("temperature difference", tr("temperature difference"), temperatureChange));
  rows.push_back(row("uphill", tr("uphill"), format("+%.0f m", static_cast<double>(deniv[0]))));
  rows.push_back(row("downhill", tr("downhill"), format("%.0f m", static_cast<double>(deniv[1]))));
  rows.push_back(row("walk duration", tr("walk duration"), walkingTime));
  return rows;
}

std::vector<InfoRow> PointInformation::currentPositionInformation(MoreInfoInput input) {
  const RaySetup saved = ray_;
  computeCenterScreenInformation(0.005f, 0.005f);
  distanceToTarget = findDistanceClicked();
  input.myPositionMode = true;
  auto rows = computeMoreInfoInformationValue(input);
  ray_ = saved;
  return rows;
}

}  // namespace info
