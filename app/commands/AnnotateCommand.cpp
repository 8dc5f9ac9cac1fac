// `panorama --photo FILE --annotate OUT.jpg [--json]`: names the summits on the user's own photo.
// The camera comes from the photo's EXIF (position, field of view, heading, orientation), its
// direction from the photo's skyline matched with the panorama's (photo/Aligner.h); the visible
// summits are laid out with the skyline layout and drawn over the photo. Bad input (no EXIF, no
// GPS, a position outside the area, no skyline, a photo that cannot be aligned and has no
// recorded heading): a clear message, exit status 2, nothing written.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "app/Command.h"
#include "app/PanoramaSetup.h"
#include "app/PlacesAround.h"
#include "labels/LabelDrawing.h"
#include "labels/SkylineLayout.h"
#include "photo/Aligner.h"
#include "photo/Annotation.h"
#include "photo/CameraFacts.h"
#include "photo/PanoramaProfile.h"
#include "photo/PhotoSkyline.h"
#include "pickers/PhotoCamera.h"
#include "places/PlaceKinds.h"
#include "platform/Image.h"
#include "platform/Log.h"
#include "platform/Math.h"

namespace {

std::string g_annotate;

int threadCount() {
  if (const char* text = std::getenv("LP_NUM_THREADS"); text && std::atoi(text) > 0) return std::atoi(text);
  return std::max(1u, std::thread::hardware_concurrency());
}

// The photo upright, with its camera facts; an error message instead.
struct Photo {
  platform::Image picture;
  photo::CameraFacts facts;
};
std::optional<Photo> readPhoto(const std::string& path, std::string& error) {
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
  return Photo{photo::applyOrientation(facts->orientation, *stored), *facts};
}

// The camera: aligned, or the recorded heading with the EXIF's field of view when alignment fails.
struct Found {
  photo::Alignment alignment;
  photo::FieldOfView fov;
  bool fromHeading = false;
};
std::optional<Found> findCamera(const Photo& p, const photo::PhotoSkyline& skyline, terrain::HeightMap& map,
                                std::string& error) {
  Found found;
  found.fov = photo::fieldOfView(p.facts, p.picture.width, p.picture.height);
  photo::AlignmentRequest request{found.fov.horizontal, found.fov.uncertainty, photo::recordedHeading(p.facts)};
  const auto profile = photo::skylineProfile(map, map.myAltitude(), threadCount());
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

// The visible summits that fall on the picture, laid out above the skyline.
struct Summits {
  std::vector<std::string> names;
  std::vector<labels::SkylineCandidate> candidates;
};
Summits summitsOnPicture(app::TerrainAround& terrain, const photo::Camera& camera) {
  app::PlacesAround around(terrain);
  auto& s = around.selection;
  s.changeTargetMode(places::placeKindFromName("peak"), around.context);
  s.findNeighborsArrays(false, true, true);
  Summits out;
  out.names.reserve(static_cast<size_t>(s.arrayLength));
  for (int i = 0; i < s.arrayLength; ++i) {
    if (s.neighbor_visibilityArray[i] <= 0) continue;
    const photo::Direction d{s.neighbor_horizAngleArray[i], s.neighbor_vertAngleArray[i] - math::kPi / 2};
    photo::PicturePoint p;
    if (!camera.project(d, p) || p.x < 0 || p.y < 0 || p.x >= camera.width() || p.y >= camera.height()) continue;
    out.names.push_back(s.neighbor_nameArray[i]);
    labels::SkylineCandidate c;
    c.id = s.neighbor_indexArray[i];
    c.x = static_cast<float>(p.x), c.y = static_cast<float>(p.y);
    c.distance = s.neighbor_distanceArray[i];
    c.altitude = s.neighbor_altitudeArray[i];
    c.prominence = s.neighbor_prominenceArray[i];
    c.size = s.neighbor_sizeArray[i];
    c.visibility = s.neighbor_visibilityArray[i];
    out.candidates.push_back(c);
  }
  for (size_t i = 0; i < out.candidates.size(); ++i) out.candidates[i].name = out.names[i];
  return out;
}

std::optional<std::string> readFont(std::string& error) {
  const auto path = labels::findLabelFont(error);
  if (!path) return std::nullopt;
  std::ifstream in(*path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  if (bytes.empty()) error = "the label font " + path->string() + " could not be read";
  return bytes.empty() ? std::nullopt : std::optional(bytes);
}

nlohmann::ordered_json cameraJson(const Found& found, const photo::PhotoSkyline& skyline) {
  const auto& a = found.alignment;
  const auto& c = a.camera;
  auto deg = [](double r) { return std::round(r * math::kDegreesPerRadian * 1000) / 1000; };
  return {{"aligned", a.aligned},
          {"source", found.fromHeading ? "recorded-heading" : "skyline"},
          {"yaw_deg", deg(c.yaw())},
          {"pitch_deg", deg(c.pitch())},
          {"roll_deg", deg(c.roll())},
          {"fov_deg", deg(c.horizontalFov())},
          {"exif_fov_deg", deg(found.fov.horizontal)},
          {"exif_fov_source", photo::fovSourceName(found.fov.source)},
          {"confidence", std::round(a.confidence * 1000) / 1000},
          {"residual_px", std::round(a.residualPixels * 100) / 100},
          {"skyline_columns", static_cast<int>(skyline.columns.size())},
          {"skyline_confident_share", std::round(skyline.confidentShare * 1000) / 1000}};
}

// Lays out and draws the labels; their JSON.
nlohmann::ordered_json drawLabels(platform::Image& picture, const Summits& summits, const photo::AnnotationFont& font) {
  labels::SkylineMetrics metrics;
  metrics.width = static_cast<float>(picture.width), metrics.height = static_cast<float>(picture.height);
  const float scale = std::max(1.0f, std::max(metrics.width, metrics.height) / 1200.0f);
  metrics.fontSize *= scale, metrics.lineHeight *= scale, metrics.padding *= scale, metrics.rowGap *= scale;
  metrics.leaderMin *= scale, metrics.margin *= scale, metrics.leaderGap *= scale;
  labels::SkylineLayout layout;
  layout.setMeasureText([&font](std::string_view text, float size) { return font.width(text, size); });
  std::vector<photo::AnnotationLabel> drawn;
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const auto& label : layout.layout(summits.candidates, metrics)) {
    drawn.push_back({label.summitX, label.summitY, label.box, label.text});
    const auto& c = summits.candidates[static_cast<size_t>(label.candidate)];
    list.push_back({{"name", std::string(c.name)},
                    {"x", std::round(label.summitX * 10) / 10},
                    {"y", std::round(label.summitY * 10) / 10},
                    {"box", {label.box[0], label.box[1], label.box[2], label.box[3]}},
                    {"altitude_m", c.altitude},
                    {"distance_m", std::round(c.distance)}});
  }
  photo::drawAnnotations(picture, drawn, font, metrics.fontSize);
  return list;
}

int fail(const std::string& path, const std::string& why) {
  std::fprintf(stderr, "error: %s: %s\n", path.c_str(), why.c_str());
  return app::kExitUsage;
}

int runAnnotate(const app::CommonOptions& options) {
  const std::string& photoPath = options.photo;
  if (photoPath.empty()) {
    std::fprintf(stderr, "error: --annotate needs the photo: --photo FILE\n");
    return app::kExitUsage;
  }
  if (auto status = app::checkOutputFile("--annotate", g_annotate)) return *status;
  std::string error;
  auto p = readPhoto(photoPath, error);
  if (!p) return fail(photoPath, error);
  const auto skyline = photo::extractSkyline(p->picture);
  if (!skyline.found) return fail(photoPath, skyline.why);
  std::string fontError;
  const auto fontBytes = readFont(fontError);
  if (!fontBytes) app::endForMissingResource(fontError);
  app::TerrainAround terrain;
  if (auto status = app::loadTerrainAround(options, options.json, terrain)) return *status;
  const auto found = findCamera(*p, skyline, *terrain.map, error);
  if (!found) return fail(photoPath, error);
  const Summits summits = summitsOnPicture(terrain, found->alignment.camera);
  const photo::AnnotationFont font(*fontBytes);
  auto list = drawLabels(p->picture, summits, font);
  if (!platform::writeJpeg(g_annotate, p->picture.pixels.data(), p->picture.width, p->picture.height, 4, 92)) {
    std::fprintf(stderr, "error: cannot write --annotate %s\n", g_annotate.c_str());
    return app::kExitFailure;
  }
  if (options.json) {
    nlohmann::ordered_json out;
    out["photo"] = photoPath;
    out["annotated"] = g_annotate;
    out["width"] = p->picture.width, out["height"] = p->picture.height;
    out["camera"] = cameraJson(*found, skyline);
    out["labels"] = list;
    std::printf("%s\n", out.dump(2).c_str());
  } else {
    const auto& c = found->alignment.camera;
    std::printf(
        "%s camera: yaw %.2f°, pitch %.2f°, roll %.2f°, field of view %.2f° (confidence %.2f, residual %.2f px)\n",
        found->fromHeading ? "recorded" : "aligned", c.yaw() * math::kDegreesPerRadian,
        c.pitch() * math::kDegreesPerRadian, c.roll() * math::kDegreesPerRadian,
        c.horizontalFov() * math::kDegreesPerRadian, found->alignment.confidence, found->alignment.residualPixels);
    for (const auto& label : list) std::printf("%s\n", label["name"].get<std::string>().c_str());
  }
  return app::kExitOk;
}

app::Registrar registrar{app::Command{
    "annotate",
    [](CLI::App& cli) {
      return cli.add_option("--annotate", g_annotate,
                            "With --photo: write the photo with the names of the visible summits over it, aligned "
                            "by its skyline (JPEG)");
    },
    runAnnotate, 15}};

}  // namespace
