#include "places/CatalogueRecord.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/MacRoman.h"

namespace places {

CatalogueFile::CatalogueFile(const std::string& path) {
  if (!path.empty()) file_ = std::fopen(path.c_str(), "r");
}

CatalogueFile::~CatalogueFile() {
  if (file_) std::fclose(file_);
}

bool CatalogueFile::next(std::string& record) {
  if (!file_ || error_) return false;
  record.clear();
  int c = 0;
  while (record.size() + 1 < static_cast<size_t>(kRecordBuffer) && (c = std::getc(file_)) != EOF) {
    if (c == '\0') {
      error_ = "line " + std::to_string(line_ + (lineEnded_ ? 1 : 0)) + " holds a NUL byte: not a text file";
      return false;
    }
    record.push_back(static_cast<char>(c));
    if (c == '\n') break;
  }
  if (record.empty()) {
    if (std::ferror(file_)) error_ = std::string("cannot be read (") + std::strerror(errno) + ")";
    return false;
  }
  startsLine_ = lineEnded_;
  if (startsLine_) ++line_;
  lineEnded_ = record.back() == '\n';
  return true;
}

void reportCatalogueOpenError() { std::fputs("Can't open output target file!\n", stderr); }

namespace {

// Start of the field after the (field − 1)-th TAB, or npos.
size_t fieldStart(std::string_view record, int field) {
  size_t position = 0;
  for (int tab = 1; tab < field; ++tab) {
    size_t found = record.find('\t', position);
    if (found == std::string_view::npos) return std::string_view::npos;
    position = found + 1;
  }
  return position;
}

// At most `width` characters of the field, NUL-terminated for the C conversions.
void fieldSlice(std::string_view record, int field, int width, char* out) {
  out[0] = '\0';
  size_t start = fieldStart(record, field);
  if (start == std::string_view::npos) return;
  std::string_view slice = record.substr(start, static_cast<size_t>(width));
  std::memcpy(out, slice.data(), slice.size());
  out[slice.size()] = '\0';
}

}  // namespace

std::string_view recordName(std::string_view record) {
  size_t end = record.find('\t');
  if (end == std::string_view::npos) {
    end = record.size();
    while (end > 0 && (record[end - 1] == '\n' || record[end - 1] == '\r')) --end;
  }
  return record.substr(0, end);
}

double fieldNumber(std::string_view record, int field, int width) {
  char slice[kRecordBuffer + 1];
  fieldSlice(record, field, width < kRecordBuffer ? width : kRecordBuffer, slice);
  return std::atof(slice);
}

int fieldInteger(std::string_view record, int field, int width) {
  char slice[kRecordBuffer + 1];
  fieldSlice(record, field, width < kRecordBuffer ? width : kRecordBuffer, slice);
  return std::atoi(slice);
}

std::string_view fieldRest(std::string_view record, int field) {
  size_t start = fieldStart(record, field);
  return start == std::string_view::npos ? std::string_view() : record.substr(start);
}

int recordTile(std::string_view record) { return fieldInteger(record, 5, kTileWidth); }

float recordProminence(std::string_view record) {
  const std::string_view rest = fieldRest(record, 6);
  if (rest.empty() || !std::isdigit(static_cast<unsigned char>(rest.front()))) return kUnknownProminence;
  return static_cast<float>(fieldNumber(record, 6, kProminenceWidth));
}

std::vector<std::string> recordAlternateNames(std::string_view record) {
  std::string_view rest = fieldRest(record, 7);
  const size_t end = rest.find_first_of("\t\r\n");
  if (end != std::string_view::npos) rest = rest.substr(0, end);
  std::vector<std::string> names;
  while (!rest.empty()) {
    const size_t cut = rest.find(kAlternateSeparator);
    const std::string_view name = rest.substr(0, cut);
    if (!name.empty()) names.push_back(platform::macRomanToUtf8(std::string(name)));
    if (cut == std::string_view::npos) break;
    rest.remove_prefix(cut + 1);
  }
  return names;
}

std::optional<std::string> recordShapeError(std::string_view record, RecordShape shape) {
  if (record == "\n" || record == "\r\n") return std::nullopt;
  static constexpr const char* kPlaceFields[] = {"", "", "latitude", "longitude", "", "tile"};
  static constexpr const char* kSkyFields[] = {
      "", "", "right ascension hours", "right ascension minutes", "declination degrees", "declination minutes"};
  const auto& names = shape == RecordShape::Place ? kPlaceFields : kSkyFields;
  for (int field = 2; field <= 5; ++field) {
    if (!*names[field]) continue;
    const size_t start = fieldStart(record, field);
    if (start == std::string_view::npos) return std::string("no ") + names[field] + " (too few tabs)";
    const std::string_view rest = record.substr(start);
    const std::string text(rest.substr(0, std::min(rest.find_first_of("\t\n"), size_t{kRecordBuffer})));
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || !std::isfinite(value))
      return std::string("the ") + names[field] + " \"" + text + "\" is not a number";
  }
  return std::nullopt;
}

PlaceRecord parsePlaceRecord(std::string_view record) {
  PlaceRecord r;
  r.name = platform::macRomanToUtf8(std::string(recordName(record)));
  r.latitude = static_cast<float>(fieldNumber(record, 2, kLatitudeWidth));
  r.longitude = static_cast<float>(fieldNumber(record, 3, kLongitudeWidth));
  r.size = static_cast<float>(fieldNumber(record, 4, kSizeWidth));
  r.tile = recordTile(record);
  r.prominence = recordProminence(record);
  return r;
}

UserPlaceRecord parseUserPlaceRecord(std::string_view record) {
  UserPlaceRecord r;
  r.name = platform::macRomanToUtf8(std::string(recordName(record)));
  r.latitude = static_cast<float>(fieldNumber(record, 2, kLatitudeWidth));
  r.longitude = static_cast<float>(fieldNumber(record, 3, kLongitudeWidth));
  r.tile = recordTile(record);
  r.description = platform::macRomanToUtf8(std::string(fieldRest(record, 6)));
  return r;
}

SkyRecord parseSkyRecord(std::string_view record) {
  SkyRecord r;
  r.name = platform::macRomanToUtf8(std::string(recordName(record)));
  r.raHours = fieldNumber(record, 2, 3);
  r.raMinutes = fieldNumber(record, 3, 3);
  r.decDegrees = fieldNumber(record, 4, 3);
  r.decMinutes = fieldNumber(record, 5, 3);
  r.magnitude = fieldNumber(record, 6, 4);
  r.distance = fieldNumber(record, 7, 4);
  return r;
}

}  // namespace places
