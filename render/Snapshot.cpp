#include "render/Snapshot.h"

#include "platform/Image.h"
#include "render/OpenGLView.h"

namespace render {

bool writeSnapshot(OpenGLView& view, const std::filesystem::path& path) {
  view.render();
  std::vector<uint8_t> rgba = view.readFinalPixels();
  if (rgba.empty()) return false;
  std::vector<uint8_t> rgb(rgba.size() / 4 * 3);
  for (size_t i = 0, j = 0; i < rgba.size(); i += 4, j += 3) {
    rgb[j] = rgba[i];
    rgb[j + 1] = rgba[i + 1];
    rgb[j + 2] = rgba[i + 2];
  }
  return platform::writePng(path, rgb.data(), view.widthResolution(), view.heightResolution(), 3);
}

}  // namespace render
