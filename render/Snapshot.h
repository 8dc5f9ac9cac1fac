#pragma once
// Writing the renderer's finished frame to an image file.
#include <filesystem>

namespace render {

class OpenGLView;

// Renders one frame and writes it as an RGB PNG; false when the file cannot be written.
bool writeSnapshot(OpenGLView& view, const std::filesystem::path& path);

}  // namespace render
