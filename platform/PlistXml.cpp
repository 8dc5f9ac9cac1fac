// The XML property-list reader: one pass over the text with the open containers on a stack.
#include <cctype>
#include <charconv>
#include <vector>

#include "platform/CivilTime.h"
#include "platform/PlistReaders.h"

namespace platform::plistformat {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
  return s;
}

// Decimal or 0x-prefixed hexadecimal, optionally signed. Unsigned values from 2^63 on wrap to
// negative ones, as 64-bit integers written in their unsigned form read back.
std::optional<int64_t> parseInteger(std::string_view s) {
  const bool negative = !s.empty() && s.front() == '-';
  if (negative || (!s.empty() && s.front() == '+')) s.remove_prefix(1);
  int base = 10;
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16;
    s.remove_prefix(2);
  }
  uint64_t magnitude = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), magnitude, base);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  if (!negative) return static_cast<int64_t>(magnitude);
  if (magnitude > (uint64_t{1} << 63)) return std::nullopt;
  return static_cast<int64_t>(0 - magnitude);
}

// A number, "nan", "inf", "infinity" ("+infinity" and "-infinity" as the writer spells them).
std::optional<double> parseReal(std::string_view s) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  double value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

// The digits of s[at, at + count) as a number.
std::optional<int> digits(std::string_view s, size_t at, size_t count) {
  int value = 0;
  if (at + count > s.size()) return std::nullopt;
  const auto [end, ec] = std::from_chars(s.data() + at, s.data() + at + count, value);
  if (ec != std::errc() || end != s.data() + at + count || s[at] == '-' || s[at] == '+') return std::nullopt;
  return value;
}

// "YYYY-MM-DDTHH:MM:SS", optionally with a decimal fraction and "Z" (always UTC).
std::optional<double> parseDate(std::string_view s) {
  if (!s.empty() && s.back() == 'Z') s.remove_suffix(1);
  if (s.size() < 19 || s[4] != '-' || s[7] != '-' || s[10] != 'T' || s[13] != ':' || s[16] != ':') return std::nullopt;
  auto year = digits(s, 0, 4), month = digits(s, 5, 2), day = digits(s, 8, 2);
  auto hour = digits(s, 11, 2), minute = digits(s, 14, 2), second = digits(s, 17, 2);
  if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;
  if (*month < 1 || *month > 12 || *day < 1 || *hour > 23 || *minute > 59 || *second > 60) return std::nullopt;
  const int next = *month == 12 ? 1 : *month + 1;
  const int64_t days = daysFromCivil(*year, *month, *day);
  if (days >= daysFromCivil(*month == 12 ? *year + 1 : *year, next, 1)) return std::nullopt;  // 31 April
  double fraction = 0;
  if (s.size() > 19) {
    if (s[19] != '.' || s.size() == 20 || s.size() > 29) return std::nullopt;
    auto f = digits(s, 20, s.size() - 20);
    if (!f) return std::nullopt;
    fraction = *f;
    for (size_t i = 20; i < s.size(); ++i) fraction /= 10;
  }
  return static_cast<double>(days) * 86400.0 + *hour * 3600.0 + *minute * 60.0 + *second + fraction;
}

// Base64 with any whitespace; nothing on another character or a broken end.
std::optional<std::string> parseBase64(std::string_view s) {
  std::string out;
  uint32_t bits = 0;
  int count = 0, padding = 0;
  for (char c : s) {
    if (isSpace(c)) continue;
    int v = c >= 'A' && c <= 'Z'   ? c - 'A'
            : c >= 'a' && c <= 'z' ? c - 'a' + 26
            : c >= '0' && c <= '9' ? c - '0' + 52
            : c == '+'             ? 62
            : c == '/'             ? 63
                                   : -1;
    if (c == '=') {
      ++padding;
      continue;
    }
    if (v < 0 || padding > 0) return std::nullopt;
    bits = (bits << 6) | static_cast<uint32_t>(v);
    if (++count % 4 == 0) {
      out += static_cast<char>(bits >> 16);
      out += static_cast<char>(bits >> 8);
      out += static_cast<char>(bits);
      bits = 0;
    }
  }
  const int rest = count % 4;
  if (rest == 1 || padding > 2) return std::nullopt;
  if (rest == 2) out += static_cast<char>(bits >> 4);
  if (rest == 3) {
    out += static_cast<char>(bits >> 10);
    out += static_cast<char>(bits >> 2);
  }
  return out;
}

// One start tag (<name …>, or <name …/> when empty) or end tag (</name>).
class Tag {
 public:
  Tag(std::string_view name, bool closing, bool empty) : name_(name), closing_(closing), empty_(empty) {}
  std::string_view name() const { return name_; }
  bool closing() const { return closing_; }
  bool empty() const { return empty_; }

 private:
  std::string_view name_;
  bool closing_, empty_;
};

