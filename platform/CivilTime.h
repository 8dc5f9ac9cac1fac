#pragma once
#include <ctime>
#include <optional>
#include <string>

namespace platform {

// The country's civil time: Central European Time (UTC+1), and summer time (UTC+2) from the
// last Sunday of March 01:00 UTC to the last Sunday of October 01:00 UTC — whatever the
// machine's own time zone is.
struct CivilDateTime {
  int year = 2000, month = 1, day = 1, hour = 0, minute = 0, second = 0;
  bool operator==(const CivilDateTime&) const = default;
};

// A moment: seconds since 1970-01-01 00:00 UTC.
using Instant = int64_t;

Instant nowInstant();
// Days since 1970-01-01 of a proleptic Gregorian date, and back.
int64_t daysFromCivil(int year, int month, int day);
void civilFromDays(int64_t days, int& year, int& month, int& day);
// 0 = Sunday … 6 = Saturday.
int weekday(int year, int month, int day);

Instant instantFromUtc(const CivilDateTime& utc);
CivilDateTime utcFromInstant(Instant t);

// Start and end of summer time in the given year.
Instant summerTimeStart(int year);
Instant summerTimeEnd(int year);
bool isSummerTime(Instant t);

CivilDateTime swissCivilFromInstant(Instant t);
// The civil wall-clock time read in the country's zone. In the repeated hour of October the
// earlier (summer-time) moment is taken; a time in the skipped hour of March is read as standard time.
Instant instantFromSwissCivil(const CivilDateTime& civil);

// Parses "YYYY-MM-DD", "YYYY-MM-DDTHH:MM", "YYYY-MM-DD HH:MM" (optionally ":SS") as civil time.
// Nothing when the text is not such a date or names an impossible day or time.
std::optional<CivilDateTime> parseCivilDateTime(const std::string& text);
std::string formatCivilDateTime(const CivilDateTime& c);  // "YYYY-MM-DD HH:MM"

}  // namespace platform
