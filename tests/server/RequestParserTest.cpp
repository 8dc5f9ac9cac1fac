// The service's request reader: what it accepts, what it refuses, its limits, and that the
// bytes' arrival in pieces changes nothing.
#include <gtest/gtest.h>

#include <string>

#include "server/RequestParser.h"

namespace {

using server::RequestLimits;
using server::RequestParser;
using State = RequestParser::State;

// Small limits, so that the cases at their edges stay readable.
constexpr RequestLimits kLimits{256, 32, 16};

struct Outcome {
  State state = State::kHead;
  int status = 0;
  std::string body;
  bool keepAlive = false;
  size_t used = 0;  // bytes of the text taken by the request
};

// Feeds `text` in pieces of `piece` bytes until the request is complete or failed.
Outcome parse(const std::string& text, size_t piece, const RequestLimits& limits = kLimits) {
  RequestParser parser(limits);
  Outcome out;
  while (out.used < text.size() && parser.state() != State::kDone && parser.state() != State::kFailed) {
    std::string_view bytes = std::string_view(text).substr(out.used, piece);
    bool headBefore = parser.headDone();
    size_t used = parser.feed(bytes);
    EXPECT_LE(used, bytes.size());
    out.used += used;
    // A piece is taken whole unless the head, the request or the parse ended in it.
    bool stopped =
        (parser.headDone() && !headBefore) || parser.state() == State::kDone || parser.state() == State::kFailed;
    if (used < bytes.size() && !stopped) {
      ADD_FAILURE() << "piece not taken whole";
      break;
    }
  }
  out.state = parser.state();
  out.status = parser.failureStatus();
  if (out.state == State::kDone) {
    out.keepAlive = parser.keepAlive();
    out.body = parser.takeBody();
  }
  return out;
}

const std::string kPost = "POST /system/user_target3.php HTTP/1.1\r\nHost: 127.0.0.1\r\n";
const std::string kChunked = kPost + "Transfer-Encoding: chunked\r\n\r\n";

struct Case {
  const char* name;
  std::string text;
  int status;  // 0: accepted
  std::string body = {};
};

const Case kCases[] = {
    {"content length", kPost + "Content-Length: 5\r\n\r\nhello", 0, "hello"},
    {"no body", kPost + "\r\n", 0, ""},
    {"chunked with extensions and a trailer",
     kChunked + "5\r\nhello\r\n6;n=v;q=\"\\\"\"\r\n world\r\n0\r\nX-Checksum: 1\r\n\r\n", 0, "hello world"},
    {"chunked in capitals, chunk size in hex", kPost + "Transfer-Encoding: CHUNKED\r\n\r\nA\r\n0123456789\r\n0\r\n\r\n",
     0, "0123456789"},
    {"HTTP/1.0 with a length", "POST / HTTP/1.0\r\nContent-Length: 2\r\n\r\nab", 0, "ab"},
    // Framing the proxy in front refuses, so that the two never read different requests.
    {"obsolete line folding", kPost + "X-Note: a\r\n folded\r\nContent-Length: 0\r\n\r\n", 400},
    {"folding with a tab", kPost + "X-Note: a\r\n\tfolded\r\n\r\n", 400},
    {"folded trailer", kChunked + "0\r\nX-Note: a\r\n b\r\n\r\n", 400},
    {"gzip, chunked", kPost + "Transfer-Encoding: gzip, chunked\r\n\r\n0\r\n\r\n", 400},
    {"gzip with a length", kPost + "Transfer-Encoding: gzip\r\nContent-Length: 5\r\n\r\nhello", 400},
    {"chunked, then a length", kPost + "Transfer-Encoding: chunked\r\nContent-Length: 5\r\n\r\n0\r\n\r\n", 400},
    {"a length, then chunked", kPost + "Content-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", 400},
    {"chunked twice", kPost + "Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", 400},
    {"chunked in HTTP/1.0", "POST / HTTP/1.0\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", 400},
    {"two equal lengths", kPost + "Content-Length: 5\r\nContent-Length: 5\r\n\r\nhello", 400},
    {"a list of lengths", kPost + "Content-Length: 5, 5\r\n\r\nhello", 400},
    {"signed length", kPost + "Content-Length: +5\r\n\r\nhello", 400},
    {"empty length", kPost + "Content-Length:\r\n\r\n", 400},
    {"bare LF", "POST / HTTP/1.1\nContent-Length: 0\n\n", 400},
    {"space before the colon", kPost + "Content-Length : 5\r\n\r\nhello", 400},
    {"NUL in a value", kPost + std::string("X-Note: a\0b\r\n\r\n", 15), 400},
    {"CR inside a value", kPost + "X-Note: a\rb\r\n\r\n", 400},
    {"line without a colon", kPost + "Just words\r\n\r\n", 400},
    {"HTTP/2.0 request line", "POST / HTTP/2.0\r\n\r\n", 400},
    {"garbage request line", "GARBAGE\r\n\r\n", 400},
    {"two spaces in the request line", "POST  / HTTP/1.1\r\n\r\n", 400},
    {"chunk size not hex", kChunked + "zz\r\n", 400},
    {"chunk size of 17 digits", kChunked + "00000000000000001\r\nx\r\n0\r\n\r\n", 400},
    {"chunk data without its CR LF", kChunked + "5\r\nhelloXY0\r\n\r\n", 400},
    {"extension without a name", kChunked + "5;\r\nhello\r\n0\r\n\r\n", 400},
    {"unterminated quoted extension", kChunked + "5;a=\"open\r\nhello\r\n0\r\n\r\n", 400},
    {"length over the body limit", kPost + "Content-Length: 33\r\n\r\n", 413},
    {"chunks over the body limit", kChunked + "10\r\n" + std::string(16, 'a') + "\r\n11\r\n", 413},
};

TEST(RequestParser, AcceptsAndRefusesAsTheProxyInFront) {
  for (const auto& c : kCases) {
    Outcome whole = parse(c.text, c.text.size());
    EXPECT_EQ(whole.state, c.status ? State::kFailed : State::kDone) << c.name;
    EXPECT_EQ(whole.status, c.status) << c.name;
    EXPECT_EQ(whole.body, c.body) << c.name;
    // Byte by byte: the same result, after the same bytes.
    Outcome bytes = parse(c.text, 1);
    EXPECT_EQ(bytes.state, whole.state) << c.name;
    EXPECT_EQ(bytes.status, whole.status) << c.name;
    EXPECT_EQ(bytes.body, whole.body) << c.name;
    EXPECT_EQ(bytes.used, whole.used) << c.name;
  }
}

TEST(RequestParser, KeepAliveFollowsTheVersionAndTheConnectionField) {
  const std::pair<std::string, bool> cases[] = {
      {"POST / HTTP/1.1\r\n\r\n", true},
      {"POST / HTTP/1.1\r\nConnection: close\r\n\r\n", false},
      {"POST / HTTP/1.1\r\nConnection: keep-alive, Close\r\n\r\n", false},
      {"POST / HTTP/1.0\r\n\r\n", false},
      {"POST / HTTP/1.0\r\nConnection: Keep-Alive\r\n\r\n", true},
  };
  for (const auto& [text, keepAlive] : cases) {
    Outcome out = parse(text, text.size());
    ASSERT_EQ(out.state, State::kDone) << text;
    EXPECT_EQ(out.keepAlive, keepAlive) << text;
  }
}

// The head limit (256 here) holds the request line, the fields and the empty line, each with
// its CR LF; the trailer fields count towards the same limit.
TEST(RequestParser, HeadAndTrailerShareTheHeadLimit) {
  const std::string line = "POST / HTTP/1.1\r\n";           // 17 bytes
  const std::string te = "Transfer-Encoding: chunked\r\n";  // 28 bytes
  auto field = [](size_t total) {                           // "X: " + filler + CR LF
    return "X: " + std::string(total - 5, 'v') + "\r\n";
  };
  // 17 + (256 - 17 - 2) + 2 = 256: at the limit; one byte more is over it.
  EXPECT_EQ(parse(line + field(237) + "\r\n", 1000).state, State::kDone);
  EXPECT_EQ(parse(line + field(238) + "\r\n", 1000).status, 400);
  // Head 17 + 28 + 2 = 47 bytes; the last chunk line and the body are not part of the head; the
  // trailer field and the final empty line take the remaining 209.
  std::string head = line + te + "\r\n";
  EXPECT_EQ(parse(head + "1\r\na\r\n0\r\n" + field(207) + "\r\n", 1000).state, State::kDone);
  EXPECT_EQ(parse(head + "1\r\na\r\n0\r\n" + field(208) + "\r\n", 1000).status, 400);
}

TEST(RequestParser, ChunkExtensionsOfAllChunksShareTheirBudget) {
  const std::string head = "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n";
  // Extensions ";a=bbbbb" (8 bytes) and ";c=ddddd" (8): 16 bytes, the budget.
  EXPECT_EQ(parse(head + "1;a=bbbbb\r\nx\r\n1;c=ddddd\r\ny\r\n0\r\n\r\n", 1000).body, "xy");
  EXPECT_EQ(parse(head + "1;a=bbbbb\r\nx\r\n1;c=dddddd\r\ny\r\n0\r\n\r\n", 1000).status, 400);
  // The last chunk's extensions count too.
  EXPECT_EQ(parse(head + "1;a=bbbbb\r\nx\r\n0;c=dddddd\r\n\r\n", 1000).status, 400);
}

// An endless line is refused while it arrives: the parser never holds more than a limit.
TEST(RequestParser, EndlessLinesFailWithinTheirLimit) {
  const std::string head = "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n";
  const std::pair<const char*, std::string> starts[] = {
      {"header field", "POST / HTTP/1.1\r\nX-Long: "},
      {"chunk extension", head + "1;name"},
      {"trailer field", head + "1\r\na\r\n0\r\nX-Long: "},
  };
  const std::string flood(4096, 'x');
  for (const auto& [name, start] : starts) {
    RequestLimits limits;  // the service's limits: 8 KiB head, 1 KiB extensions
    limits.bodyBytes = 4096;
    RequestParser parser(limits);
    size_t taken = parser.feed(start);
    if (parser.headDone() && taken < start.size()) taken += parser.feed(std::string_view(start).substr(taken));
    int pieces = 0;
    while (parser.state() != State::kFailed && pieces < 256) {
      taken += parser.feed(flood);
      ++pieces;
    }
    EXPECT_EQ(parser.state(), State::kFailed) << name;
    EXPECT_EQ(parser.failureStatus(), 400) << name;
    EXPECT_LE(taken, 8 * 1024u + 4096u) << name;  // within the 8 KiB head limit and one piece
  }
}

TEST(RequestParser, APipelinedRequestIsLeftForTheNext) {
  std::string first = "POST /a HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc";
  std::string second = "POST /b HTTP/1.1\r\n\r\n";
  Outcome out = parse(first + second, 4096);
  EXPECT_EQ(out.state, State::kDone);
  EXPECT_EQ(out.body, "abc");
  EXPECT_EQ(out.used, first.size());
}

}  // namespace
