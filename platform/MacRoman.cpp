#include "platform/MacRoman.h"

#include <iconv.h>

#include <cerrno>
#include <vector>

namespace platform {

namespace {

// Converts with iconv; `lossy` replaces what cannot be converted by "?" (one per input
// character, or per invalid byte).
std::optional<std::string> convert(const char* to, const char* from, const std::string& input, bool lossy) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string out;
  std::vector<char> buffer(input.size() * 4 + 16);
  char* in = const_cast<char*>(input.data());
  size_t inLeft = input.size();
  bool failed = false;
  while (inLeft > 0) {
    char* outPtr = buffer.data();
    size_t outLeft = buffer.size();
    size_t r = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    out.append(buffer.data(), static_cast<size_t>(outPtr - buffer.data()));
    if (r != static_cast<size_t>(-1)) continue;
    if (errno == E2BIG) continue;
    if (!lossy) {
      failed = true;
      break;
    }
    // Skip the offending character (EILSEQ) or the truncated tail (EINVAL).
    out.push_back('?');
    if (errno == EINVAL) break;
    size_t skip = 1;
    if (std::string(from) == "UTF-8") {
      auto lead = static_cast<unsigned char>(*in);
      size_t expected = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
      if (expected > 1 && isValidUtf8(std::string(in, std::min(expected, inLeft)))) skip = expected;
    }
    skip = std::min(skip, inLeft);
    in += skip;
    inLeft -= skip;
  }
  iconv_close(cd);
  if (failed) return std::nullopt;
  return out;
}

}  // namespace

bool isValidUtf8(const std::string& text) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  size_t n = text.size(), i = 0;
  while (i < n) {
    unsigned char c = s[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t len;
    uint32_t cp;
    if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      cp = c & 0x07;
    } else {
      return false;
    }
    if (i + len > n) return false;
    for (size_t k = 1; k < len; ++k) {
      if ((s[i + k] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    if ((len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += len;
  }
  return true;
}

size_t utf8Length(const std::string& text) {
  size_t count = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++count;
  return count;
}

std::optional<std::string> utf8ToMacRoman(const std::string& utf8) {
  if (!isValidUtf8(utf8)) return std::nullopt;
  return convert("MACINTOSH", "UTF-8", utf8, false);
}

std::string utf8ToMacRomanLossy(const std::string& utf8) {
  auto out = convert("MACINTOSH", "UTF-8", utf8, true);
  return out ? *out : std::string();
}

std::string macRomanToUtf8(const std::string& macRoman) {
  auto out = convert("UTF-8", "MACINTOSH", macRoman, true);
  return out ? *out : std::string();
}

}  // namespace platform
