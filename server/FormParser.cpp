#include "server/FormParser.h"

namespace server {

namespace {

constexpr size_t kMaxKeyLength = 32;

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool decode(const std::string& text, size_t begin, size_t end, std::string& out) {
  out.clear();
  out.reserve(end - begin);
  for (size_t i = begin; i < end; ++i) {
    char c = text[i];
    if (c == '+') {
      out.push_back(' ');
    } else if (c == '%') {
      if (end - i < 3) return false;
      int hi = hexValue(text[i + 1]), lo = hexValue(text[i + 2]);
      if (hi < 0 || lo < 0) return false;
      out.push_back(static_cast<char>(hi * 16 + lo));
      i += 2;
    } else {
      out.push_back(c);
    }
  }
  return true;
}

}  // namespace

std::optional<std::map<std::string, std::string>> parseForm(const std::string& body, std::string& error,
                                                            size_t maxFields) {
  std::map<std::string, std::string> fields;
  if (body.empty()) return fields;
  size_t start = 0;
  while (start <= body.size()) {
    size_t end = body.find('&', start);
    if (end == std::string::npos) end = body.size();
    size_t equals = body.find('=', start);
    if (equals == std::string::npos || equals > end) {
      error = "field without a value";
      return std::nullopt;
    }
    std::string key, value;
    if (!decode(body, start, equals, key) || !decode(body, equals + 1, end, value)) {
      error = "malformed escape";
      return std::nullopt;
    }
    if (key.empty() || key.size() > kMaxKeyLength) {
      error = "bad field name";
      return std::nullopt;
    }
    if (fields.size() >= maxFields) {
      error = "too many fields";
      return std::nullopt;
    }
    if (!fields.emplace(std::move(key), std::move(value)).second) {
      error = "field given twice";
      return std::nullopt;
    }
    if (end == body.size()) break;
    start = end + 1;
  }
  return fields;
}

}  // namespace server
