#include "places/MacRoman.h"

#include <iconv.h>

#include <cerrno>

namespace places {

namespace {

bool isAscii(std::string_view text) {
  for (unsigned char c : text)
    if (c >= 0x80) return false;
  return true;
}

}  // namespace

std::string macRomanToUtf8(std::string_view text) {
  if (isAscii(text)) return std::string(text);  // the common case needs no conversion

  iconv_t converter = iconv_open("UTF-8", "MACINTOSH");
  if (converter == reinterpret_cast<iconv_t>(-1)) {
    std::string ascii;
    for (unsigned char c : text)
      if (c < 0x80) ascii.push_back(static_cast<char>(c));
    return ascii;
  }
  std::string input(text);
  std::string output(input.size() * 4 + 4, '\0');
  char* in = input.data();
  size_t inLeft = input.size();
  char* out = output.data();
  size_t outLeft = output.size();
  while (inLeft > 0) {
    if (iconv(converter, &in, &inLeft, &out, &outLeft) != static_cast<size_t>(-1)) break;
    if (errno == EILSEQ || errno == EINVAL) {
      ++in;  // skip a byte the table cannot map
      --inLeft;
    } else {
      break;
    }
  }
  iconv_close(converter);
  output.resize(output.size() - outLeft);
  return output;
}

}  // namespace places
