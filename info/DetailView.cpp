#include "info/DetailView.h"

#include <numbers>

#include "platform/Localization.h"
#include "platform/Math.h"

namespace info {

namespace {
constexpr float kOwnPositionRay = 0.005f;  // yaw and roll of the ray at the observer's feet

std::string oneLine(std::string text) {
  std::string out;
  for (char c : text)
    if (c != '\n' && c != '\r') out += c;
  return out;
}
}  // namespace

std::string titleWithIcon(const std::string& icon, const std::string& text) {
  return platform::format("%s   %s", icon.c_str(), text.c_str());
}

bool bottomViewMoreInfoViewButtonPressed(const std::string& title, const std::string& localizedHidden) {
  const std::string visit = std::string(kVisitIcon) + " ";
  if (title.find(visit) == std::string::npos) return false;
  return localizedHidden.empty() || title.find(localizedHidden) == std::string::npos;
}

DetailView::DetailView(PointInformation& point, terrain::HeightMap& map) : point_(point), map_(map) {}

std::string DetailView::tr(const std::string& key) const { return tr_ ? tr_(key) : platform::tr(key); }

DescribedPoint DetailView::displayOwnPosition(float latitude, float longitude) {
  DescribedPoint d;
  d.moreInfoTargetIndex = kDescribedOwnPosition;
  d.myPositionMode = true;
  d.detail_latitude = latitude;
  d.detail_longitude = longitude;
  d.detail_altitude = map_.returnElevation(latitude, longitude);
  d.detail_name = tr("my position");
  d.targetClickYaw = kOwnPositionRay;
  d.targetClickRoll = kOwnPositionRay;
  d.title = titleWithIcon(kVisitIcon, platform::format("%s: %.3f\xC2\xB0-%.3f\xC2\xB0 (%0.0f m)", d.detail_name.c_str(),
                                                       static_cast<double>(latitude), static_cast<double>(longitude),
                                                       static_cast<double>(d.detail_altitude)));
  d.canVisit = bottomViewMoreInfoViewButtonPressed(d.title, tr("hidden"));
  return d;
}

DescribedPoint DetailView::displayCentre(float yaw, float roll, const std::string& focusTitle) {
  DescribedPoint d;
  d.moreInfoTargetIndex = kDescribedCentre;
  d.targetClickYaw = yaw;
  d.targetClickRoll = roll;
  d.detail_azimut = yaw * math::kDegreesPerRadianF;
  point_.computeCenterScreenInformation(yaw, roll);
  point_.distanceToTarget = point_.findDistanceClicked();
  d.distanceToTarget = point_.distanceToTarget;
  if (d.distanceToTarget != -1) {
    const auto latLong = point_.findLatLongClicked();
    d.detail_latitude = latLong[0];
    d.detail_longitude = latLong[1];
    d.detail_altitude = map_.returnElevation(latLong[0], latLong[1]);
    const std::string text =
        !focusTitle.empty()
            ? focusTitle
            : platform::format("%.3f\xC2\xB0-%.3f\xC2\xB0 (%0.0f m - %0.1f km \xE2\x86\x92%.1f\xC2\xB0)",
                               static_cast<double>(d.detail_latitude), static_cast<double>(d.detail_longitude),
                               static_cast<double>(d.detail_altitude), static_cast<double>(d.distanceToTarget / 1000),
                               static_cast<double>(d.detail_azimut));
    d.title = titleWithIcon(kVisitIcon, text);
  } else {
    d.title = focusTitle;
  }
  d.canVisit = bottomViewMoreInfoViewButtonPressed(d.title, tr("hidden"));
  return d;
}

DescribedPoint DetailView::displayLabel(int index, const LabelFacts& label) {
  DescribedPoint d;
  d.moreInfoTargetIndex = index;
  d.detail_name = label.name;
  d.detail_azimut = label.azimuth * math::kDegreesPerRadianF;
  float roll = label.vertAngle;
  const double elevation = static_cast<double>(label.vertAngle * math::kDegreesPerRadianF - 90);
  const double azimuth = static_cast<double>(d.detail_azimut);
  using Kind = LabelFacts::Kind;
  if (label.kind == Kind::kConstellation || label.kind == Kind::kStar) {
    d.starMode = true;
    if (label.kind == Kind::kConstellation)
      d.title = platform::format("%s (\xE2\x86\x91%0.1f\xC2\xB0 \xE2\x86\x92%.1f\xC2\xB0)", label.name.c_str(),
                                 elevation, azimuth);
    else
      d.title = platform::format("%s (\xE2\x86\x91%0.1f\xC2\xB0 \xE2\x86\x92%.1f\xC2\xB0 - %0.1f al)",
                                 label.name.c_str(), elevation, azimuth, static_cast<double>(label.distance));
  } else {
    d.detail_latitude = label.latitude;
    d.detail_longitude = label.longitude;
    d.detail_altitude = label.altitude;
    // Aim at the place; lower the ray until it meets terrain no farther than the place (a ridge in
    // front of it, or the ground just under it). Straight down is the last direction tried.
    float distance = -1;
    for (;;) {
      point_.computeCenterScreenInformation(label.azimuth, roll);
      distance = point_.findDistanceClicked();
      if (distance != -1 && distance <= label.distance) break;
      if (roll - kRayLoweringStep <= 0) break;
      roll -= kRayLoweringStep;
    }
    point_.distanceToTarget = distance;
    d.distanceToTarget = distance;
    const bool visible = label.visibility > 0.6f;
    const std::string hidden = tr("hidden");
    if (label.kind == Kind::kUserPlace) {
      d.detail_description = oneLine(label.description);
      if (d.detail_description.empty()) d.detail_description = " " + tr("user no description");
      if (visible)
        d.title = titleWithIcon(kVisitIcon, label.name + ": " + d.detail_description);
      else
        d.title = "[" + hidden + "] " + label.name + ": " + d.detail_description;
    } else if (visible) {
      d.title = titleWithIcon(kVisitIcon, platform::format("%s (%0.0f m - %0.1f km \xE2\x86\x92%.1f\xC2\xB0)",
                                                           label.name.c_str(), static_cast<double>(d.detail_altitude),
                                                           static_cast<double>(distance / 1000), azimuth));
    } else {
      d.title =
          platform::format("[%s] %s (%0.0f m - %0.1f km \xE2\x86\x92%.1f\xC2\xB0)", hidden.c_str(), label.name.c_str(),
                           static_cast<double>(d.detail_altitude), static_cast<double>(label.distance / 1000), azimuth);
    }
  }
  d.targetClickYaw = label.azimuth;
  d.targetClickRoll = roll;
  d.canVisit = !d.starMode && bottomViewMoreInfoViewButtonPressed(d.title, tr("hidden"));
  return d;
}

}  // namespace info
