#include "net/FormEncoding.h"

#include <cctype>

namespace net {

namespace {
const char* kHex = "0123456789ABCDEF";

void appendEscaped(std::string& out, unsigned char c) {
  out.push_back('%');
  out.push_back(kHex[c >> 4]);
  out.push_back(kHex[c & 0x0F]);
}
}  // namespace

std::string formEncode(const std::string& value) {
  std::string out;
  out.reserve(value.size() * 3 / 2);
  for (unsigned char c : value) {
    if (std::isalnum(c) && c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c == '-' || c == '.' || c == '_' || c == '*') {
      out.push_back(static_cast<char>(c));
    } else if (c == ' ') {
      out.push_back('+');
    } else {
      appendEscaped(out, c);
    }
  }
  return out;
}

std::string formBody(const std::vector<std::pair<std::string, std::string>>& fields) {
  std::string body;
  for (const auto& [key, value] : fields) {
    if (!body.empty()) body.push_back('&');
    body += key;
    body.push_back('=');
    body += formEncode(value);
  }
  return body;
}

std::string escapeUrl(const std::string& address) {
  static const std::string allowed = "-._~:/?#[]@!$&'()*+,;=%";
  std::string out;
  for (unsigned char c : address) {
    if ((c < 0x80 && std::isalnum(c)) || allowed.find(static_cast<char>(c)) != std::string::npos)
      out.push_back(static_cast<char>(c));
    else
      appendEscaped(out, c);
  }
  return out;
}

}  // namespace net
