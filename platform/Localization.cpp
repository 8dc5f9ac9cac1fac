#include "platform/Localization.h"

#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/Paths.h"

namespace platform {

Localization& Localization::shared() {
  static Localization instance;
  return instance;
}

namespace {
bool knownLanguage(const std::string& code) {
  return code == "fr" || code == "de" || code == "it" || code == "rm" || code == "en";
}

// "de" of "de_CH.UTF-8@euro", "rm" of "rm".
std::string languageOf(const std::string& locale) { return locale.substr(0, locale.find_first_of("_.@")); }
}  // namespace

std::string Localization::languageFromEnvironment() {
  // LANGUAGE is a list of preferences ("fr_CH:de"); the first one with texts counts.
  if (const char* list = std::getenv("LANGUAGE"); list && *list) {
    std::string rest = list;
    while (!rest.empty()) {
      const auto colon = rest.find(':');
      const std::string code = languageOf(rest.substr(0, colon));
      if (knownLanguage(code)) return code;
      rest = colon == std::string::npos ? "" : rest.substr(colon + 1);
    }
  }
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (!value || !*value) continue;
    const std::string code = languageOf(value);
    if (knownLanguage(code)) return code;
    if (code != "C" && code != "POSIX") return "en";
  }
  return "en";
}

std::string Localization::regionFromEnvironment() {
  for (const char* name : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
    const char* value = std::getenv(name);
    if (!value || !*value) continue;
    const std::string locale = value;
    const auto underscore = locale.find('_');
    if (underscore == std::string::npos) return "";
    const std::string region = locale.substr(underscore + 1, locale.find_first_of(".@", underscore) - underscore - 1);
    return region.size() == 2 ? region : "";
  }
  return "";
}

bool Localization::parseMo(const std::string& bytes, std::map<std::string, std::string>& out) {
  if (bytes.size() < 28) return false;
  auto read32 = [&](size_t offset, bool swap) -> uint32_t {
    uint32_t v;
    std::memcpy(&v, bytes.data() + offset, 4);
    return swap ? __builtin_bswap32(v) : v;
  };
  bool swap;
  if (read32(0, false) == 0x950412de)
    swap = false;
  else if (read32(0, true) == 0x950412de)
    swap = true;
  else
    return false;
  uint32_t count = read32(8, swap), originals = read32(12, swap), translations = read32(16, swap);
  auto fetch = [&](uint32_t table, uint32_t i, std::string& s) {
    size_t entry = table + size_t(i) * 8;
    if (entry + 8 > bytes.size()) return false;
    uint32_t length = read32(entry, swap), offset = read32(entry + 4, swap);
    if (size_t(offset) + length > bytes.size()) return false;
    s.assign(bytes.data() + offset, length);
    return true;
  };
  for (uint32_t i = 0; i < count; ++i) {
    std::string key, value;
    if (!fetch(originals, i, key) || !fetch(translations, i, value)) return false;
    if (key.empty()) continue;  // the header entry
    out[key] = value;
  }
  return true;
}

namespace {
bool readCatalogue(const std::string& language, std::map<std::string, std::string>& out) {
  auto path = Resources::find(language + ".mo");
  if (!path) return false;
  auto bytes = readFile(*path);
  return bytes && Localization::parseMo(*bytes, out);
}
}  // namespace

bool Localization::setLanguage(const std::string& language) {
  language_ = knownLanguage(language) ? language : "en";
  region_ = regionFromEnvironment();
  catalogue_.clear();
  fallback_.clear();
  loaded_ = true;
  bool read = readCatalogue(language_, catalogue_);
  if (language_ == "rm") read = readCatalogue("de", fallback_) || read;
  return read;
}

void Localization::ensureLoaded() const {
  if (!loaded_) const_cast<Localization*>(this)->setLanguage(languageFromEnvironment());
}

const std::string& Localization::language() const {
  ensureLoaded();
  return language_;
}

std::string Localization::locale() const {
  ensureLoaded();
  const std::string language = language_ == "rm" ? "de" : language_;
  const std::string region = language_ == "rm" ? "CH" : region_;
  return region.empty() ? language : language + "_" + region;
}

bool Localization::hasKey(const std::string& key) const {
  ensureLoaded();
  return catalogue_.count(key) > 0 || fallback_.count(key) > 0;
}

std::string Localization::text(const std::string& key) const {
  ensureLoaded();
  for (const auto* catalogue : {&catalogue_, &fallback_}) {
    auto it = catalogue->find(key);
    if (it != catalogue->end() && !it->second.empty()) return it->second;
  }
  return key;
}

std::string tr(const std::string& key) { return Localization::shared().text(key); }

std::string vformat(const char* fmt, va_list args) {
  va_list copy;
  va_copy(copy, args);
  int n = std::vsnprintf(nullptr, 0, fmt, copy);
  va_end(copy);
  if (n < 0) return {};
  std::string out(static_cast<size_t>(n) + 1, '\0');
  std::vsnprintf(out.data(), out.size(), fmt, args);
  out.resize(static_cast<size_t>(n));
  return out;
}

std::string format(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  std::string s = vformat(fmt, args);
  va_end(args);
  return s;
}

}  // namespace platform
