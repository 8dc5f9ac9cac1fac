// The place record with its two optional fields after the five the viewer's readers have
// always read (name, latitude, longitude, size class, tile):
//   6  prominence of a peak in whole metres (empty for the other kinds)
//   7  alternate names: the other names of the place, each in Mac OS Roman, joined by '|'
// Readers that stop after field 5 ignore them. The line keeps to kMaxLineBytes: alternate names
// that do not fit are left out whole (the first ones are kept); the place's own name is never cut
// for them.
#pragma once
#include <string>
#include <vector>

namespace pd {

inline constexpr char kAlternateSeparator = '|';

// `macName` and `macAlternates` already in Mac OS Roman; `prominence` < 0 leaves field 6 empty.
// Without a prominence and alternate names the line is placeLine's.
std::string placeLineWithExtras(const std::string& macName, double lat, double lon, int sizeClass, int tile,
                                double prominence, const std::vector<std::string>& macAlternates);

}  // namespace pd
