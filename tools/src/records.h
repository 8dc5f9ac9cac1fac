// The text record formats of the place, star and constellation files: TAB separated,
// fixed read windows, lines of at most 199 bytes with their line feed, Mac OS Roman names.
#pragma once
#include <string>
#include <vector>

namespace pd {

constexpr size_t kMaxLineBytes = 199;  // including the line feed

// UTF-8 to Mac OS Roman with transliteration of characters the set lacks; TABs and line
// breaks become blanks. Returns "?"-free text where transliteration succeeds.
std::string toMacRoman(const std::string& utf8);
std::string fromMacRoman(const std::string& mac);
// Whether every character of the UTF-8 text has a Mac OS Roman code (no transliteration needed).
bool fitsMacRoman(const std::string& utf8);
// The text for telling names apart: letters and digits only, transliterated to ASCII, lower case
// ("Mont-Blanc" and "MONT BLANC" fold alike, "Monte Bianco" does not).
std::string foldName(const std::string& utf8);

// Reads field `n` (1-based, n >= 2) the way the viewer does: the window of `width`
// characters after the (n-1)-th TAB, converted by atof / atoi. Missing fields read 0.
double readFieldF(const std::string& line, int n, int width);
int readFieldI(const std::string& line, int n, int width);
std::string readName(const std::string& line);

// A place line: name, latitude, longitude, size class, tile number.
std::string placeLine(const std::string& macName, double lat, double lon, int sizeClass, int tile);

// Right ascension as hours + minutes, declination as degrees + arc minutes, in windows of
// three characters each, chosen so that the viewer's reading gives the nearest value it can
// represent. The minutes of a declination take the sign of the degrees; a declination
// between -1 and 0 degrees is written as degrees 0 and negative minutes.
struct SkyFields {
  std::string raH, raM, decD, decM;
};
SkyFields encodeSky(double raHours, double decDeg);
// What the viewer reads back from the four fields (hours, degrees).
void decodeSky(double raH, double raM, double decD, double decM, double& raHours, double& decDeg);
std::string formatMagnitude(double mag);  // fits the 4-character window
std::string skyLine(const std::string& macName, double raHours, double decDeg, double mag, double distanceLy);

// Cuts the name so that the line fits kMaxLineBytes.
std::string fitLine(const std::string& macName, const std::string& rest);

}  // namespace pd
