#pragma once
// Thumbnails of the photo picker: a photo reduced to a given longer side, decoded at a reduced
// size where the format allows, so that listing a large folder of camera photos stays quick.
#include <filesystem>
#include <optional>

#include "platform/Image.h"

namespace pickers {

// `image` scaled (nearest pixel) so that its longer side is at most `side` pixels; an image already
// that small is copied as it is. RGBA in, RGBA out.
platform::Image thumbnailOf(const platform::Image& image, int side);

// The thumbnail of the picture file at `path`: from the small picture a camera embeds in the EXIF
// block when that one is large enough, else from the photo itself; nothing when it cannot be read
// or decoded.
std::optional<platform::Image> makeThumbnail(const std::filesystem::path& path, int side);

}  // namespace pickers
