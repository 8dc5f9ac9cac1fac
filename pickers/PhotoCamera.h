#pragma once
// The camera facts of a JPEG photo's EXIF block: GPS position and altitude, focal lengths, the
// sensor's resolution tags, make and model, orientation and the recorded image direction.
#include <optional>
#include <string>

#include "photo/CameraFacts.h"

namespace pickers {

// Nothing when the file has no EXIF block (or cannot be read).
std::optional<photo::CameraFacts> readCameraFacts(const std::string& path);

}  // namespace pickers
