#include "server/RequestParser.h"

#include <algorithm>

namespace server {

namespace {

constexpr size_t kMaxChunkSizeDigits = 16;  // a 64-bit chunk size
constexpr size_t kMaxLengthDigits = 18;     // Content-Length below 10^18: no overflow

bool isTokenChar(unsigned char c) {
  if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

bool isToken(std::string_view s) {
  return !s.empty() &&
         std::all_of(s.begin(), s.end(), [](char c) { return isTokenChar(static_cast<unsigned char>(c)); });
}

// Field values and quoted strings: visible characters, space, HTAB and bytes from 0x80 up.
bool isFieldChar(unsigned char c) { return c == '\t' || (c >= 0x20 && c != 0x7F); }

bool isWhitespace(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && isWhitespace(s.front())) s.remove_prefix(1);
  while (!s.empty() && isWhitespace(s.back())) s.remove_suffix(1);
  return s;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void skipWhitespace(std::string_view s, size_t& at) {
  while (at < s.size() && isWhitespace(s[at])) ++at;
}

bool skipToken(std::string_view s, size_t& at) {
  size_t start = at;
  while (at < s.size() && isTokenChar(static_cast<unsigned char>(s[at]))) ++at;
  return at > start;
}

bool skipQuotedString(std::string_view s, size_t& at) {
  if (at >= s.size() || s[at] != '"') return false;
  for (++at; at < s.size(); ++at) {
    if (s[at] == '"') {
      ++at;
      return true;
    }
    if (s[at] == '\\' && ++at >= s.size()) return false;  // a quoted pair
    if (!isFieldChar(static_cast<unsigned char>(s[at]))) return false;
  }
  return false;
}

// chunk-ext = *( BWS ";" BWS name [ BWS "=" BWS ( token / quoted-string ) ] )
bool validChunkExtensions(std::string_view s) {
  size_t at = 0;
  for (;;) {
    skipWhitespace(s, at);
    if (at == s.size()) return true;
    if (s[at] != ';') return false;
    ++at;
    skipWhitespace(s, at);
    if (!skipToken(s, at)) return false;
    skipWhitespace(s, at);
    if (at < s.size() && s[at] == '=') {
      ++at;
      skipWhitespace(s, at);
      if (!skipToken(s, at) && !skipQuotedString(s, at)) return false;
    }
  }
}

}  // namespace

RequestParser::RequestParser(const RequestLimits& limits) : limits_(limits) {}

bool RequestParser::keepAlive() const {
  return http11_ ? !connectionClose_ : connectionKeepAlive_ && !connectionClose_;
}

void RequestParser::fail(int status, const char* reason) {
  state_ = State::kFailed;
  phase_ = Phase::kEnd;
  failureStatus_ = status;
  failureReason_ = reason;
  line_.clear();
}

// Adds the bytes up to the next LF to the line; true when the line is complete. A line that
// would exceed `budget` bytes with its line end fails at once.
bool RequestParser::takeLine(std::string_view bytes, size_t& used, size_t budget, const char* overBudget) {
  size_t lf = bytes.find('\n', used);
  size_t take = (lf == std::string_view::npos ? bytes.size() : lf + 1) - used;
  if (line_.size() + take > budget) {
    fail(400, overBudget);
    return false;
  }
  line_.append(bytes.substr(used, take));
  used += take;
  if (lf == std::string_view::npos) return false;
  if (line_.size() < 2 || line_[line_.size() - 2] != '\r') {
    fail(400, "line not ended by CR LF");
    return false;
  }
  line_.resize(line_.size() - 2);
  return true;
}

size_t RequestParser::feed(std::string_view bytes) {
  size_t used = 0;
  while (used < bytes.size() && state_ != State::kDone && state_ != State::kFailed) {
    switch (phase_) {
      case Phase::kRequestLine:
      case Phase::kFields:
      case Phase::kTrailer: {
        if (!takeLine(bytes, used, limits_.headBytes - headUsed_, "head or trailer over the limit")) break;
        headUsed_ += line_.size() + 2;
        bool inHead = !headDone_;
        if (phase_ == Phase::kRequestLine)
          onRequestLine();
        else if (phase_ == Phase::kFields)
          onHeaderLine();
        else
          onTrailerLine();
        line_.clear();
        if (inHead && headDone_) return used;  // the caller looks at the head before the body
        break;
      }
      case Phase::kChunkSize:
        // The digits of a 64-bit size, what is left of the extension budget, CR LF.
        if (takeLine(bytes, used, kMaxChunkSizeDigits + limits_.chunkExtensionBytes - extensionsUsed_ + 2,
                     "chunk extensions over the limit")) {
          onChunkSizeLine();
          line_.clear();
        }
        break;
      case Phase::kLengthBody:
        used += feedLength(bytes.substr(used));
        break;
      case Phase::kChunkData:
        used += feedChunkData(bytes.substr(used));
        break;
      case Phase::kChunkEnd:
        used += feedChunkEnd(bytes.substr(used));
        break;
      case Phase::kEnd:
        return used;
    }
  }
  return used;
}

size_t RequestParser::feedLength(std::string_view bytes) {
  size_t take = static_cast<size_t>(std::min<uint64_t>(left_, bytes.size()));
  body_.append(bytes.substr(0, take));
  left_ -= take;
  if (left_ == 0) {
    state_ = State::kDone;
    phase_ = Phase::kEnd;
  }
  return take;
}

size_t RequestParser::feedChunkData(std::string_view bytes) {
  size_t take = static_cast<size_t>(std::min<uint64_t>(left_, bytes.size()));
  body_.append(bytes.substr(0, take));
  left_ -= take;
  if (left_ == 0) {
    phase_ = Phase::kChunkEnd;
    chunkEndSeen_ = 0;
  }
  return take;
}

size_t RequestParser::feedChunkEnd(std::string_view bytes) {
  size_t used = 0;
  while (used < bytes.size() && chunkEndSeen_ < 2) {
    if (bytes[used] != "\r\n"[chunkEndSeen_]) {
      fail(400, "chunk data not ended by CR LF");
      return used;
    }
    ++used;
    ++chunkEndSeen_;
  }
  if (chunkEndSeen_ == 2) phase_ = Phase::kChunkSize;
  return used;
}

// method SP request-target SP HTTP-version
void RequestParser::onRequestLine() {
  std::string_view line = line_;
  size_t first = line.find(' ');
  size_t second = first == std::string_view::npos ? first : line.find(' ', first + 1);
  if (second == std::string_view::npos) return fail(400, "malformed request line");
  std::string_view method = line.substr(0, first);
  std::string_view target = line.substr(first + 1, second - first - 1);
  std::string_view version = line.substr(second + 1);
  bool targetOk = !target.empty() && std::all_of(target.begin(), target.end(), [](char c) {
    auto u = static_cast<unsigned char>(c);
    return u > 0x20 && u != 0x7F;
  });
  if (!isToken(method) || !targetOk) return fail(400, "malformed request line");
  if (version != "HTTP/1.1" && version != "HTTP/1.0") return fail(400, "unsupported HTTP version");
  method_ = method;
  target_ = target;
  http11_ = version == "HTTP/1.1";
  phase_ = Phase::kFields;
}

// name ":" OWS value OWS; false (the request failed) when the line is no such field.
bool RequestParser::headerField(std::string_view line, std::string_view& name, std::string_view& value) {
  if (isWhitespace(line.front())) {
    fail(400, "obsolete line folding");
    return false;
  }
  size_t colon = line.find(':');
  if (colon == std::string_view::npos || !isToken(line.substr(0, colon))) {
    fail(400, "malformed header field");
    return false;
  }
  name = line.substr(0, colon);
  value = trimmed(line.substr(colon + 1));
  if (!std::all_of(value.begin(), value.end(), [](char c) { return isFieldChar(static_cast<unsigned char>(c)); })) {
    fail(400, "control character in a header field");
    return false;
  }
  return true;
}

void RequestParser::onHeaderLine() {
  if (line_.empty()) return onHeadEnd();
  std::string_view name, value;
  if (!headerField(line_, name, value)) return;
  if (equalsIgnoringCase(name, "content-length")) {
    if (hasLength_) return fail(400, "Content-Length given twice");
    if (value.empty() || value.size() > kMaxLengthDigits ||
        !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return fail(400, "malformed Content-Length");
    hasLength_ = true;
    for (char c : value) length_ = length_ * 10 + static_cast<uint64_t>(c - '0');
  } else if (equalsIgnoringCase(name, "transfer-encoding")) {
    if (transferEncodingSeen_) return fail(400, "Transfer-Encoding given twice");
    transferEncodingSeen_ = true;
    if (!equalsIgnoringCase(value, "chunked")) return fail(400, "transfer coding other than a lone chunked");
    chunked_ = true;
  } else if (equalsIgnoringCase(name, "connection")) {
    for (size_t at = 0; at <= value.size();) {
      size_t comma = std::min(value.find(',', at), value.size());
      std::string_view option = trimmed(value.substr(at, comma - at));
      if (equalsIgnoringCase(option, "close")) connectionClose_ = true;
      if (equalsIgnoringCase(option, "keep-alive")) connectionKeepAlive_ = true;
      at = comma + 1;
    }
  } else if (equalsIgnoringCase(name, "expect")) {
    if (equalsIgnoringCase(value, "100-continue")) expectContinue_ = true;
  }
}

void RequestParser::onHeadEnd() {
  headDone_ = true;
  if (chunked_ && hasLength_) return fail(400, "both Transfer-Encoding and Content-Length");
  if (chunked_ && !http11_) return fail(400, "Transfer-Encoding in an HTTP/1.0 request");
  if (hasLength_ && length_ > limits_.bodyBytes) return fail(413, "body over the limit");
  if (chunked_) {
    phase_ = Phase::kChunkSize;
  } else if (length_ > 0) {
    phase_ = Phase::kLengthBody;
    left_ = length_;
    body_.reserve(static_cast<size_t>(length_));
  } else {
    phase_ = Phase::kEnd;
    state_ = State::kDone;
    return;
  }
  state_ = State::kBody;
}

// chunk-size [ chunk-ext ]
void RequestParser::onChunkSizeLine() {
  std::string_view line = line_;
  size_t digits = 0;
  uint64_t size = 0;
  while (digits < line.size() && hexValue(line[digits]) >= 0) {
    if (digits == kMaxChunkSizeDigits) return fail(400, "malformed chunk size");
    size = size * 16 + static_cast<uint64_t>(hexValue(line[digits++]));
  }
  if (digits == 0) return fail(400, "malformed chunk size");
  std::string_view extensions = line.substr(digits);
  extensionsUsed_ += extensions.size();
  if (extensionsUsed_ > limits_.chunkExtensionBytes) return fail(400, "chunk extensions over the limit");
  if (!validChunkExtensions(extensions)) return fail(400, "malformed chunk extension");
  if (size == 0) {
    phase_ = Phase::kTrailer;
    return;
  }
  if (size > limits_.bodyBytes - body_.size()) return fail(413, "body over the limit");
  left_ = size;
  phase_ = Phase::kChunkData;
}

void RequestParser::onTrailerLine() {
  if (line_.empty()) {
    phase_ = Phase::kEnd;
    state_ = State::kDone;
    return;
  }
  std::string_view name, value;
  headerField(line_, name, value);  // checked, then dropped
}

}  // namespace server
