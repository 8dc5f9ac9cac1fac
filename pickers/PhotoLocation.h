#pragma once
#include <optional>
#include <string>

#include "platform/CivilTime.h"

namespace pickers {

// What a photo offers as an observer position.
enum class PhotoStatus {
  kUsable,       // position inside the area and a creation date
  kUnreadable,   // the file cannot be read
  kNoExif,       // no EXIF block
  kNoPosition,   // no GPS position, or a latitude or longitude of exactly 0
  kNoDate,       // no DateTimeOriginal (nor DateTime)
  kOutsideArea,  // a position outside the pickers' area
};

struct PhotoPlace {
  PhotoStatus status = PhotoStatus::kUnreadable;
  // Signed degrees (south and west negative), when the photo has a position.
  std::optional<double> latitude, longitude;
  // When the photo was taken, as the camera's clock showed it (read as the country's civil time).
  std::optional<platform::CivilDateTime> taken;
};

// Reads the GPS position and DateTimeOriginal of a JPEG photo's EXIF block.
PhotoPlace readPhotoPlace(const std::string& path);

// A clear sentence for a photo that cannot be used ("" for a usable one).
std::string photoStatusMessage(PhotoStatus status);

}  // namespace pickers
