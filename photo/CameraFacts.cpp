#include "photo/CameraFacts.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "photo/Camera.h"
#include "platform/Math.h"

namespace photo {

namespace {

// The diagonal of the 36 × 24 mm frame.
const double kFullFrameDiagonal = std::hypot(36.0, 24.0);

// Main cameras of common phones that may leave out the 35 mm equivalent: the factor from their
// focal length to its 35 mm equivalent (the makers' stated equivalents divided by the focal
// lengths they record). Another lens of the same phone has another factor, hence the wide margin.
struct PhoneCamera {
  const char* make;
  const char* model;
  double factor;
};
const PhoneCamera kPhones[] = {
    {"apple", "iphone 11", 26 / 4.25}, {"apple", "iphone 12", 26 / 4.2}, {"apple", "iphone 13", 26 / 5.1},
    {"apple", "iphone 14", 26 / 5.7},  {"google", "pixel 6", 25 / 6.81}, {"google", "pixel 7", 25 / 6.81},
    {"samsung", "sm-g991", 26 / 5.4},  {"samsung", "sm-s911", 24 / 5.4},
};
constexpr double kPhoneUncertainty = 0.12;
constexpr double k35mmUncertainty = 0.05;  // equivalents are rounded, and some go by the width
constexpr double kSensorUncertainty = 0.03;
constexpr double kDefaultFovDegrees = 60;
constexpr double kDefaultUncertainty = 0.35;

std::string lower(const std::string& text) {
  std::string out = text;
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

// The field of view of a 35 mm equivalent focal length over a picture of that shape.
double fovFrom35mm(double focal35, int width, int height) {
  const double frameWidth = kFullFrameDiagonal * width / std::hypot(width, height);
  return 2 * std::atan(frameWidth / (2 * focal35));
}

const PhoneCamera* phoneCamera(const CameraFacts& facts) {
  const std::string make = lower(facts.make), model = lower(facts.model);
  for (const auto& phone : kPhones)
    if (make.find(phone.make) != std::string::npos && model.rfind(phone.model, 0) == 0) return &phone;
  return nullptr;
}

}  // namespace

FieldOfView fieldOfView(const CameraFacts& facts, int width, int height) {
  const bool focal = facts.focalLength && *facts.focalLength > 0;
  if (facts.focalLength35 && *facts.focalLength35 > 0)
    return {fovFrom35mm(*facts.focalLength35, width, height), k35mmUncertainty, FovSource::kFocalLength35};
  if (focal && facts.focalPlanePixelsPerMm && *facts.focalPlanePixelsPerMm > 0) {
    // The sensor's extent along the upright picture's width: its pixels there over the density.
    const bool swapped =
        (facts.exifWidth > 0 && facts.exifHeight > 0) && ((facts.exifWidth > facts.exifHeight) != (width > height));
    const int across = facts.exifWidth > 0 ? (swapped ? facts.exifHeight : facts.exifWidth) : width;
    const double sensor = across / *facts.focalPlanePixelsPerMm;
    return {2 * std::atan(sensor / (2 * *facts.focalLength)), kSensorUncertainty, FovSource::kSensorSize};
  }
  if (focal)
    if (const PhoneCamera* phone = phoneCamera(facts))
      return {fovFrom35mm(*facts.focalLength * phone->factor, width, height), kPhoneUncertainty,
              FovSource::kPhoneTable};
  return {math::radians(kDefaultFovDegrees), kDefaultUncertainty, FovSource::kDefault};
}

const char* fovSourceName(FovSource source) {
  switch (source) {
    case FovSource::kFocalLength35:
      return "35mm-equivalent";
    case FovSource::kSensorSize:
      return "sensor-size";
    case FovSource::kPhoneTable:
      return "phone-table";
    case FovSource::kDefault:
      return "default";
  }
  return "default";
}

std::optional<double> recordedHeading(const CameraFacts& facts) {
  if (!facts.imageDirection || !std::isfinite(*facts.imageDirection)) return std::nullopt;
  double heading = math::radians(*facts.imageDirection);
  if (facts.magneticDirection) heading += kMagneticDeclination;
  return wrapAngle(heading);
}

bool orientationSwapsSides(int orientation) { return orientation >= 5 && orientation <= 8; }

platform::Image applyOrientation(int orientation, const platform::Image& stored) {
  if (orientation < 2 || orientation > 8) return stored;
  const int w = stored.width, h = stored.height, n = stored.bytesPerPixel;
  platform::Image out;
  out.bytesPerPixel = n;
  out.width = orientationSwapsSides(orientation) ? h : w;
  out.height = orientationSwapsSides(orientation) ? w : h;
  out.pixels.resize(stored.pixels.size());
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      // The stored pixel that shows at (x, y) of the upright picture.
      int sx = x, sy = y;
      switch (orientation) {
        case 2:
          sx = w - 1 - x;
          break;
        case 3:
          sx = w - 1 - x, sy = h - 1 - y;
          break;
        case 4:
          sy = h - 1 - y;
          break;
        case 5:
          sx = y, sy = x;
          break;
        case 6:
          sx = y, sy = h - 1 - x;
          break;
        case 7:
          sx = w - 1 - y, sy = h - 1 - x;
          break;
        case 8:
          sx = w - 1 - y, sy = x;
          break;
      }
      std::memcpy(out.pixels.data() + (static_cast<size_t>(y) * out.width + x) * n, stored.pixel(sx, sy),
                  static_cast<size_t>(n));
    }
  }
  return out;
}

}  // namespace photo
