#pragma once
// The labels of a headless snapshot: the places of the chosen kind laid out by the label overlay
// over the rendered frame, drawn with Dear ImGui into the frame's final target, and optionally
// listed as JSON with the camera.
#include <CLI/CLI.hpp>
#include <optional>
#include <string>

#include "app/Command.h"
#include "labels/LabelOverlay.h"

namespace app {

class PanoramaSession;

struct SnapshotLabelOptions {
  bool noLabels = false;
  std::string jsonPath;                       // --labels-json
  int kind = -1;                              // from --kind; −1: the panorama's starting kind
  std::string layoutName;                     // --label-layout: "focus" or "skyline"; empty: the setting's
  std::optional<labels::LabelLayout> layout;  // read from it by checkSnapshotLabelOptions
};

// Adds --no-labels, --labels-json and --label-layout.
void addSnapshotLabelOptions(CLI::App& cli, SnapshotLabelOptions& options);

// Checks --kind (and the label options) before anything is loaded; prints a clear error and
// returns kExitUsage when they are wrong.
std::optional<int> checkSnapshotLabelOptions(const CommonOptions& common, SnapshotLabelOptions& options);

// Renders one frame of the prepared session with the labels (unless --no-labels), writes it as
// an RGB PNG to `path` and the labels' JSON when asked. Returns the exit status.
int writeLabelledSnapshot(PanoramaSession& session, const SnapshotLabelOptions& options, int width, int height,
                          const std::string& path);

// The command-line name of a place kind ("peak", "city-all", …).
std::string placeKindName(int kind);

}  // namespace app
