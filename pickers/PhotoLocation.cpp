#include "pickers/PhotoLocation.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "pickers/ExifBlock.h"
#include "pickers/PlaceSearch.h"
#include "terrain/TileGrid.h"

namespace pickers {

namespace {

std::string asciiValue(const ExifEntry* entry) {
  if (!entry || entry->format != EXIF_FORMAT_ASCII || !entry->data) return {};
  std::string text(reinterpret_cast<const char*>(entry->data), entry->size);
  return text.substr(0, text.find('\0'));
}

// Degrees of a GPS coordinate (three rationals: degrees, minutes, seconds) and its reference
// letter ("N"/"S", "E"/"W"); nothing when it is malformed.
std::optional<double> gpsDegrees(ExifData* data, int valueTag, int referenceTag, char negative) {
  const ExifEntry* value = entryIn(data, EXIF_IFD_GPS, valueTag);
  if (!value || value->format != EXIF_FORMAT_RATIONAL || value->components < 3 || !value->data) return std::nullopt;
  const ExifByteOrder order = exif_data_get_byte_order(data);
  double parts[3];
  for (int i = 0; i < 3; ++i) {
    ExifRational r = exif_get_rational(value->data + i * exif_format_get_size(EXIF_FORMAT_RATIONAL), order);
    if (r.denominator == 0) return std::nullopt;
    parts[i] = static_cast<double>(r.numerator) / r.denominator;
  }
  double degrees = parts[0] + parts[1] / 60.0 + parts[2] / 3600.0;
  const std::string reference = asciiValue(entryIn(data, EXIF_IFD_GPS, referenceTag));
  if (!reference.empty() && reference[0] == negative) degrees = -degrees;
  return degrees;
}

// "YYYY:MM:DD HH:MM:SS".
std::optional<platform::CivilDateTime> exifDate(const std::string& text) {
  platform::CivilDateTime t;
  if (std::sscanf(text.c_str(), "%4d:%2d:%2d %2d:%2d:%2d", &t.year, &t.month, &t.day, &t.hour, &t.minute, &t.second) !=
      6)
    return std::nullopt;
  char iso[32];
  std::snprintf(iso, sizeof iso, "%04d-%02d-%02dT%02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
  if (!platform::parseCivilDateTime(iso)) return std::nullopt;  // an impossible day or time
  return t;
}

}  // namespace

PhotoPlace readPhotoPlace(const std::string& path) {
  PhotoPlace place;
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error) || !std::ifstream(path, std::ios::binary).good()) return place;
  ExifBlock data(exif_data_new_from_file(path.c_str()));
  if (!data) {
    place.status = PhotoStatus::kNoExif;
    return place;
  }
  place.latitude = gpsDegrees(data.get(), EXIF_TAG_GPS_LATITUDE, EXIF_TAG_GPS_LATITUDE_REF, 'S');
  place.longitude = gpsDegrees(data.get(), EXIF_TAG_GPS_LONGITUDE, EXIF_TAG_GPS_LONGITUDE_REF, 'W');
  if (place.latitude && place.longitude && (*place.latitude == 0 || *place.longitude == 0))
    place.latitude = place.longitude = std::nullopt;
  std::string taken = asciiValue(entryIn(data.get(), EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_ORIGINAL));
  if (taken.empty()) taken = asciiValue(entryIn(data.get(), EXIF_IFD_0, EXIF_TAG_DATE_TIME));
  place.taken = exifDate(taken);

  if (!place.latitude || !place.longitude)
    place.status = PhotoStatus::kNoPosition;
  else if (!insidePickerArea(*place.latitude, *place.longitude))
    place.status = PhotoStatus::kOutsideArea;
  else if (!place.taken)
    place.status = PhotoStatus::kNoDate;
  else
    place.status = PhotoStatus::kUsable;
  return place;
}

std::string photoStatusMessage(PhotoStatus status) {
  switch (status) {
    case PhotoStatus::kUsable:
      return "";
    case PhotoStatus::kUnreadable:
      return "the photo cannot be read";
    case PhotoStatus::kNoExif:
      return "the photo has no EXIF data, so no position";
    case PhotoStatus::kNoPosition:
      return "the photo has no GPS position";
    case PhotoStatus::kNoDate:
      return "the photo has no date of creation";
    case PhotoStatus::kOutsideArea:
      return std::string("the photo was taken outside the covered area (") + terrain::kCoveredAreaText + ")";
  }
  return "";
}

}  // namespace pickers
