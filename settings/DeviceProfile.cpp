#include "settings/DeviceProfile.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "platform/Memory.h"
#include "platform/UserDefaults.h"

namespace settings {

namespace {
struct Named {
  GraphicsPreset preset;
  const char* name;
  const char* label;
};
constexpr std::array<Named, 8> kNames{{
    {GraphicsPreset::Minimal, "minimal", "minimal"},
    {GraphicsPreset::Low, "low", "low"},
    {GraphicsPreset::Medium, "medium", "medium"},
    {GraphicsPreset::High, "high", "high"},
    {GraphicsPreset::VeryHigh, "very-high", "very high"},
    {GraphicsPreset::MoreVeryHigh, "more-very-high", "more very high"},
    {GraphicsPreset::Extreme, "extreme", "extreme"},
    {GraphicsPreset::Maximum, "maximum", "maximum"},
}};
constexpr uint64_t kGiB = 1ull << 30;
}  // namespace

DeviceCapabilities DeviceCapabilities::probe() {
  DeviceCapabilities d;
  d.cores = platform::processorCount();
  d.memoryBytes = platform::physicalMemoryBytes();
  d.renderer = rememberedRenderer();
  return d;
}

DeviceCapabilities::Renderer DeviceCapabilities::rendererFromName(const std::string& name) {
  if (name.empty()) return Renderer::Unknown;
  std::string lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  for (const char* word : {"llvmpipe", "softpipe", "swiftshader", "software", "swrast", "lavapipe"})
    if (lower.find(word) != std::string::npos) return Renderer::Software;
  return Renderer::Hardware;
}

void DeviceCapabilities::rememberRenderer(const std::string& glRendererString) {
  Renderer renderer = rendererFromName(glRendererString);
  if (renderer == Renderer::Unknown) return;
  auto& defaults = platform::UserDefaults::standard();
  const char* text = renderer == Renderer::Software ? "software" : "hardware";
  if (defaults.stringForKey("glRenderer") == text) return;
  defaults.setString("glRenderer", text);
  defaults.synchronize();
}

DeviceCapabilities::Renderer DeviceCapabilities::rememberedRenderer() {
  std::string text = platform::UserDefaults::standard().stringForKey("glRenderer");
  if (text == "software") return Renderer::Software;
  if (text == "hardware") return Renderer::Hardware;
  return Renderer::Unknown;
}

GraphicsPreset presetForDevice(const DeviceCapabilities& d) {
  if (d.cores < 2 || d.memoryBytes < 2 * kGiB) return GraphicsPreset::Minimal;
  if (d.renderer != DeviceCapabilities::Renderer::Hardware) return GraphicsPreset::Low;
  if (d.cores >= 16 && d.memoryBytes >= 32 * kGiB) return GraphicsPreset::Maximum;
  if (d.cores >= 8 && d.memoryBytes >= 16 * kGiB) return GraphicsPreset::Extreme;
  if (d.cores >= 8 && d.memoryBytes >= 8 * kGiB) return GraphicsPreset::MoreVeryHigh;
  if (d.cores >= 4 && d.memoryBytes >= 8 * kGiB) return GraphicsPreset::VeryHigh;
  if (d.cores >= 4 && d.memoryBytes >= 4 * kGiB) return GraphicsPreset::High;
  return GraphicsPreset::Medium;
}

const char* presetLabel(GraphicsPreset preset) { return kNames[static_cast<size_t>(preset)].label; }
const char* presetName(GraphicsPreset preset) { return kNames[static_cast<size_t>(preset)].name; }

PresetValues presetValues(GraphicsPreset preset) {
  static const PresetValues rows[] = {
      {1, 1, 25, 1, 1, 1, false}, {1, 2, 49, 1, 1, 1, false}, {1, 2, 81, 1, 1, 1, true},  {1, 3, 169, 1, 2, 1, true},
      {1, 3, 169, 1, 3, 1, true}, {1, 3, 169, 1, 4, 1, true}, {1, 3, 225, 1, 4, 1, true}, {1, 3, 289, 2, 5, 1, true},
  };
  return rows[static_cast<size_t>(preset)];
}

float aerialPerspectiveStrength(GraphicsPreset preset) {
  if (preset == GraphicsPreset::Minimal) return 0.0f;
  return preset == GraphicsPreset::Low ? 0.5f : 1.0f;
}

std::optional<GraphicsPreset> presetMatching(int quality, int fov, int tiles, int fastModeAdd, int performances,
                                             int targetNumber) {
  for (const auto& n : kNames) {
    const PresetValues v = presetValues(n.preset);
    if (v.quality == quality && v.fov == fov && v.tiles == tiles && v.fastModeAdd == fastModeAdd &&
        v.performances == performances && v.targetNumber == targetNumber)
      return n.preset;
  }
  return std::nullopt;
}

std::optional<GraphicsPreset> presetFromName(const std::string& name) {
  for (const auto& n : kNames)
    if (name == n.name) return n.preset;
  return std::nullopt;
}

}  // namespace settings
