#include "platform/CivilTime.h"

#include <chrono>
#include <cstdio>

namespace platform {

Instant nowInstant() {
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

// Howard Hinnant's days-from-civil algorithm.
int64_t daysFromCivil(int y, int m, int d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void civilFromDays(int64_t z, int& year, int& month, int& day) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t y = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(y + (month <= 2));
}

int weekday(int year, int month, int day) {
  int64_t z = daysFromCivil(year, month, day);
  return static_cast<int>(z >= -4 ? (z + 4) % 7 : (z + 5) % 7 + 6);
}

Instant instantFromUtc(const CivilDateTime& c) {
  return daysFromCivil(c.year, c.month, c.day) * 86400 + c.hour * 3600 + c.minute * 60 + c.second;
}

CivilDateTime utcFromInstant(Instant t) {
  int64_t days = t >= 0 ? t / 86400 : (t - 86399) / 86400;
  int64_t rest = t - days * 86400;
  CivilDateTime c;
  civilFromDays(days, c.year, c.month, c.day);
  c.hour = static_cast<int>(rest / 3600);
  c.minute = static_cast<int>(rest % 3600 / 60);
  c.second = static_cast<int>(rest % 60);
  return c;
}

namespace {
int lastSunday(int year, int month) {
  int day = 31;
  while (weekday(year, month, day) != 0) --day;
  return day;
}
}  // namespace

Instant summerTimeStart(int year) { return instantFromUtc({year, 3, lastSunday(year, 3), 1, 0, 0}); }
Instant summerTimeEnd(int year) { return instantFromUtc({year, 10, lastSunday(year, 10), 1, 0, 0}); }

bool isSummerTime(Instant t) {
  int year = utcFromInstant(t).year;
  return t >= summerTimeStart(year) && t < summerTimeEnd(year);
}

CivilDateTime swissCivilFromInstant(Instant t) { return utcFromInstant(t + (isSummerTime(t) ? 7200 : 3600)); }

Instant instantFromSwissCivil(const CivilDateTime& civil) {
  Instant wall = instantFromUtc(civil);
  Instant asSummer = wall - 7200;
  if (isSummerTime(asSummer)) return asSummer;
  return wall - 3600;
}

std::optional<CivilDateTime> parseCivilDateTime(const std::string& text) {
  CivilDateTime c;
  char sep = 0;
  int consumed = 0;
  if (std::sscanf(text.c_str(), "%4d-%2d-%2d%n", &c.year, &c.month, &c.day, &consumed) != 3 || consumed != 10)
    return std::nullopt;
  if (text.size() > 10) {
    int n2 = 0;
    if (std::sscanf(text.c_str() + 10, "%c%2d:%2d%n", &sep, &c.hour, &c.minute, &n2) != 3 || (sep != 'T' && sep != ' '))
      return std::nullopt;
    size_t pos = 10 + static_cast<size_t>(n2);
    if (pos < text.size()) {
      int n3 = 0;
      if (std::sscanf(text.c_str() + pos, ":%2d%n", &c.second, &n3) != 1 || pos + n3 != text.size())
        return std::nullopt;
    }
  }
  if (c.year < 1 || c.month < 1 || c.month > 12 || c.day < 1 || c.hour < 0 || c.hour > 23 || c.minute < 0 ||
      c.minute > 59 || c.second < 0 || c.second > 59)
    return std::nullopt;
  int y, m, d;
  civilFromDays(daysFromCivil(c.year, c.month, c.day), y, m, d);
  if (y != c.year || m != c.month || d != c.day) return std::nullopt;
  return c;
}

std::string formatCivilDateTime(const CivilDateTime& c) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d", c.year, c.month, c.day, c.hour, c.minute);
  return buffer;
}

}  // namespace platform
