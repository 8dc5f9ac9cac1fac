#pragma once
// The two property-list readers behind parsePlist. Both keep the containers being read on a
// stack of their own (no recursion the file controls) and refuse a list whose containers nest
// deeper than kMaxPlistDepth; on a refusal `error` says why.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/Plist.h"

namespace platform::plistformat {

// Seconds between 1970-01-01 and the property-list epoch 2001-01-01.
inline constexpr double kEpoch = 978307200.0;

// A container being read: an array, or a dictionary and the key of its next value.
class Container {
 public:
  explicit Container(bool dictionary)
      : value_(dictionary ? PlistValue(PlistValue::Dictionary{}) : PlistValue(PlistValue::Array{})) {}
  bool isDictionary() const { return value_.isDictionary(); }
  bool hasKey() const { return key_.has_value(); }
  void setKey(std::string key) { key_ = std::move(key); }
  // Appends an array's item, or stores a dictionary's value under the key given last (the last
  // of equal keys wins); false for a dictionary's value without a key.
  bool add(PlistValue item) {
    if (value_.isArray()) {
      value_.array().push_back(std::move(item));
      return true;
    }
    if (!key_) return false;
    value_.dictionary().insert_or_assign(std::move(*key_), std::move(item));
    key_.reset();
    return true;
  }
  PlistValue take() { return std::move(value_); }

 private:
  PlistValue value_;
  std::optional<std::string> key_;
};

inline std::string tooDeep() { return "containers nested deeper than " + std::to_string(kMaxPlistDepth) + " levels"; }

// UTF-8 of a code point (at most U+10FFFF, no surrogate: callers check).
inline void appendUtf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The XML form: <plist version="1.0"> around one value (or the value alone).
std::optional<PlistValue> parseXml(std::string_view text, std::string& error);
// The binary form ("bplist00").
std::optional<PlistValue> parseBinary(std::string_view bytes, std::string& error);

}  // namespace platform::plistformat
