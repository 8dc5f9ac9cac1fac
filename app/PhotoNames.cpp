#include "app/PhotoNames.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

#include "app/PlacesAround.h"
#include "labels/LabelDrawing.h"
#include "photo/PanoramaProfile.h"
#include "pickers/PhotoCamera.h"
#include "places/PlaceKinds.h"
#include "platform/Math.h"

namespace app {

int photoThreadCount() {
  if (const char* text = std::getenv("LP_NUM_THREADS"); text && std::atoi(text) > 0) return std::atoi(text);
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

std::optional<PhotoToName> readPhotoToName(const std::string& path, std::string& error) {
  auto facts = pickers::readCameraFacts(path);
  if (!facts) {
    error = "the photo has no EXIF data";
    return std::nullopt;
  }
  auto stored = platform::decodeImageFile(path, platform::PixelFormat::RGBA, {}, &error);
  if (!stored) {
    error = "the photo cannot be decoded" + (error.empty() ? "" : " (" + error + ")");
    return std::nullopt;
  }
  return PhotoToName{photo::applyOrientation(facts->orientation, *stored), *facts};
}

std::optional<FoundCamera> findPhotoCamera(const PhotoToName& p, const photo::PhotoSkyline& skyline,
                                           const terrain::HeightMap& map, int threads, std::string& error) {
  FoundCamera found;
  found.fov = photo::fieldOfView(p.facts, p.picture.width, p.picture.height);
  photo::AlignmentRequest request{found.fov.horizontal, found.fov.uncertainty, photo::recordedHeading(p.facts)};
  const auto profile = photo::skylineProfile(map, map.myAltitude(), threads);
  found.alignment = photo::alignPhoto(skyline, profile, request);
  if (found.alignment.aligned) return found;
  if (!request.heading) {
    error = "the photo could not be aligned (" + found.alignment.why + ") and records no heading";
    return std::nullopt;
  }
  found.fromHeading = true;
  found.alignment.camera =
      photo::Camera(*request.heading, 0, 0, found.fov.horizontal, p.picture.width, p.picture.height);
  return found;
}

std::vector<SeenSummit> visibleSummits(TerrainAround& terrain) {
  PlacesAround around(terrain);
  auto& s = around.selection;
  s.changeTargetMode(places::placeKindFromName("peak"), around.context);
  s.findNeighborsArrays(false, true, true);
  std::vector<SeenSummit> out;
  out.reserve(static_cast<size_t>(s.arrayLength));
  for (int i = 0; i < s.arrayLength; ++i) {
    if (s.neighbor_visibilityArray[i] <= 0) continue;
    SeenSummit seen;
    seen.direction = {s.neighbor_horizAngleArray[i], s.neighbor_vertAngleArray[i] - math::kPi / 2};
    seen.name = s.neighbor_nameArray[i];
    auto& c = seen.candidate;
    c.id = s.neighbor_indexArray[i];
    c.distance = s.neighbor_distanceArray[i];
    c.altitude = s.neighbor_altitudeArray[i];
    c.prominence = s.neighbor_prominenceArray[i];
    c.size = s.neighbor_sizeArray[i];
    c.visibility = s.neighbor_visibilityArray[i];
    out.push_back(std::move(seen));
  }
  return out;
}

std::vector<labels::SkylineCandidate> summitsOnPicture(const std::vector<SeenSummit>& summits,
                                                       const photo::Camera& camera) {
  std::vector<labels::SkylineCandidate> out;
  for (const auto& seen : summits) {
    photo::PicturePoint p;
    if (!camera.project(seen.direction, p) || p.x < 0 || p.y < 0 || p.x >= camera.width() || p.y >= camera.height())
      continue;
    labels::SkylineCandidate c = seen.candidate;
    c.name = seen.name;
    c.x = static_cast<float>(p.x), c.y = static_cast<float>(p.y);
    out.push_back(c);
  }
  return out;
}

labels::SkylineMetrics photoLabelMetrics(int width, int height) {
  labels::SkylineMetrics metrics;
  metrics.width = static_cast<float>(width), metrics.height = static_cast<float>(height);
  const float scale = std::max(1.0f, std::max(metrics.width, metrics.height) / 1200.0f);
  metrics.fontSize *= scale, metrics.lineHeight *= scale, metrics.padding *= scale, metrics.rowGap *= scale;
  metrics.leaderMin *= scale, metrics.margin *= scale, metrics.leaderGap *= scale;
  return metrics;
}

std::vector<PhotoLabel> layOutPhotoLabels(labels::SkylineLayout& layout,
                                          const std::vector<labels::SkylineCandidate>& candidates,
                                          const labels::SkylineMetrics& metrics, const photo::AnnotationFont& font) {
  layout.setMeasureText([&font](std::string_view text, float size) { return font.width(text, size); });
  std::vector<PhotoLabel> out;
  for (const auto& label : layout.layout(candidates, metrics))
    out.push_back({{label.summitX, label.summitY, label.box, label.text}, label.candidate});
  return out;
}

std::optional<std::string> readPhotoLabelFont(std::string& error) {
  const auto path = labels::findLabelFont(error);
  if (!path) return std::nullopt;
  std::ifstream in(*path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  if (bytes.empty()) error = "the label font " + path->string() + " could not be read";
  return bytes.empty() ? std::nullopt : std::optional(bytes);
}

}  // namespace app
