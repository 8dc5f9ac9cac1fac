#pragma once
// What a photo's EXIF block tells about its camera (read by pickers/PhotoCamera), and what follows
// from it: the horizontal field of view with its uncertainty, the heading, the turn that makes
// the picture upright.
#include <optional>
#include <string>

#include "platform/Image.h"

namespace photo {

struct CameraFacts {
  std::optional<double> latitude, longitude;  // signed degrees
  std::optional<double> altitude;             // metres above sea level (GPSAltitude, below when ref 1)
  std::optional<double> focalLength;          // millimetres (FocalLength)
  std::optional<double> focalLength35;        // millimetres (FocalLengthIn35mmFilm), 0 read as none
  // Sensor pixels per millimetre across and down (FocalPlaneX/YResolution in its unit), with the
  // picture size they refer to (PixelX/YDimension, else the picture's own).
  std::optional<double> focalPlanePixelsPerMm;
  int exifWidth = 0, exifHeight = 0;
  std::string make, model;  // Make, Model, trimmed
  int orientation = 1;      // 1 … 8 (Orientation), 1 when absent or unknown
  // GPSImgDirection in degrees and whether it is magnetic ("M") rather than true north ("T").
  std::optional<double> imageDirection;
  bool magneticDirection = false;
};

// Where a field of view came from.
enum class FovSource { kFocalLength35, kSensorSize, kPhoneTable, kDefault };

struct FieldOfView {
  double horizontal = 0;   // radians, over the upright picture's width
  double uncertainty = 0;  // relative: the true value lies within horizontal × (1 ± uncertainty)
  FovSource source = FovSource::kDefault;
};

// The horizontal field of view over an upright picture of width × height pixels: from the 35 mm
// equivalent focal length (a frame of the picture's shape with the 36 × 24 mm frame's diagonal),
// else from the focal length and the sensor's width (from its resolution tags), else from the
// focal length and a small table of phone cameras by make and model, else 60° ± 35 %.
FieldOfView fieldOfView(const CameraFacts& facts, int width, int height);
const char* fovSourceName(FovSource source);

// The recorded heading of the picture's centre, radians from true north (a magnetic one corrected
// by the declination over the covered area), when the photo has one.
std::optional<double> recordedHeading(const CameraFacts& facts);
// The magnetic declination used for that, radians east of true north.
inline constexpr double kMagneticDeclination = 3.0 * 3.14159265358979323846 / 180;

// Whether the EXIF orientation swaps the stored picture's width and height.
bool orientationSwapsSides(int orientation);

// The stored picture turned upright by its EXIF orientation (1: as stored; 2 … 8 mirrored and/or
// turned by quarter turns as the tag says).
platform::Image applyOrientation(int orientation, const platform::Image& stored);

}  // namespace photo
