#pragma once
// Texts in the user's language and locale, through ICU: upper case and case folding by the
// language's rules (never byte-wise: "démarrer" → "DÉMARRER", "straße" → "STRASSE"), decimal
// numbers with the locale's separators, times and dates, units, and the colon of a label by the
// language's typography (a space before it only in French). Without an explicit locale the
// interface's (Localization::shared().locale()) is used.
#include <string>

namespace platform {

std::string upperCase(const std::string& utf8);
std::string upperCase(const std::string& utf8, const std::string& locale);
// Case folded for comparison (no locale: folding is the same everywhere but for Turkic dotless i).
std::string foldCase(const std::string& utf8);

// `value` with exactly `decimals` decimals and the locale's decimal mark; groups of thousands
// only from five digits on ("2167", "12,345" in English, "12 345" in French).
std::string formatDecimal(double value, int decimals);
std::string formatDecimal(double value, int decimals, const std::string& locale);
// A quantity with its unit after a no-break space ("12.5 km", "12,5 km").
std::string formatQuantity(double value, int decimals, const std::string& unit);

// A time of day, 24-hour: "14:00" ("14 h 00" in French).
std::string formatTime(int hour, int minute);
std::string formatTime(int hour, int minute, const std::string& locale);
// A date with the month's name ("1 July 2026", "1. Juli 2026", "1 juillet 2026", "1 luglio 2026").
std::string formatDate(int year, int month, int day);
std::string formatDate(int year, int month, int day, const std::string& locale);

// Memory in gigabytes with the language's unit ("3.8 GB", "3,8 Go"): used/total when both given.
std::string formatGigabytes(double megabytes);
std::string formatGigabytes(double usedMegabytes, double totalMegabytes);

// "label: value" ("label : value" in French, with a no-break space).
std::string labelled(const std::string& label, const std::string& value);
std::string labelled(const std::string& label, const std::string& value, const std::string& locale);
// A question or exclamation ending a text: "Where is Pilatus?" ("Où est Pilatus ?" in French).
std::string withEndMark(const std::string& text, char mark);
std::string withEndMark(const std::string& text, char mark, const std::string& locale);

}  // namespace platform
