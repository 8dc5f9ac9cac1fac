#pragma once
// Finds the camera of a photograph from its skyline and the panorama's: yaw, pitch, roll and the
// horizontal field of view that put the photo's skyline columns on the panorama's skyline profile.
//
// First a coarse search on the 1-D profile: for each field of view of a ladder across its
// uncertainty, every yaw of the whole circle (or of ±kHeadingWindow around a recorded heading) in
// steps of kCoarseStep, the roll left at zero and the pitch the median offset between the two
// skylines (to the whole skyline or to the near one, whichever fits better); each yaw scored by a truncated square of
// the columns' misfits in pixels. Then the best few distinct yaws are refined on all four parameters with the exact
// camera (damped Gauss-Newton with robust weights), and the best refined camera is the answer.
//
// A column of the photo may show a nearer ridge than the farthest (haze) or a foreground object:
// each column is fitted to the nearest of the profile's layers, and a column far from every layer
// only costs the truncation. The confidence is the confidence-weighted share of the photo's
// skyline that lies within kInlierPixels of the fitted profile; below kAlignedConfidence the
// photo is not aligned.
#include <optional>
#include <string>

#include "photo/Camera.h"
#include "photo/PanoramaProfile.h"
#include "photo/PhotoSkyline.h"

namespace photo {

inline constexpr double kHeadingWindow = 30 * 3.14159265358979323846 / 180;
inline constexpr double kCoarseStep = 0.2 * 3.14159265358979323846 / 180;
inline constexpr double kInlierPixels = 3;
inline constexpr double kAlignedConfidence = 0.5;

struct AlignmentRequest {
  double fov = 1;                 // radians, the EXIF's horizontal field of view
  double fovUncertainty = 0;      // relative
  std::optional<double> heading;  // radians from north, when the photo recorded one
};

struct Alignment {
  Camera camera;
  bool aligned = false;
  double confidence = 0;      // 0 … 1
  double residualPixels = 0;  // the root mean square misfit of the inlying columns
  int columns = 0;            // the confident columns used
  std::string why;            // when not aligned
};

Alignment alignPhoto(const PhotoSkyline& skyline, const PanoramaProfile& profile, const AlignmentRequest& request);

}  // namespace photo
