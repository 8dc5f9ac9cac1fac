#pragma once
// A photo's EXIF block as libexif reads it: an owner that frees it and the entry of a tag.
#include <libexif/exif-data.h>

#include <memory>

namespace pickers {

struct ExifDataDeleter {
  void operator()(ExifData* data) const { exif_data_unref(data); }
};
using ExifBlock = std::unique_ptr<ExifData, ExifDataDeleter>;

// The entry of `tag` in the directory `ifd`, or null.
inline ExifEntry* entryIn(ExifData* data, ExifIfd ifd, int tag) {
  return exif_content_get_entry(data->ifd[ifd], static_cast<ExifTag>(tag));
}

}  // namespace pickers
