#pragma once
// The names of the summits on the user's own photo, as the annotate command and the window's
// photo screen both make them: the photo read upright with its camera facts, its camera found from
// its skyline (or its recorded heading when the skyline does not match), the summits visible from
// its position with their directions, and for any camera the labels laid out over the picture.
// The directions are found once; a nudged camera only projects them again.
#include <optional>
#include <string>
#include <vector>

#include "app/PanoramaSetup.h"
#include "labels/SkylineLayout.h"
#include "photo/Aligner.h"
#include "photo/Annotation.h"
#include "photo/CameraFacts.h"
#include "photo/PhotoSkyline.h"
#include "platform/Image.h"

namespace app {

// The photo upright (RGBA), with its camera facts.
struct PhotoToName {
  platform::Image picture;
  photo::CameraFacts facts;
};
// Nothing, and `error` in words, when the file has no EXIF block or cannot be decoded.
std::optional<PhotoToName> readPhotoToName(const std::string& path, std::string& error);

// The camera: aligned by the skyline, or the recorded heading with the EXIF's field of view.
struct FoundCamera {
  photo::Alignment alignment;
  photo::FieldOfView fov;
  bool fromHeading = false;
};
// Nothing, and `error`, when the photo cannot be aligned and records no heading.
std::optional<FoundCamera> findPhotoCamera(const PhotoToName& photo, const photo::PhotoSkyline& skyline,
                                           const terrain::HeightMap& map, int threads, std::string& error);

// A summit visible from the position, with its direction and what the layout weighs it by.
struct SeenSummit {
  photo::Direction direction;
  std::string name;
  labels::SkylineCandidate candidate;  // x, y and name are set per camera
};
std::vector<SeenSummit> visibleSummits(TerrainAround& terrain);

// The seen summits that fall on a camera's picture, as layout candidates (their names point into
// `summits`, which must outlive them).
std::vector<labels::SkylineCandidate> summitsOnPicture(const std::vector<SeenSummit>& summits,
                                                       const photo::Camera& camera);

// The label metrics for a picture of width × height pixels (the sizes grow with pictures larger
// than 1200 pixels).
labels::SkylineMetrics photoLabelMetrics(int width, int height);

// A label laid out over the picture, with the candidate it names.
struct PhotoLabel {
  photo::AnnotationLabel label;
  int candidate = 0;
};
// `layout` keeps the labels steady from one call to the next (a nudged camera).
std::vector<PhotoLabel> layOutPhotoLabels(labels::SkylineLayout& layout,
                                          const std::vector<labels::SkylineCandidate>& candidates,
                                          const labels::SkylineMetrics& metrics, const photo::AnnotationFont& font);

// The label font's bytes; nothing, and `error`, when it is missing or unreadable.
std::optional<std::string> readPhotoLabelFont(std::string& error);

// The threads for the panorama's profile: LP_NUM_THREADS, else the machine's.
int photoThreadCount();

}  // namespace app
