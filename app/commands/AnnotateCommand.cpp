// `panorama --photo FILE --annotate OUT.jpg [--json]`: names the summits on the user's own photo.
// The camera comes from the photo's EXIF (position, field of view, heading, orientation), its
// direction from the photo's skyline matched with the panorama's (photo/Aligner.h); the visible
// summits are laid out with the skyline layout and drawn over the photo. Bad input (no EXIF, no
// GPS, a position outside the area, no skyline, a photo that cannot be aligned and has no
// recorded heading): a clear message, exit status 2, nothing written.
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/Command.h"
#include "app/PanoramaSetup.h"
#include "app/PhotoNames.h"
#include "labels/SkylineLayout.h"
#include "photo/Annotation.h"
#include "photo/PhotoSkyline.h"
#include "platform/Image.h"
#include "platform/Log.h"
#include "platform/Math.h"

namespace {

std::string g_annotate;

nlohmann::ordered_json cameraJson(const app::FoundCamera& found, const photo::PhotoSkyline& skyline) {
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
nlohmann::ordered_json drawLabels(platform::Image& picture, const std::vector<labels::SkylineCandidate>& candidates,
                                  const photo::AnnotationFont& font) {
  const auto metrics = app::photoLabelMetrics(picture.width, picture.height);
  labels::SkylineLayout layout;
  std::vector<photo::AnnotationLabel> drawn;
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const auto& placed : app::layOutPhotoLabels(layout, candidates, metrics, font)) {
    const auto& label = placed.label;
    drawn.push_back(label);
    const auto& c = candidates[static_cast<size_t>(placed.candidate)];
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
  auto p = app::readPhotoToName(photoPath, error);
  if (!p) return fail(photoPath, error);
  const auto skyline = photo::extractSkyline(p->picture);
  if (!skyline.found) return fail(photoPath, skyline.why);
  std::string fontError;
  const auto fontBytes = app::readPhotoLabelFont(fontError);
  if (!fontBytes) app::endForMissingResource(fontError);
  app::TerrainAround terrain;
  if (auto status = app::loadTerrainAround(options, options.json, terrain)) return *status;
  const auto found = app::findPhotoCamera(*p, skyline, *terrain.map, app::photoThreadCount(), error);
  if (!found) return fail(photoPath, error);
  const auto seen = app::visibleSummits(terrain);
  const photo::AnnotationFont font(*fontBytes);
  auto list = drawLabels(p->picture, app::summitsOnPicture(seen, found->alignment.camera), font);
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
