#pragma once
#include <cstdarg>
#include <map>
#include <string>
#include <vector>

namespace platform {

// User-visible texts are looked up by key in compiled gettext catalogues ("en.mo", "fr.mo",
// "de.mo", "it.mo", found through the resource search path). Romansh ("rm") reads its own
// catalogue when there is one and German for every text it lacks. A key without a translation is
// shown as is.
class Localization {
 public:
  static Localization& shared();

  // Loads the catalogue of the language ("fr", "de", "it", "rm" or "en"); other codes fall back to
  // English. Returns false when no catalogue could be read (keys are then shown unchanged).
  bool setLanguage(const std::string& language);
  // The first language of $LANGUAGE (a list such as "fr:de") that has texts, else the one of
  // $LC_ALL, $LC_MESSAGES or $LANG, else English.
  static std::string languageFromEnvironment();
  // The region of the user's locale ("CH" of "de_CH.UTF-8" in $LC_ALL, $LC_NUMERIC or $LANG), or "".
  static std::string regionFromEnvironment();
  const std::string& language() const;
  // The locale for numbers, dates and times: the interface's language with the user's region
  // ("de_CH", "fr"); Romansh numbers as Swiss German ones.
  std::string locale() const;

  std::string text(const std::string& key) const;
  bool hasKey(const std::string& key) const;

  // Parses the bytes of a compiled .mo catalogue (either byte order).
  static bool parseMo(const std::string& bytes, std::map<std::string, std::string>& out);

 private:
  void ensureLoaded() const;

  std::string language_ = "en";
  std::string region_;
  std::map<std::string, std::string> catalogue_, fallback_;
  bool loaded_ = false;
};

// Shorthand for Localization::shared().text(key); loads the environment's language on first use.
std::string tr(const std::string& key);

// printf-style formatting of a localized format text.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string vformat(const char* fmt, va_list args);

}  // namespace platform
