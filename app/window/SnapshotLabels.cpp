#include "app/window/SnapshotLabels.h"

#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "app/window/PanoramaSession.h"
#include "engine/PanoramaContent.h"
#include "labels/LabelDrawing.h"
#include "labels/LabelOverlay.h"
#include "places/NeighborSelection.h"
#include "places/PlaceKinds.h"
#include "platform/Image.h"
#include "platform/Math.h"
#include "platform/Paths.h"
#include "settings/Manager.h"

namespace app {

namespace {

const char* const kKindNames[] = {"city", "city-all", "peak", "star",    "constellation", "user",
                                  "pass", "glacier",  "lake", "dynamic", "building"};

// An ImGui context with the OpenGL3 backend on the current GL context, for one frame.
class HeadlessImGui {
 public:
  HeadlessImGui(float width, float height, float scale) {
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(width, height);
    io.DisplayFramebufferScale = ImVec2(scale, scale);
  }
  ~HeadlessImGui() {
    if (backend_) ImGui_ImplOpenGL3_Shutdown();
    ImGui::DestroyContext();
  }
  // Creates the backend's objects and the font texture.
  void start() {
    backend_ = ImGui_ImplOpenGL3_Init("#version 300 es");
    ImGui_ImplOpenGL3_NewFrame();
  }

