#include "pickers/PhotoCamera.h"

#include <memory>

#include "pickers/ExifBlock.h"

namespace pickers {

namespace {

std::string ascii(ExifData* data, ExifIfd ifd, int tag) {
  const ExifEntry* entry = entryIn(data, ifd, tag);
  if (!entry || entry->format != EXIF_FORMAT_ASCII || !entry->data) return {};
  std::string text(reinterpret_cast<const char*>(entry->data), entry->size);
  text = text.substr(0, text.find('\0'));
  const auto first = text.find_first_not_of(' '), last = text.find_last_not_of(' ');
  return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

// The `index`th component of a rational, short or long entry as a number.
std::optional<double> number(ExifData* data, ExifIfd ifd, int tag, unsigned index = 0) {
  const ExifEntry* entry = entryIn(data, ifd, tag);
  if (!entry || !entry->data || entry->components <= index) return std::nullopt;
  const ExifByteOrder order = exif_data_get_byte_order(data);
  const unsigned char* at = entry->data + index * exif_format_get_size(entry->format);
  switch (entry->format) {
    case EXIF_FORMAT_RATIONAL: {
      const ExifRational r = exif_get_rational(at, order);
      if (r.denominator == 0) return std::nullopt;
      return static_cast<double>(r.numerator) / r.denominator;
    }
    case EXIF_FORMAT_SHORT:
      return exif_get_short(at, order);
    case EXIF_FORMAT_LONG:
      return exif_get_long(at, order);
    default:
      return std::nullopt;
  }
}

std::optional<double> gpsDegrees(ExifData* data, int valueTag, int referenceTag, char negative) {
  double degrees = 0;
  for (unsigned i = 0; i < 3; ++i) {
    const auto part = number(data, EXIF_IFD_GPS, valueTag, i);
    if (!part) return std::nullopt;
    degrees += *part / (i == 0 ? 1 : i == 1 ? 60 : 3600);
  }
  const std::string reference = ascii(data, EXIF_IFD_GPS, referenceTag);
  return !reference.empty() && reference[0] == negative ? -degrees : degrees;
}

// Millimetres per FocalPlaneResolutionUnit (2: inch, 3: centimetre, 4: millimetre).
double millimetresPerUnit(ExifData* data) {
  switch (static_cast<int>(number(data, EXIF_IFD_EXIF, EXIF_TAG_FOCAL_PLANE_RESOLUTION_UNIT).value_or(2))) {
    case 3:
      return 10;
    case 4:
      return 1;
    default:
      return 25.4;
  }
}

}  // namespace

std::optional<photo::CameraFacts> readCameraFacts(const std::string& path) {
  ExifBlock holder(exif_data_new_from_file(path.c_str()));
  ExifData* data = holder.get();
  if (!data) return std::nullopt;
  photo::CameraFacts facts;
  facts.latitude = gpsDegrees(data, EXIF_TAG_GPS_LATITUDE, EXIF_TAG_GPS_LATITUDE_REF, 'S');
  facts.longitude = gpsDegrees(data, EXIF_TAG_GPS_LONGITUDE, EXIF_TAG_GPS_LONGITUDE_REF, 'W');
  if (auto altitude = number(data, EXIF_IFD_GPS, EXIF_TAG_GPS_ALTITUDE)) {
    const auto ref = entryIn(data, EXIF_IFD_GPS, EXIF_TAG_GPS_ALTITUDE_REF);
    facts.altitude = ref && ref->data && ref->size > 0 && ref->data[0] == 1 ? -*altitude : *altitude;
  }
  facts.focalLength = number(data, EXIF_IFD_EXIF, EXIF_TAG_FOCAL_LENGTH);
  facts.focalLength35 = number(data, EXIF_IFD_EXIF, EXIF_TAG_FOCAL_LENGTH_IN_35MM_FILM);
  if (facts.focalLength35 && *facts.focalLength35 <= 0) facts.focalLength35.reset();
  if (auto x = number(data, EXIF_IFD_EXIF, EXIF_TAG_FOCAL_PLANE_X_RESOLUTION); x && *x > 0)
    facts.focalPlanePixelsPerMm = *x / millimetresPerUnit(data);
  facts.exifWidth = static_cast<int>(number(data, EXIF_IFD_EXIF, EXIF_TAG_PIXEL_X_DIMENSION).value_or(0));
  facts.exifHeight = static_cast<int>(number(data, EXIF_IFD_EXIF, EXIF_TAG_PIXEL_Y_DIMENSION).value_or(0));
  facts.make = ascii(data, EXIF_IFD_0, EXIF_TAG_MAKE);
  facts.model = ascii(data, EXIF_IFD_0, EXIF_TAG_MODEL);
  const int orientation = static_cast<int>(number(data, EXIF_IFD_0, EXIF_TAG_ORIENTATION).value_or(1));
  facts.orientation = orientation >= 1 && orientation <= 8 ? orientation : 1;
  facts.imageDirection = number(data, EXIF_IFD_GPS, EXIF_TAG_GPS_IMG_DIRECTION);
  facts.magneticDirection = ascii(data, EXIF_IFD_GPS, EXIF_TAG_GPS_IMG_DIRECTION_REF) == "M";
  return facts;
}

}  // namespace pickers
