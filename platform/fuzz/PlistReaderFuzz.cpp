// libFuzzer target for the property-list reader (XML and binary). Whatever the bytes, a reading
// either refuses with a reason or gives a value nested no deeper than the limit, which the writer
// writes and the reader reads back, the second writing the same as the first.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "platform/Plist.h"

namespace {

int depthOf(const platform::PlistValue& root) {
  int deepest = 0;
  std::vector<std::pair<const platform::PlistValue*, int>> pending{{&root, 0}};
  while (!pending.empty()) {
    auto [value, depth] = pending.back();
    pending.pop_back();
    if (!value->isArray() && !value->isDictionary()) continue;
    deepest = std::max(deepest, depth + 1);
    for (const auto& item : value->array()) pending.emplace_back(&item, depth + 1);
    for (const auto& [key, item] : value->dictionary()) pending.emplace_back(&item, depth + 1);
  }
  return deepest;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::string error;
  auto value = platform::parsePlist(bytes, &error);
  if (!value) {
    if (error.empty()) std::abort();  // a refusal always says why
    return 0;
  }
  if (depthOf(*value) > platform::kMaxPlistDepth) std::abort();
  // The writer's form is lossy (whole seconds, texts up to a NUL) but stable once written.
  const std::string xml = platform::plistToXml(*value);
  if (xml.empty()) return 0;  // a lone none value has no written form
  auto again = platform::parsePlist(xml, &error);
  if (!again || platform::plistToXml(*again) != xml) std::abort();
  return 0;
}