bool isScalar(std::string_view name) {
  for (const char* scalar : {"string", "integer", "real", "true", "false", "date", "data"})
    if (name == scalar) return true;
  return false;
}

class XmlReader {
 public:
  explicit XmlReader(std::string_view text) : text_(text) {}
  std::optional<PlistValue> read(std::string& error);

 private:
  bool document();
  bool element(const Tag& tag);
  bool close(std::string_view name);
  bool add(PlistValue value);
  bool scalar(const Tag& tag);

  bool startsWith(std::string_view s) const { return text_.substr(pos_, s.size()) == s; }
  bool skipPast(std::string_view end);
  bool skipDoctype();
  bool skipMarkup();
  std::optional<Tag> readTag();
  bool readContent(std::string_view name, std::string& out);
  bool readEntity(std::string& out);
  bool failWith(std::string why) {
    if (error_.empty()) error_ = why + " (byte " + std::to_string(pos_) + ")";
    return false;
  }
  std::nullopt_t noTag(std::string why) {
    failWith(std::move(why));
    return std::nullopt;
  }

  std::string_view text_;
  size_t pos_ = 0;
  std::vector<Container> open_;
  std::optional<PlistValue> root_;
  std::string error_;
};

std::optional<PlistValue> XmlReader::read(std::string& error) {
  if (!document()) {
    error = error_;
    return std::nullopt;
  }
  return std::move(root_);
}

bool XmlReader::document() {
  if (startsWith("\xEF\xBB\xBF")) pos_ += 3;  // a byte-order mark
  if (!skipMarkup()) return false;
  auto first = readTag();
  if (!first) return false;
  const bool wrapped = first->name() == "plist" && !first->closing();
  if (wrapped && first->empty()) return failWith("a list without a value");
  if (!wrapped && !element(*first)) return false;
  while (!root_) {
    if (!skipMarkup()) return false;
    auto tag = readTag();
    if (!tag || !element(*tag)) return false;
  }
  if (wrapped) {
    if (!skipMarkup()) return false;
    auto end = readTag();
    if (!end) return false;
    if (end->name() != "plist" || !end->closing()) return failWith("a second value where </plist> belongs");
  }
  if (!skipMarkup()) return false;
  return pos_ == text_.size() || failWith("text after the list");
}

bool XmlReader::element(const Tag& tag) {
  if (tag.closing()) return close(tag.name());
  if (tag.name() == "array" || tag.name() == "dict") {
    const bool dictionary = tag.name() == "dict";
    if (tag.empty()) return add(dictionary ? PlistValue(PlistValue::Dictionary{}) : PlistValue(PlistValue::Array{}));
    if (open_.size() >= static_cast<size_t>(kMaxPlistDepth)) return failWith(tooDeep());
    open_.emplace_back(dictionary);
    return true;
  }
  if (tag.name() == "key") {
    if (open_.empty() || !open_.back().isDictionary() || open_.back().hasKey()) return failWith("a <key> out of place");
    std::string key;
    if (!tag.empty() && !readContent("key", key)) return false;
    open_.back().setKey(std::move(key));
    return true;
  }
  if (isScalar(tag.name())) return scalar(tag);
  return failWith("an unknown element <" + std::string(tag.name()) + ">");
}

bool XmlReader::close(std::string_view name) {
  if (open_.empty() || name != (open_.back().isDictionary() ? "dict" : "array"))
    return failWith("</" + std::string(name) + "> out of place");
  if (open_.back().hasKey()) return failWith("a <key> without a value");
  PlistValue value = open_.back().take();
  open_.pop_back();
  return add(std::move(value));
}

bool XmlReader::add(PlistValue value) {
  if (open_.empty()) {
    root_ = std::move(value);
    return true;
  }
  return open_.back().add(std::move(value)) || failWith("a value without a <key>");
}

bool XmlReader::scalar(const Tag& tag) {
  std::string text;
  if (!tag.empty() && !readContent(tag.name(), text)) return false;
  const std::string_view name = tag.name(), content = trimmed(text);
  if (name == "string") return add(PlistValue(std::move(text)));
  if (name == "true" || name == "false")
    return content.empty() ? add(PlistValue(name == "true")) : failWith("text inside <" + std::string(name) + ">");
  if (name == "integer") {
    auto v = parseInteger(content);
    return v ? add(PlistValue(*v)) : failWith("a broken <integer>");
  }
  if (name == "real") {
    auto v = parseReal(content);
    return v ? add(PlistValue(*v)) : failWith("a broken <real>");
  }
  if (name == "date") {
    auto v = parseDate(content);
    return v ? add(PlistValue(PlistValue::Date{*v})) : failWith("a broken <date>");
  }
  auto v = parseBase64(content);
  return v ? add(PlistValue(PlistValue::Data{std::move(*v)})) : failWith("a broken <data>");
}

