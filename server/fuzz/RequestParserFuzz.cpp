// libFuzzer target: the request parser never crashes, never returns a body over its limit, and
// reads a request the same whether its bytes come at once or in pieces (the first input byte
// chooses the piece size).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "server/RequestParser.h"

namespace {

constexpr server::RequestLimits kLimits{512, 256, 64};

struct Result {
  server::RequestParser::State state;
  int status;
  std::string body;
  size_t used;
};

Result parse(std::string_view text, size_t piece) {
  server::RequestParser parser(kLimits);
  size_t used = 0;
  using State = server::RequestParser::State;
  while (used < text.size() && parser.state() != State::kDone && parser.state() != State::kFailed) {
    std::string_view bytes = text.substr(used, piece);
    bool headBefore = parser.headDone();
    size_t n = parser.feed(bytes);
    if (n > bytes.size()) std::abort();
    used += n;
    bool stopped = (parser.headDone() && !headBefore) || parser.state() != State::kHead;
    if (n < bytes.size() && !stopped) std::abort();  // a piece is taken whole unless something ended
  }
  Result r{parser.state(), parser.failureStatus(), {}, used};
  if (r.state == State::kFailed && r.status != 400 && r.status != 413) std::abort();
  if (r.state == State::kDone) r.body = parser.takeBody();
  if (r.body.size() > kLimits.bodyBytes) std::abort();
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  size_t piece = 1 + data[0] % 16;
  std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  Result whole = parse(text, text.size() + 1);
  Result pieces = parse(text, piece);
  // A failed request's bytes are dropped with the connection: how many were taken then differs.
  bool sameEnd = whole.state != server::RequestParser::State::kDone || whole.used == pieces.used;
  if (whole.state != pieces.state || whole.status != pieces.status || whole.body != pieces.body || !sameEnd)
    std::abort();
  return 0;
}
