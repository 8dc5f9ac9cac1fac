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

std::string Localization::languageFromEnvironment() {
  for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (!value || !*value) continue;
    std::string code(value, std::min<size_t>(2, std::strlen(value)));
    if (code == "fr" || code == "de" || code == "en") return code;
    if (code != "C" && code != "PO") return "en";
  }
  return "en";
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

bool Localization::setLanguage(const std::string& language) {
  language_ = (language == "fr" || language == "de") ? language : "en";
  catalogue_.clear();
  loaded_ = true;
  auto path = Resources::find(language_ + ".mo");
  if (!path) return false;
  auto bytes = readFile(*path);
  return bytes && parseMo(*bytes, catalogue_);
}

std::string Localization::text(const std::string& key) const {
  if (!loaded_) const_cast<Localization*>(this)->setLanguage(languageFromEnvironment());
  auto it = catalogue_.find(key);
  return it == catalogue_.end() || it->second.empty() ? key : it->second;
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
