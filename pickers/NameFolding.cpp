#include "pickers/NameFolding.h"

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <cctype>

namespace pickers {

namespace {

// Lower-case Latin letters that carry no separable accent, spelled as people type them without
// the letter ("oe" for "œ", "o" for "ø"); nullptr for any other character.
const char* latinLetterSpelled(UChar32 c) {
  switch (c) {
    case 0x0153:
      return "oe";  // œ
    case 0x00E6:
      return "ae";  // æ
    case 0x00F8:
      return "o";  // ø
    case 0x0142:
      return "l";  // ł
    case 0x0111:
      return "d";  // đ
    case 0x00F0:
      return "d";  // ð
    case 0x00FE:
      return "th";  // þ
    case 0x0131:
      return "i";  // dotless i
    default:
      return nullptr;
  }
}

}  // namespace

struct NameFolder::Impl {
  icu::Locale locale;
  const icu::Normalizer2* decompose = nullptr;
};

NameFolder::NameFolder(const std::string& language) : impl_(std::make_unique<Impl>()) {
  impl_->locale = language.empty() ? icu::Locale::getRoot() : icu::Locale(language.c_str());
  UErrorCode status = U_ZERO_ERROR;
  impl_->decompose = icu::Normalizer2::getNFKDInstance(status);
  if (U_FAILURE(status)) impl_->decompose = nullptr;
}

NameFolder::~NameFolder() = default;
NameFolder::NameFolder(NameFolder&&) noexcept = default;
NameFolder& NameFolder::operator=(NameFolder&&) noexcept = default;

std::string NameFolder::fold(const std::string& utf8) const {
  // Plain ASCII folds to its lower case in every language (the Turkic dotless i is spelled "i").
  bool ascii = true;
  for (unsigned char c : utf8) ascii = ascii && c < 0x80;
  if (ascii) {
    std::string out = utf8;
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
  }
  icu::UnicodeString text = icu::UnicodeString::fromUTF8(utf8);
  text.toLower(impl_->locale);
  if (impl_->decompose) {
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString decomposed = impl_->decompose->normalize(text, status);
    if (U_SUCCESS(status)) text = decomposed;
  }
  icu::UnicodeString bare;
  bare.getBuffer(text.length());
  bare.releaseBuffer(0);
  for (int32_t i = 0; i < text.length();) {
    UChar32 c = text.char32At(i);
    i += U16_LENGTH(c);
    if (u_charType(c) == U_NON_SPACING_MARK) continue;
    if (const char* spelled = latinLetterSpelled(c))
      bare.append(icu::UnicodeString(spelled, -1, US_INV));
    else
      bare.append(c);
  }
  bare.foldCase();
  std::string out;
  bare.toUTF8String(out);
  return out;
}

}  // namespace pickers
