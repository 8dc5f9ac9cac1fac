#pragma once
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace places {

// Place catalogues are plain text, one record per line, fields separated by one TAB. Lines are
// read into a 200-byte buffer: a longer line is read as several records. Every field after the
// name is a fixed-width slice starting just after its TAB, converted with atof/atoi.
inline constexpr int kRecordBuffer = 200;

// A place whose catalogue gives no prominence.
inline constexpr float kUnknownProminence = -1.0f;

// Reads a catalogue record by record, exactly as fgets into a 200-byte buffer does.
class CatalogueFile {
 public:
  explicit CatalogueFile(const std::string& path);
  ~CatalogueFile();
  CatalogueFile(const CatalogueFile&) = delete;
  CatalogueFile& operator=(const CatalogueFile&) = delete;

  bool isOpen() const { return file_ != nullptr; }
  // The next record (at most 199 bytes, with its line feed when the line ended within them);
  // false at the end of the file, and when the file cannot be read on (see error()).
  bool next(std::string& record);
  // The line of the last record, and whether that record begins it (the rest of a longer line
  // comes as further records).
  int line() const { return line_; }
  bool startsLine() const { return startsLine_; }
  // Why the file is no text catalogue, once next() returned false: a read error (a folder) or a
  // NUL byte (a binary file); nothing at a good end.
  std::optional<std::string> error() const { return error_; }

 private:
  std::FILE* file_ = nullptr;
  int line_ = 0;
  bool startsLine_ = true, lineEnded_ = true;
  std::optional<std::string> error_;
};

// The message written to the standard error stream when a reader cannot open its catalogue.
void reportCatalogueOpenError();

// The fields that place a record, which the record beginning each line must hold as numbers: a
// place or user place its latitude, longitude and tile (fields 2, 3, 5), a star or constellation
// its right ascension and declination (fields 2 to 5). An empty line is no record.
enum class RecordShape { Place, Sky };
// What the record lacks, nothing when it has the shape.
std::optional<std::string> recordShapeError(std::string_view record, RecordShape shape);

// The name: the bytes up to the first TAB (up to the line feed when there is no TAB), unconverted.
std::string_view recordName(std::string_view record);
// Field `field` (2, 3, …: the one after the (field − 1)-th TAB) read as at most `width`
// characters; 0 when the record has no such field.
double fieldNumber(std::string_view record, int field, int width);
int fieldInteger(std::string_view record, int field, int width);
// The rest of the record after the (field − 1)-th TAB, line feed included ("" when absent).
std::string_view fieldRest(std::string_view record, int field);

// Cities, peaks, passes, glaciers, lakes, buildings. Two fields may follow the five that every
// reader takes: 6, a peak's topographic prominence in whole metres (empty for other kinds), and
// 7, the place's alternate names (the names of other catalogue entries at the same point), joined
// by '|'. A record without them is read as before.
struct PlaceRecord {
  std::string name;  // UTF-8
  float latitude = 0, longitude = 0;
  float size = 0;                         // size class: smaller is more important
  int tile = 0;                           // x + (y − 1) × 44
  float prominence = kUnknownProminence;  // metres
};

// "userCoord.txt".
struct UserPlaceRecord {
  std::string name;  // UTF-8
  float latitude = 0, longitude = 0;
  int tile = 0;
  std::string description;  // UTF-8, the rest of the line with its line feed
};

// Stars, constellations and the planet lines.
struct SkyRecord {
  std::string name;  // UTF-8
  double raHours = 0, raMinutes = 0, decDegrees = 0, decMinutes = 0;
  double magnitude = 0;
  double distance = 0;  // light years
};

// Field widths of the place and user-place records.
inline constexpr int kLatitudeWidth = 11, kLongitudeWidth = 11, kSizeWidth = 4, kTileWidth = 4, kProminenceWidth = 6;
inline constexpr char kAlternateSeparator = '|';

PlaceRecord parsePlaceRecord(std::string_view record);
UserPlaceRecord parseUserPlaceRecord(std::string_view record);
SkyRecord parseSkyRecord(std::string_view record);
// Tile field (field 5) of a place or user-place record.
int recordTile(std::string_view record);
// Field 6 of a place record, kUnknownProminence when it is absent or empty.
float recordProminence(std::string_view record);
// Field 7 of a place record: the alternate names, UTF-8 (none when absent).
std::vector<std::string> recordAlternateNames(std::string_view record);

}  // namespace places
