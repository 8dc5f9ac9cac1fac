#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace settings {

// The eight graphics presets, lightest first.
enum class GraphicsPreset { Minimal, Low, Medium, High, VeryHigh, MoreVeryHigh, Extreme, Maximum };

// What the machine offers, as far as it is known.
struct DeviceCapabilities {
  enum class Renderer { Unknown, Software, Hardware };
  int cores = 1;
  uint64_t memoryBytes = 0;
  Renderer renderer = Renderer::Unknown;

  // Cores and physical memory of this machine; the renderer stays unknown until a GL context
  // has been made (rendererFromName then tells).
  static DeviceCapabilities probe();
  // "llvmpipe", "softpipe", "SwiftShader"… are software renderers.
  static Renderer rendererFromName(const std::string& glRendererString);

  // The renderer seen by the last GL context of the program, kept in the user defaults
  // ("glRenderer": "software" or "hardware") so that the next choice of a preset (first launch
  // after it, or a reset of the settings) knows it; unknown before any context was made.
  static void rememberRenderer(const std::string& glRendererString);
  static Renderer rememberedRenderer();
};

// The preset a machine gets: unknown or software rendering is held to the low preset (49 tiles),
// since every frame is then drawn by the CPU; hardware rendering climbs with cores and memory.
// Too little of either gives the minimal preset, which is also the fallback.
GraphicsPreset presetForDevice(const DeviceCapabilities& device);
// The label logged for the chosen preset.
const char* presetLabel(GraphicsPreset preset);
// "minimal", "low", "medium", "high", "very-high", "more-very-high", "extreme", "maximum".
std::optional<GraphicsPreset> presetFromName(const std::string& name);
const char* presetName(GraphicsPreset preset);

// The stored choices a preset sets (the effects aside, which every load of the settings forces).
struct PresetValues {
  int quality, fov, tiles, fastModeAdd, performances, targetNumber;
  bool effects;
};
PresetValues presetValues(GraphicsPreset preset);
// The share of the air drawn over the distant terrain, 0 … 1: none on the minimal preset, half on
// the low one, all of it from the medium one up.
float aerialPerspectiveStrength(GraphicsPreset preset);
// The preset whose choices these are, or nothing when they were changed one by one.
std::optional<GraphicsPreset> presetMatching(int quality, int fov, int tiles, int fastModeAdd, int performances,
                                             int targetNumber);

}  // namespace settings