 private:
  bool backend_ = false;
};

nlohmann::json labelsJson(const engine::EngineViewController& controller, const places::NeighborSelection& places,
                          const labels::LabelOverlay& overlay, const scene::FrameState& s, int width, int height,
                          float scale) {
  nlohmann::json out;
  out["camera"] = {{"yaw_deg", s.yaw * math::kDegreesPerRadian},
                   {"pitch_deg", s.roll * math::kDegreesPerRadian},
                   {"fovx_deg", s.fovx * math::kDegreesPerRadian},
                   {"fovy_deg", s.fovy * math::kDegreesPerRadian},
                   {"width", static_cast<int>(std::lround(width * scale))},
                   {"height", static_cast<int>(std::lround(height * scale))}};
  out["label_layout"] = overlay.skylineShown() ? "skyline" : "focus";
  nlohmann::json labels = nlohmann::json::array();
  const bool sky = places.mode.starMode;
  // Label record i with its text box on the picture; nothing when the place is not in front.
  auto label = [&](size_t i, const std::array<float, 4>& box) -> std::optional<nlohmann::json> {
    const float a = places.target_angle[i], e = places.target_vert_angle[i] - static_cast<float>(math::kPi / 2);
    const float d = sky ? controller.opening().visibilityDistance - 20 : places.target_dist[i];
    float x = 0, y = 0;
    if (!overlay.projectPoint(d * std::cos(e) * std::sin(a), d * std::sin(e), -d * std::cos(e) * std::cos(a), x, y))
      return std::nullopt;
    nlohmann::json l = {{"name", places.target_name[i]},
                        {"kind", placeKindName(places.mode.targetMode)},
                        {"x", x * scale},
                        {"y", y * scale},
                        {"box", {box[0] * scale, box[1] * scale, box[2] * scale, box[3] * scale}},
                        {"azimuth_deg", a * math::kDegreesPerRadian},
                        {"elevation_deg", e * math::kDegreesPerRadian}};
    l["distance_m"] = sky ? nlohmann::json(nullptr) : nlohmann::json(places.target_dist[i]);
    const float prominence = i < places.target_prominence.size() ? places.target_prominence[i] : -1;
    l["prominence_m"] = prominence >= 0 ? nlohmann::json(prominence) : nlohmann::json(nullptr);
    return l;
  };
  for (const auto& w : overlay.widgets()) {
    if (w.alpha <= 0 || w.x == labels::kOffScreen || w.name.empty()) continue;
    if (auto l = label(static_cast<size_t>(w.slot), overlay.textBox(w))) labels.push_back(std::move(*l));
  }
  const auto& skyline = overlay.skylineLabels();
  for (size_t i = 0; i < skyline.size(); ++i) {
    auto l = label(i, skyline[i].box);
    if (!l) continue;
    (*l)["text"] = skyline[i].text;
    labels.push_back(std::move(*l));
  }
  out["labels"] = std::move(labels);
  return out;
}

// One motion update in the layout asked for (or the setting's): the candidates projected and laid
// out on a view of width × height points.
void layOutLabels(labels::LabelOverlay& overlay, const scene::FrameState& s, const SnapshotLabelOptions& options,
                  int width, int height) {
  overlay.setScreenSize(static_cast<float>(width), static_cast<float>(height));
  overlay.setCamera(s);
  const bool skyline = options.layout ? *options.layout == labels::LabelLayout::kSkyline
                                      : settings::Manager::sharedInstance().labelLayout == 1;
  overlay.setLabelLayout(skyline ? labels::LabelLayout::kSkyline : labels::LabelLayout::kFocus);
  labels::ViewState state;
  state.yaw = s.yaw;
  state.roll = s.roll + static_cast<float>(math::kPi / 2);
  state.targetRefreshCount = 0;
  overlay.autoFocus(state);
  overlay.draw(state);
}

}  // namespace

std::string placeKindName(int kind) {
  if (kind < 0 || kind >= static_cast<int>(std::size(kKindNames))) return "";
  return kKindNames[kind];
}

void addSnapshotLabelOptions(CLI::App& cli, SnapshotLabelOptions& options) {
  cli.add_flag("--no-labels", options.noLabels, "With --snapshot: the bare landscape, without labels");
  cli.add_option("--labels-json", options.jsonPath,
                 "With --snapshot: write the camera and the labels (name, kind, projected point and text box in pixels "
                 "from the top-left, distance, azimuth, elevation, prominence) to this JSON file");
  cli.add_option("--label-layout", options.layoutName,
                 "With --snapshot: the labels as the focus fan (focus) or naming every notable place in the frame "
                 "(skyline); default: the setting");
}

std::optional<int> checkSnapshotLabelOptions(const CommonOptions& common, SnapshotLabelOptions& options) {
  options.kind = -1;
  if (!common.kind.empty()) {
    options.kind = places::placeKindFromName(common.kind.c_str());
    if (options.kind < 0 || options.kind == places::kDynamic) {
      std::fprintf(stderr,
                   "error: unknown place kind '%s' (peak, city, city-all, pass, glacier, lake, building, user, star, "
                   "constellation)\n",
                   common.kind.c_str());
      return kExitUsage;
    }
  }
  if (options.noLabels && !options.jsonPath.empty()) {
    std::fprintf(stderr, "error: --labels-json needs the labels: leave out --no-labels\n");
    return kExitUsage;
  }
  options.layout.reset();
  if (!options.layoutName.empty()) {
    options.layout = labels::labelLayoutFromName(options.layoutName);
    if (!options.layout) {
      std::fprintf(stderr, "error: --label-layout must be focus or skyline (not '%s')\n", options.layoutName.c_str());
      return kExitUsage;
    }
    if (options.noLabels) {
      std::fprintf(stderr, "error: --label-layout needs the labels: leave out --no-labels\n");
      return kExitUsage;
    }
  }
  return std::nullopt;
}

int writeLabelledSnapshot(PanoramaSession& session, const SnapshotLabelOptions& options, int width, int height,
                          const std::string& path) {
  render::OpenGLView& glView = *session.view();
  auto& controller = session.controller();
  auto* content = controller.content();
  const float scale = static_cast<float>(glView.widthResolution()) / static_cast<float>(width);

  std::optional<HeadlessImGui> imgui;
  ImFont* font = nullptr;
  if (!options.noLabels) {
    if (!content || !content->ensurePlaces()) {
      std::fprintf(stderr, "error: the panorama has no places to label\n");
      return kExitFailure;
    }
    auto& places = *content->places();
    auto& overlay = *content->overlay();
    if (options.kind >= 0 && options.kind != places.mode.targetMode && controller.stages().selectStartPlaces)
      controller.stages().selectStartPlaces(options.kind);

    imgui.emplace(static_cast<float>(width), static_cast<float>(height), scale);
    std::string error;
    font = labels::loadLabelFont(overlay.metrics().targetLabelFontSize, error);
    if (!font) {
      std::fprintf(stderr, "error: %s\n", error.c_str());
      return kExitFailure;
    }
    imgui->start();
    labels::useFontForLayout(overlay, font);

    layOutLabels(overlay, session.scene().state(), options, width, height);
  }

  glView.render();
  if (font) {
    ImGui::NewFrame();
    labels::drawLabelOverlay(ImGui::GetForegroundDrawList(), font, *content->overlay());
    ImGui::Render();
    glBindFramebuffer(GL_FRAMEBUFFER, glView.lastFinalTarget());
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    // The OpenGL3 backend asks one desktop-only state (polygon mode) on GLES.
    while (glGetError() != GL_NO_ERROR) {
    }
  }
  std::vector<uint8_t> rgba = glView.readFinalPixels();
  if (rgba.empty()) {
    std::fprintf(stderr, "error: the frame could not be read\n");
    return kExitFailure;
  }
  std::vector<uint8_t> rgb(rgba.size() / 4 * 3);
  for (size_t i = 0, j = 0; i < rgba.size(); i += 4, j += 3) {
    rgb[j] = rgba[i];
    rgb[j + 1] = rgba[i + 1];
    rgb[j + 2] = rgba[i + 2];
  }
  if (!platform::writePng(path, rgb.data(), glView.widthResolution(), glView.heightResolution(), 3)) {
    std::fprintf(stderr, "error: cannot write %s\n", path.c_str());
    return kExitFailure;
  }
  if (!options.jsonPath.empty()) {
    const auto json =
        labelsJson(controller, *content->places(), *content->overlay(), session.scene().state(), width, height, scale);
    if (auto error = platform::writeFile(options.jsonPath, json.dump(2) + "\n")) {
      std::fprintf(stderr, "error: %s\n", error->c_str());
      return kExitFailure;
    }
  }
  return kExitOk;
}

}  // namespace app
