// Texts by the language's and the locale's rules, against the spellings each language uses
// (written out here, not computed): capitals with their accents, decimal marks and groups, the
// 24-hour times ("14 h 00" only in French), month names, and French spacing only in French.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/LocaleText.h"
#include "platform/Localization.h"
#include "platform/Paths.h"

namespace {

const std::string kNbsp = "\xC2\xA0";            // no-break space
const std::string kNarrowNbsp = "\xE2\x80\xAF";  // narrow no-break space (French groups of thousands)

TEST(LocaleText, CapitalsKeepTheirAccentsAndFollowTheLanguage) {
  struct Case {
    const char* text;
    const char* locale;
    const char* upper;
  } cases[] = {
      {"Démarrer à ma position", "fr", "DÉMARRER À MA POSITION"},
      {"Auf der Karte wählen", "de", "AUF DER KARTE WÄHLEN"},
      {"Straße über den Paß", "de", "STRASSE ÜBER DEN PASS"},
      {"Scegli sulla mappa però", "it", "SCEGLI SULLA MAPPA PERÒ"},
      {"Œuvre de l'été", "fr", "ŒUVRE DE L'ÉTÉ"},
      {"istanbul", "tr", "İSTANBUL"},  // the locale's own rule: the dotted capital I
      {"istanbul", "en", "ISTANBUL"},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::upperCase(c.text, c.locale), c.upper) << c.text;
  EXPECT_EQ(platform::foldCase("GRUYÈRES Straße"), "gruyères strasse");
}

TEST(LocaleText, DecimalsTakeTheLocalesMarksAndGroupFromFiveDigits) {
  struct Case {
    double value;
    int decimals;
    const char* locale;
    std::string text;
  } cases[] = {
      {12.25, 1, "en", "12.2"},  // ties to even, as the locale's formatter rounds
      {12.35, 1, "de", "12,4"},
      {2167, 0, "en", "2167"},  // an altitude stays one word
      {2167, 0, "fr", "2167"},
      {12345.6, 1, "en", "12,345.6"},
      {12345.6, 1, "de", "12.345,6"},
      {12345.6, 1, "fr", "12" + kNarrowNbsp + "345,6"},
      {12345.6, 1, "it", "12.345,6"},
      {12345.6, 1, "de_CH",
       "12\xE2\x80\x99"
       "345.6"},
      {-3.5, 0, "en", "-4"},
      {0, 2, "fr", "0,00"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(platform::formatDecimal(c.value, c.decimals, c.locale), c.text) << c.value << " in " << c.locale;
}

TEST(LocaleText, TimesAreTwentyFourHourAndFrenchWritesTheHour) {
  struct Case {
    int hour, minute;
    const char* locale;
    std::string text;
  } cases[] = {
      {14, 0, "en", "14:00"},
      {14, 0, "de", "14:00"},
      {14, 0, "it", "14:00"},
      {14, 0, "de_CH", "14:00"},
      {14, 0, "fr", "14" + kNbsp + "h" + kNbsp + "00"},
      {7, 5, "fr_CH", "7" + kNbsp + "h" + kNbsp + "05"},
      {0, 30, "en", "00:30"},
      {23, 59, "de", "23:59"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(platform::formatTime(c.hour, c.minute, c.locale), c.text) << c.hour << ":" << c.minute << " " << c.locale;
}

TEST(LocaleText, DatesNameTheMonthInTheLanguage) {
  struct Case {
    const char* locale;
    const char* text;
  } cases[] = {{"en", "July 1, 2026"},
               {"en_GB", "1 July 2026"},
               {"de", "1. Juli 2026"},
               {"fr", "1 juillet 2026"},
               {"it", "1 luglio 2026"}};
  for (const auto& c : cases) EXPECT_EQ(platform::formatDate(2026, 7, 1, c.locale), c.text) << c.locale;
}

TEST(LocaleText, FrenchTypographyOnlyInFrench) {
  EXPECT_EQ(platform::labelled("Score", "12", "en"), "Score: 12");
  EXPECT_EQ(platform::labelled("Punkte", "12", "de"), "Punkte: 12");
  EXPECT_EQ(platform::labelled("Punti", "12", "it"), "Punti: 12");
  EXPECT_EQ(platform::labelled("Score", "12", "fr"), "Score" + kNbsp + ": 12");
  EXPECT_EQ(platform::withEndMark("Where is Pilatus", '?', "en"), "Where is Pilatus?");
  EXPECT_EQ(platform::withEndMark("Où est Pilatus", '?', "fr_CH"), "Où est Pilatus" + kNbsp + "?");
}

TEST(LocaleText, GigabytesAreGoOnlyInFrench) {
  platform::Resources::setSearchPath({std::filesystem::path(PANORAMA_TEST_BINARY_DIR) / "locale"});
  auto& l = platform::Localization::shared();
  struct Case {
    const char* language;
    std::string text;
  } cases[] = {{"en", "1.5/3.8" + kNbsp + "GB"},
               {"de", "1,5/3,8" + kNbsp + "GB"},
               {"it", "1,5/3,8" + kNbsp + "GB"},
               {"fr", "1,5/3,8" + kNbsp + "Go"}};
  for (const auto& c : cases) {
    ASSERT_TRUE(l.setLanguage(c.language));
    EXPECT_EQ(platform::formatGigabytes(1500, 3800), c.text) << c.language;
  }
  l.setLanguage("en");
  platform::Resources::resetSearchPath();
}

}  // namespace
