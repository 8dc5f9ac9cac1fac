// libFuzzer target: any body (given without its checksum) sent to either request of the service, on an in-memory SQLite
// store, gives an answer with a two-letter status and leaves a catalogue whose every record is
// one line of at most 199 Mac OS Roman bytes with six TAB-separated fields.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "net/Checksum.h"
#include "net/FormEncoding.h"
#include "platform/MacRoman.h"
#include "server/FormParser.h"
#include "server/RequestHandler.h"
#include "server/SqliteStore.h"
#include "server/UserPlaceFile.h"

namespace {
server::SqliteStore& store() {
  static server::SqliteStore s(":memory:");
  return s;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static server::RequestHandler handler(store(), {"k3Pq9", "Zr7w", 11, 100});
  std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
  // The right checksum is appended to well-formed bodies, so the fuzzer gets past it.
  std::string error;
  if (auto form = server::parseForm(body, error); form && !form->count("checksum")) {
    std::string feed = form->count("feed_id") ? (*form)["feed_id"] : "";
    std::string user = form->count("user") ? (*form)["user"] : "";
    body += "&checksum=" + net::formEncode(net::buildChecksum(feed, user, "k3Pq9", "Zr7w"));
  }
  server::Answer answer = (data[0] & 1) ? handler.userScore(body) : handler.userTarget(body);
  if (answer.body.size() < 2) std::abort();
  for (const auto& place : store().places()) {
    auto line = platform::utf8ToMacRoman(server::userPlaceLine(place));
    if (!line || line->size() > 199 || line->back() != '\n') std::abort();
    size_t tabs = 0, breaks = 0;
    for (char c : *line) {
      tabs += c == '\t';
      breaks += c == '\n' || c == '\r';
    }
    if (tabs != 5 || breaks != 1) std::abort();
  }
  return 0;
}
