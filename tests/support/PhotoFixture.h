#pragma once
// Small JPEG photos with an EXIF block built by libexif: a GPS position and a date of creation,
// each optional, for the photo reader's tests.
#include <libexif/exif-data.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/Image.h"

namespace testsupport {

struct PhotoTags {
  std::optional<double> latitude, longitude;  // signed degrees
  std::string dateTimeOriginal;               // "YYYY:MM:DD HH:MM:SS", "" for none
  bool exif = true;                           // false: a JPEG without any EXIF block
  std::string thumbnailJpeg{};                // an embedded thumbnail (JPEG bytes), "" for none
  std::string pictureJpeg{};                  // the photo itself (JPEG bytes), "" for 8 x 8 grey
  // The camera's tags, each optional: 35 mm equivalent and true focal length (mm), the image
  // direction (degrees, true north unless magnetic), the orientation, make and model.
  std::optional<int> focalLength35{};
  std::optional<double> focalLength{};
  std::optional<double> imageDirection{};
  bool magneticDirection = false;
  std::optional<int> orientation{};
  std::string make{}, model{};
};

namespace photo_detail {

inline void addEntry(ExifData* data, ExifIfd ifd, int tag, ExifFormat format, unsigned components, const void* bytes) {
  ExifMem* mem = exif_mem_new_default();
  ExifEntry* entry = exif_entry_new_mem(mem);
  const unsigned size = exif_format_get_size(format) * components;
  entry->data = static_cast<unsigned char*>(exif_mem_alloc(mem, size));
  std::memcpy(entry->data, bytes, size);
  entry->size = size;
  entry->tag = static_cast<ExifTag>(tag);
  entry->format = format;
  entry->components = components;
  exif_content_add_entry(data->ifd[ifd], entry);
  exif_entry_unref(entry);
  exif_mem_unref(mem);
}

// Degrees, minutes and seconds (hundredths) of |degrees| as three rationals.
inline void addCoordinate(ExifData* data, int tag, int referenceTag, double degrees, char positive, char negative) {
  const double a = std::fabs(degrees);
  const unsigned whole = static_cast<unsigned>(a);
  const unsigned minutes = static_cast<unsigned>((a - whole) * 60);
  const double seconds = (a - whole - minutes / 60.0) * 3600;
  ExifRational parts[3] = {{whole, 1}, {minutes, 1}, {static_cast<ExifLong>(std::lround(seconds * 10000)), 10000}};
  unsigned char bytes[24];
  for (int i = 0; i < 3; ++i) exif_set_rational(bytes + 8 * i, EXIF_BYTE_ORDER_INTEL, parts[i]);
  addEntry(data, EXIF_IFD_GPS, tag, EXIF_FORMAT_RATIONAL, 3, bytes);
  const char reference[2] = {degrees < 0 ? negative : positive, '\0'};
  addEntry(data, EXIF_IFD_GPS, referenceTag, EXIF_FORMAT_ASCII, 2, reference);
}

inline void addShort(ExifData* data, ExifIfd ifd, int tag, int value) {
  unsigned char bytes[2];
  exif_set_short(bytes, EXIF_BYTE_ORDER_INTEL, static_cast<ExifShort>(value));
  addEntry(data, ifd, tag, EXIF_FORMAT_SHORT, 1, bytes);
}

inline void addRational(ExifData* data, ExifIfd ifd, int tag, double value) {
  unsigned char bytes[8];
  exif_set_rational(bytes, EXIF_BYTE_ORDER_INTEL, {static_cast<ExifLong>(std::lround(value * 1000)), 1000});
  addEntry(data, ifd, tag, EXIF_FORMAT_RATIONAL, 1, bytes);
}

inline void addAscii(ExifData* data, ExifIfd ifd, int tag, const std::string& text) {
  addEntry(data, ifd, tag, EXIF_FORMAT_ASCII, static_cast<unsigned>(text.size() + 1), text.c_str());
}

template <typename Tags>
void addCameraTags(ExifData* data, const Tags& tags) {
  if (tags.focalLength35) addShort(data, EXIF_IFD_EXIF, EXIF_TAG_FOCAL_LENGTH_IN_35MM_FILM, *tags.focalLength35);
  if (tags.focalLength) addRational(data, EXIF_IFD_EXIF, EXIF_TAG_FOCAL_LENGTH, *tags.focalLength);
  if (tags.imageDirection) {
    addRational(data, EXIF_IFD_GPS, EXIF_TAG_GPS_IMG_DIRECTION, *tags.imageDirection);
    addAscii(data, EXIF_IFD_GPS, EXIF_TAG_GPS_IMG_DIRECTION_REF, tags.magneticDirection ? "M" : "T");
  }
  if (tags.orientation) addShort(data, EXIF_IFD_0, EXIF_TAG_ORIENTATION, *tags.orientation);
  if (!tags.make.empty()) addAscii(data, EXIF_IFD_0, EXIF_TAG_MAKE, tags.make);
  if (!tags.model.empty()) addAscii(data, EXIF_IFD_0, EXIF_TAG_MODEL, tags.model);
}

}  // namespace photo_detail

// Writes the picture (an 8 × 8 grey JPEG unless given) carrying the tags; false when it cannot be written.
inline bool writeTaggedPhoto(const std::filesystem::path& path, const PhotoTags& tags) {
  if (tags.pictureJpeg.empty()) {
    std::vector<uint8_t> pixels(8 * 8 * 3, 128);
    if (!platform::writeJpeg(path, pixels.data(), 8, 8, 3)) return false;
  } else if (!(std::ofstream(path, std::ios::binary | std::ios::trunc) << tags.pictureJpeg)) {
    return false;
  }
  if (!tags.exif) return true;
  std::string jpeg;
  {
    std::ifstream in(path, std::ios::binary);
    jpeg.assign(std::istreambuf_iterator<char>(in), {});
  }
  ExifData* data = exif_data_new();
  exif_data_set_byte_order(data, EXIF_BYTE_ORDER_INTEL);
  if (tags.latitude)
    photo_detail::addCoordinate(data, EXIF_TAG_GPS_LATITUDE, EXIF_TAG_GPS_LATITUDE_REF, *tags.latitude, 'N', 'S');
  if (tags.longitude)
    photo_detail::addCoordinate(data, EXIF_TAG_GPS_LONGITUDE, EXIF_TAG_GPS_LONGITUDE_REF, *tags.longitude, 'E', 'W');
  if (!tags.dateTimeOriginal.empty())
    photo_detail::addEntry(data, EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_ORIGINAL, EXIF_FORMAT_ASCII,
                           static_cast<unsigned>(tags.dateTimeOriginal.size() + 1), tags.dateTimeOriginal.c_str());
  photo_detail::addCameraTags(data, tags);
  if (!tags.thumbnailJpeg.empty()) {
    data->data = static_cast<unsigned char*>(std::malloc(tags.thumbnailJpeg.size()));
    std::memcpy(data->data, tags.thumbnailJpeg.data(), tags.thumbnailJpeg.size());
    data->size = static_cast<unsigned>(tags.thumbnailJpeg.size());
  }
  unsigned char* block = nullptr;
  unsigned int size = 0;
  exif_data_save_data(data, &block, &size);
  exif_data_unref(data);
  if (!block || jpeg.size() < 2) return false;
  // APP1 right after the start-of-image marker; the saved block begins with "Exif\0\0".
  const unsigned length = size + 2;
  std::string app1 = {'\xFF', '\xE1', static_cast<char>(length >> 8), static_cast<char>(length & 0xFF)};
  app1.append(reinterpret_cast<const char*>(block), size);
  std::free(block);
  jpeg.insert(2, app1);
  std::ofstream(path, std::ios::binary | std::ios::trunc) << jpeg;
  return true;
}

}  // namespace testsupport
