#include "records.h"

#include <iconv.h>
#include <locale.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace pd {

namespace {
// Transliteration tables come from the character-type locale; the plain "C" locale has
// almost none, so conversions run under C.UTF-8 whatever the process locale is.
struct Utf8Locale {
  locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
  ~Utf8Locale() {
    if (loc) freelocale(loc);
  }
};

std::string convert(const std::string& in, const char* to, const char* from) {
  static Utf8Locale utf8;
  locale_t previous = utf8.loc ? uselocale(utf8.loc) : nullptr;
  struct Restore {
    locale_t p;
    ~Restore() {
      if (p) uselocale(p);
    }
  } restore{previous};
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return in;
  std::string out;
  std::vector<char> src(in.begin(), in.end());
  char* ip = src.data();
  size_t il = src.size();
  char buf[512];
  while (il > 0) {
    char* op = buf;
    size_t ol = sizeof buf;
    size_t r = iconv(cd, &ip, &il, &op, &ol);
    out.append(buf, op - buf);
    if (r == static_cast<size_t>(-1)) {
      if (errno == E2BIG) continue;
      // An invalid or unconvertible byte: skip one input byte and go on.
      out.push_back('?');
      ++ip;
      --il;
    }
  }
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  iconv_close(cd);
  return out;
}

std::string windowAfterTab(const std::string& line, int n, int width) {
  size_t pos = 0;
  for (int t = 1; t < n; ++t) {
    pos = line.find('\t', pos);
    if (pos == std::string::npos) return {};
    ++pos;
  }
  return line.substr(pos, static_cast<size_t>(width));
}

// Shortest text for v with at most `maxDecimals` decimals that fits `width` characters.
std::string fitNumber(double v, int width, int maxDecimals) {
  char buf[64];
  for (int d = maxDecimals; d >= 0; --d) {
    std::snprintf(buf, sizeof buf, "%.*f", d, v);
    if (static_cast<int>(std::strlen(buf)) <= width) return buf;
  }
  std::snprintf(buf, sizeof buf, "%.0f", v);
  return std::string(buf).substr(0, static_cast<size_t>(width));
}
}  // namespace

std::string toMacRoman(const std::string& utf8) {
  std::string clean;
  clean.reserve(utf8.size());
  for (char c : utf8) clean.push_back((c == '\t' || c == '\n' || c == '\r') ? ' ' : c);
  return convert(clean, "MACINTOSH//TRANSLIT", "UTF-8");
}

std::string fromMacRoman(const std::string& mac) { return convert(mac, "UTF-8", "MACINTOSH"); }

bool fitsMacRoman(const std::string& utf8) {
  // A character without a code comes back as "?", so the round trip differs.
  return fromMacRoman(convert(utf8, "MACINTOSH", "UTF-8")) == utf8;
}

std::string foldName(const std::string& utf8) {
  std::string folded;
  for (char c : convert(utf8, "ASCII//TRANSLIT", "UTF-8"))
    if (std::isalnum(static_cast<unsigned char>(c))) folded.push_back(static_cast<char>(std::tolower(c)));
  return folded;
}

double readFieldF(const std::string& line, int n, int width) {
  return std::atof(windowAfterTab(line, n, width).c_str());
}
int readFieldI(const std::string& line, int n, int width) { return std::atoi(windowAfterTab(line, n, width).c_str()); }
std::string readName(const std::string& line) { return line.substr(0, line.find('\t')); }

std::string fitLine(const std::string& macName, const std::string& rest) {
  size_t room = kMaxLineBytes - 1 - rest.size();  // -1 for the line feed
  std::string name = macName.size() > room ? macName.substr(0, room) : macName;
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name + rest + "\n";
}

std::string placeLine(const std::string& macName, double lat, double lon, int sizeClass, int tile) {
  char rest[96];
  std::snprintf(rest, sizeof rest, "\t%.6f\t%.6f\t%d\t%d", lat, lon, sizeClass, tile);
  return fitLine(macName, rest);
}

void decodeSky(double raH, double raM, double decD, double decM, double& raHours, double& decDeg) {
  raHours = raH + raM / 60.0;
  decDeg = (decD >= 0) ? decD + decM / 60.0 : decD - decM / 60.0;
}

SkyFields encodeSky(double raHours, double decDeg) {
  SkyFields f;
  raHours = std::fmod(raHours, 24.0);
  if (raHours < 0) raHours += 24.0;
  int h = static_cast<int>(std::floor(raHours));
  double m = (raHours - h) * 60.0;
  double m1 = std::round(m * 10.0) / 10.0;
  if (m1 < 9.95) {
    f.raM = fitNumber(m1, 3, 1);
  } else {
    int mi = static_cast<int>(std::lround(m));
    if (mi >= 60) {
      mi -= 60;
      h += 1;
    }
    if (h >= 24) h -= 24;
    f.raM = std::to_string(mi);
  }
  f.raH = std::to_string(h);

  double a = std::fabs(decDeg);
  int d = static_cast<int>(std::floor(a));
  double dm = (a - d) * 60.0;
  double dm1 = std::round(dm * 10.0) / 10.0;
  std::string mins;
  if (dm1 < 9.95) {
    mins = fitNumber(dm1, 3, 1);
  } else {
    int mi = static_cast<int>(std::lround(dm));
    if (mi >= 60) {
      mi -= 60;
      d += 1;
    }
    mins = std::to_string(mi);
  }
  if (decDeg < 0 && d == 0) {
    // "-0" reads as not negative, so the sign goes into the minutes.
    f.decD = "0";
    double v = std::atof(mins.c_str());
    f.decM = v == 0 ? "0" : fitNumber(-v, 3, 1);
  } else {
    f.decD = (decDeg < 0 ? "-" : "") + std::to_string(d);
    f.decM = mins;
  }
  return f;
}

std::string formatMagnitude(double mag) { return fitNumber(mag, 4, 2); }

std::string skyLine(const std::string& macName, double raHours, double decDeg, double mag, double distanceLy) {
  SkyFields f = encodeSky(raHours, decDeg);
  std::string dist = distanceLy > 0 ? fitNumber(std::min(distanceLy, 9999.0), 4, distanceLy < 100 ? 1 : 0) : "0";
  std::string rest =
      "\t" + f.raH + "\t" + f.raM + "\t" + f.decD + "\t" + f.decM + "\t" + formatMagnitude(mag) + "\t" + dist;
  return fitLine(macName, rest);
}

}  // namespace pd
