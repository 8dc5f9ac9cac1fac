// libFuzzer target: the form parser never crashes, and what it accepts survives a round trip
// through the client's encoder unchanged.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "net/FormEncoding.h"
#include "server/FormParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string body(reinterpret_cast<const char*>(data), size);
  std::string error;
  auto fields = server::parseForm(body, error);
  if (!fields) {
    if (error.empty()) std::abort();  // a refusal always says why
    return 0;
  }
  std::vector<std::pair<std::string, std::string>> pairs;
  for (const auto& [key, value] : *fields) pairs.emplace_back(net::formEncode(key), value);
  std::string again;
  for (const auto& [key, value] : pairs) {
    if (!again.empty()) again += '&';
    again += key + "=" + net::formEncode(value);
  }
  std::string error2;
  auto reparsed = server::parseForm(again, error2);
  if (!reparsed || *reparsed != *fields) std::abort();
  return 0;
}
