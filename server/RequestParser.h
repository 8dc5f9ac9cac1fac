#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace server {

// What one request may take of the service.
struct RequestLimits {
  size_t headBytes = 8 * 1024;        // request line, header and trailer fields, line ends included
  size_t bodyBytes = 0;               // body data (chunked: the data of the chunks); the service's max_body_bytes
  size_t chunkExtensionBytes = 1024;  // the chunk extensions of all chunk-size lines together
};

// Reads one HTTP/1.0 or HTTP/1.1 request from the bytes of a connection as they arrive, as
// strictly as the reverse proxy in front of the service, so that the two never disagree on
// where a request ends:
// - every line ends in CR LF; header and trailer fields are `name: value` with a token name,
//   no control character but HTAB in the value, no obsolete line folding;
// - `Transfer-Encoding` may only be a lone `chunked` (HTTP/1.1), never together with
//   `Content-Length`; neither may appear twice;
// - the trailer fields count towards the head limit, the chunk extensions towards their own
//   budget, the chunk data towards the body limit.
// A fault is found as soon as the bytes show it: a line over its limit fails while it is still
// arriving, so what the parser holds never exceeds the limits. Faults answer 400, a body over
// its limit 413. Trailer fields and chunk extensions are checked and dropped.
class RequestParser {
 public:
  enum class State { kHead, kBody, kDone, kFailed };

  explicit RequestParser(const RequestLimits& limits);

  // Takes bytes of the connection and returns how many of them it used. It stops after the
  // head (the caller may answer "100 Continue" before the body), at the end of the request (the
  // rest is the next request's) and at a fault.
  size_t feed(std::string_view bytes);

  State state() const { return state_; }
  // True once the head has been read (also when it then failed its checks, or the body did).
  bool headDone() const { return headDone_; }
  // For a failed request: the answer's HTTP status (400 or 413) and a short reason for the log.
  int failureStatus() const { return failureStatus_; }
  const char* failureReason() const { return failureReason_; }

  // Of a read request line (for the log also of a failed request):
  const std::string& method() const { return method_; }
  const std::string& target() const { return target_; }
  // Of a read head:
  bool keepAlive() const;
  // HTTP/1.1 with "Expect: 100-continue".
  bool expectsContinue() const { return expectContinue_ && http11_; }
  // Of a complete request.
  std::string takeBody() { return std::move(body_); }

 private:
  enum class Phase { kRequestLine, kFields, kLengthBody, kChunkSize, kChunkData, kChunkEnd, kTrailer, kEnd };

  bool takeLine(std::string_view bytes, size_t& used, size_t budget, const char* overBudget);
  size_t feedLength(std::string_view bytes);
  size_t feedChunkData(std::string_view bytes);
  size_t feedChunkEnd(std::string_view bytes);
  void onRequestLine();
  void onHeaderLine();
  void onHeadEnd();
  void onChunkSizeLine();
  void onTrailerLine();
  bool headerField(std::string_view line, std::string_view& name, std::string_view& value);
  void fail(int status, const char* reason);

  RequestLimits limits_;
  State state_ = State::kHead;
  Phase phase_ = Phase::kRequestLine;
  bool headDone_ = false;
  int failureStatus_ = 0;
  const char* failureReason_ = "";
  std::string line_;  // the line being read, without its CR LF once complete
  size_t headUsed_ = 0;
  size_t extensionsUsed_ = 0;
  uint64_t left_ = 0;  // of the body (Content-Length) or the chunk being read
  int chunkEndSeen_ = 0;

  std::string method_;
  std::string target_;
  bool http11_ = false;
  bool hasLength_ = false;
  uint64_t length_ = 0;
  bool chunked_ = false;
  bool transferEncodingSeen_ = false;
  bool connectionClose_ = false;
  bool connectionKeepAlive_ = false;
  bool expectContinue_ = false;
  std::string body_;
};

}  // namespace server