bool XmlReader::skipPast(std::string_view end) {
  const size_t at = text_.find(end, pos_);
  if (at == std::string_view::npos) return failWith("an unterminated comment or declaration");
  pos_ = at + end.size();
  return true;
}

// <!DOCTYPE …>, with quoted texts and an internal subset in brackets.
bool XmlReader::skipDoctype() {
  char quote = 0;
  bool subset = false;
  for (; pos_ < text_.size(); ++pos_) {
    const char c = text_[pos_];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '[' || c == ']') {
      subset = c == '[';
    } else if (c == '>' && !subset) {
      ++pos_;
      return true;
    }
  }
  return failWith("an unterminated <!DOCTYPE>");
}

// Whitespace, comments, processing instructions and document type declarations.
bool XmlReader::skipMarkup() {
  while (true) {
    while (pos_ < text_.size() && isSpace(text_[pos_])) ++pos_;
    if (startsWith("<!--")) {
      if (!skipPast("-->")) return false;
    } else if (startsWith("<?")) {
      if (!skipPast("?>")) return false;
    } else if (startsWith("<!DOCTYPE")) {
      if (!skipDoctype()) return false;
    } else {
      return true;
    }
  }
}

std::optional<Tag> XmlReader::readTag() {
  if (pos_ >= text_.size()) return noTag("the end of the file inside the list");
  if (text_[pos_] != '<') return noTag("text outside a value");
  const size_t start = pos_;
  const bool closing = startsWith("</");
  pos_ += closing ? 2 : 1;
  const size_t nameStart = pos_;
  while (pos_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '_' ||
                                 text_[pos_] == ':' || text_[pos_] == '-' || text_[pos_] == '.'))
    ++pos_;
  const std::string_view name = text_.substr(nameStart, pos_ - nameStart);
  char quote = 0;
  for (; pos_ < text_.size(); ++pos_) {
    const char c = text_[pos_];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>' || (c == '/' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '>')) {
      const bool empty = c == '/';
      pos_ += empty ? 2 : 1;
      if (name.empty() || (closing && empty)) {
        pos_ = start;
        return noTag("a broken tag");
      }
      return Tag(name, closing, empty);
    }
  }
  pos_ = start;
  return noTag("an unterminated tag");
}

// The text up to </name>, with its entities and CDATA sections read and comments left out.
bool XmlReader::readContent(std::string_view name, std::string& out) {
  while (true) {
    const size_t next = text_.find_first_of("<&", pos_);
    if (next == std::string_view::npos) return failWith("an unterminated <" + std::string(name) + ">");
    out.append(text_.substr(pos_, next - pos_));
    pos_ = next;
    if (text_[pos_] == '&') {
      if (!readEntity(out)) return false;
    } else if (startsWith("<![CDATA[")) {
      const size_t end = text_.find("]]>", pos_ + 9);
      if (end == std::string_view::npos) return failWith("an unterminated CDATA section");
      out.append(text_.substr(pos_ + 9, end - pos_ - 9));
      pos_ = end + 3;
    } else if (startsWith("<!--")) {
      if (!skipPast("-->")) return false;
    } else if (startsWith("</")) {
      auto tag = readTag();
      if (!tag) return false;
      return tag->name() == name || failWith("</" + std::string(name) + "> expected");
    } else {
      return failWith("an element inside <" + std::string(name) + ">");
    }
  }
}

// &lt; &gt; &amp; &quot; &apos; and character references (&#233; &#xE9;).
bool XmlReader::readEntity(std::string& out) {
  const size_t end = text_.find(';', pos_);
  if (end == std::string_view::npos || end - pos_ > 10) return failWith("a broken entity");
  const std::string_view name = text_.substr(pos_ + 1, end - pos_ - 1);
  const std::pair<std::string_view, char> named[] = {
      {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
  for (const auto& [entity, c] : named)
    if (name == entity) {
      out += c;
      pos_ = end + 1;
      return true;
    }
  if (name.size() < 2 || name[0] != '#') return failWith("an unknown entity");
  const bool hex = name[1] == 'x' || name[1] == 'X';
  const std::string_view number = name.substr(hex ? 2 : 1);
  uint32_t c = 0;
  const auto [last, ec] = std::from_chars(number.data(), number.data() + number.size(), c, hex ? 16 : 10);
  if (number.empty() || ec != std::errc() || last != number.data() + number.size() || c == 0 || c > 0x10FFFF ||
      (c >= 0xD800 && c <= 0xDFFF))
    return failWith("a broken character reference");
  appendUtf8(out, c);
  pos_ = end + 1;
  return true;
}

}  // namespace

std::optional<PlistValue> parseXml(std::string_view text, std::string& error) { return XmlReader(text).read(error); }

}  // namespace platform::plistformat
