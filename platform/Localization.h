#pragma once
#include <cstdarg>
#include <map>
#include <string>
#include <vector>

namespace platform {

// User-visible texts are looked up by key in compiled gettext catalogues ("en.mo", "fr.mo",
// "de.mo", found through the resource search path). A key without a translation is shown as is.
class Localization {
 public:
  static Localization& shared();

  // Loads the catalogue of the language ("fr", "de" or "en"); other codes fall back to English.
  // Returns false when no catalogue could be read (keys are then shown unchanged).
  bool setLanguage(const std::string& language);
  // Language from $LANGUAGE, $LC_ALL, $LC_MESSAGES or $LANG, else English.
  static std::string languageFromEnvironment();
  const std::string& language() const { return language_; }

  std::string text(const std::string& key) const;
  bool hasKey(const std::string& key) const { return catalogue_.count(key) > 0; }

  // Parses the bytes of a compiled .mo catalogue (either byte order).
  static bool parseMo(const std::string& bytes, std::map<std::string, std::string>& out);

 private:
  std::string language_ = "en";
  std::map<std::string, std::string> catalogue_;
  bool loaded_ = false;
};

// Shorthand for Localization::shared().text(key); loads the environment's language on first use.
std::string tr(const std::string& key);

// printf-style formatting of a localized format text.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string vformat(const char* fmt, va_list args);

}  // namespace platform
