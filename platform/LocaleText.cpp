#include "platform/LocaleText.h"

#include <unicode/calendar.h>
#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/numberformatter.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cmath>
#include <memory>

#include "platform/Localization.h"

namespace platform {

namespace {

const char kNoBreakSpace[] = "\xC2\xA0";

std::string interfaceLocale() { return Localization::shared().locale(); }

bool french(const std::string& locale) { return locale.rfind("fr", 0) == 0; }

std::string utf8(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

// A pattern of the locale for a skeleton ("Hm", "yMMMMd"); empty when ICU has none.
icu::UnicodeString bestPattern(const icu::Locale& locale, const char* skeleton) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::DateTimePatternGenerator> generator(
      icu::DateTimePatternGenerator::createInstance(locale, status));
  if (U_FAILURE(status)) return {};
  icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString(skeleton, -1, US_INV), status);
  return U_FAILURE(status) ? icu::UnicodeString() : pattern;
}

// Formats the civil fields with a pattern, on a calendar of its own in UTC (no time zone shift).
std::string formatFields(const icu::Locale& locale, const icu::UnicodeString& pattern, int year, int month, int day,
                         int hour, int minute) {
  UErrorCode status = U_ZERO_ERROR;
  icu::SimpleDateFormat format(pattern, locale, status);
  if (U_FAILURE(status)) return {};
  std::unique_ptr<icu::Calendar> calendar(
      icu::Calendar::createInstance(icu::TimeZone::getGMT()->clone(), locale, status));
  if (U_FAILURE(status)) return {};
  calendar->clear();
  calendar->set(year, month - 1, day, hour, minute, 0);
  format.setTimeZone(*icu::TimeZone::getGMT());
  const UDate date = calendar->getTime(status);
  if (U_FAILURE(status)) return {};
  icu::UnicodeString out;
  format.format(date, out);
  return utf8(out);
}

}  // namespace

std::string upperCase(const std::string& text) { return upperCase(text, interfaceLocale()); }

std::string upperCase(const std::string& text, const std::string& locale) {
  icu::UnicodeString s = icu::UnicodeString::fromUTF8(text);
  s.toUpper(icu::Locale(locale.c_str()));
  return utf8(s);
}

std::string foldCase(const std::string& text) {
  icu::UnicodeString s = icu::UnicodeString::fromUTF8(text);
  s.foldCase();
  return utf8(s);
}

std::string formatDecimal(double value, int decimals) { return formatDecimal(value, decimals, interfaceLocale()); }

std::string formatDecimal(double value, int decimals, const std::string& locale) {
  if (!std::isfinite(value)) return value != value ? "-" : (value > 0 ? "\xE2\x88\x9E" : "-\xE2\x88\x9E");
  UErrorCode status = U_ZERO_ERROR;
  const auto formatter = icu::number::NumberFormatter::withLocale(icu::Locale(locale.c_str()))
                             .precision(icu::number::Precision::fixedFraction(decimals))
                             .grouping(UNUM_GROUPING_MIN2);
  const auto formatted = formatter.formatDouble(value, status);
  if (U_FAILURE(status)) return {};
  return utf8(formatted.toString(status));
}

std::string formatQuantity(double value, int decimals, const std::string& unit) {
  return formatDecimal(value, decimals) + kNoBreakSpace + unit;
}

std::string formatTime(int hour, int minute) { return formatTime(hour, minute, interfaceLocale()); }

std::string formatTime(int hour, int minute, const std::string& locale) {
  // French writes the hours "14 h 00"; the other languages take ICU's 24-hour pattern ("14:00").
  const icu::Locale l(locale.c_str());
  icu::UnicodeString pattern = french(locale) ? icu::UnicodeString("H 'h' mm", -1, US_INV) : bestPattern(l, "Hm");
  if (pattern.isEmpty()) pattern = icu::UnicodeString("HH:mm", -1, US_INV);
  std::string out = formatFields(l, pattern, 2000, 1, 1, hour, minute);
  if (french(locale)) {
    // The spaces around the h do not break.
    std::string spaced;
    for (char c : out) spaced += c == ' ' ? std::string(kNoBreakSpace) : std::string(1, c);
    out = spaced;
  }
  return out;
}

std::string formatDate(int year, int month, int day) { return formatDate(year, month, day, interfaceLocale()); }

std::string formatDate(int year, int month, int day, const std::string& locale) {
  const icu::Locale l(locale.c_str());
  icu::UnicodeString pattern = bestPattern(l, "yMMMMd");
  if (pattern.isEmpty()) pattern = icu::UnicodeString("d MMMM y", -1, US_INV);
  return formatFields(l, pattern, year, month, day, 12, 0);
}

std::string formatGigabytes(double megabytes) {
  return formatDecimal(megabytes / 1000.0, 1) + kNoBreakSpace + tr("GB");
}

std::string formatGigabytes(double usedMegabytes, double totalMegabytes) {
  return formatDecimal(usedMegabytes / 1000.0, 1) + "/" + formatDecimal(totalMegabytes / 1000.0, 1) + kNoBreakSpace +
         tr("GB");
}

std::string labelled(const std::string& label, const std::string& value) {
  return labelled(label, value, interfaceLocale());
}

std::string labelled(const std::string& label, const std::string& value, const std::string& locale) {
  return label + (french(locale) ? std::string(kNoBreakSpace) + ": " : std::string(": ")) + value;
}

std::string withEndMark(const std::string& text, char mark) { return withEndMark(text, mark, interfaceLocale()); }

std::string withEndMark(const std::string& text, char mark, const std::string& locale) {
  return text + (french(locale) ? std::string(kNoBreakSpace) : std::string()) + mark;
}

}  // namespace platform
