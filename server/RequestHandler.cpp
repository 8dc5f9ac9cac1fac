#include "server/RequestHandler.h"

#include <optional>

#include "net/Checksum.h"
#include "server/FormParser.h"
#include "server/PlaceRules.h"
#include "server/UserPlaceFile.h"

namespace server {

namespace {

Answer refuse(const std::string& action, const std::string& reason) { return {200, "ER" + reason, action, "refused"}; }
Answer unavailable(const std::string& action) {
  return {503, "ERservice unavailable, please try again later", action, "store error"};
}

std::string field(const std::map<std::string, std::string>& form, const char* key) {
  auto it = form.find(key);
  return it == form.end() ? std::string() : it->second;
}

}  // namespace

RequestHandler::RequestHandler(Store& store, HandlerSettings settings)
    : store_(store), settings_(std::move(settings)) {}

bool RequestHandler::checksumValid(const std::map<std::string, std::string>& form) const {
  std::string expected =
      net::buildChecksum(field(form, "feed_id"), field(form, "user"), settings_.checksumFiller, settings_.checksumMix);
  return net::checksumEquals(expected, field(form, "checksum"));
}

Answer RequestHandler::placeFile() {
  int64_t revision = store_.revision();
  {
    std::lock_guard lock(cacheMutex_);
    if (revision == cachedRevision_) return {200, cachedFile_, "GET", "ok"};
  }
  std::lock_guard rebuild(rebuildMutex_);
  // Another request may have rebuilt the file while this one waited.
  revision = store_.revision();
  {
    std::lock_guard lock(cacheMutex_);
    if (revision == cachedRevision_) return {200, cachedFile_, "GET", "ok"};
  }
  // The revision was read before the places: a change in between only makes the next read miss.
  std::string file = "OK" + userPlaceFile(store_.places());
  std::lock_guard lock(cacheMutex_);
  cachedRevision_ = revision;
  cachedFile_ = file;
  return {200, file, "GET", "ok"};
}

bool RequestHandler::writes(const std::string& body) {
  std::string error;
  auto form = parseForm(body, error);
  if (!form) return false;
  std::string action = field(*form, "action");
  return action == "ADD" || action == "EDIT" || action == "DELETE";
}

Answer RequestHandler::userTarget(const std::string& body) {
  std::string error;
  auto parsed = parseForm(body, error);
  if (!parsed) return refuse("-", "malformed request: " + error);
  const auto& form = *parsed;
  std::string action = field(form, "action");
  if (action != "GET" && action != "ADD" && action != "EDIT" && action != "DELETE")
    return refuse("-", "unknown action");
  if (auto bad = checkIdentifier(field(form, "user"), "user id")) return refuse(action, *bad);
  if (!checksumValid(form)) return refuse(action, "invalid checksum");

  try {
    if (action == "GET") return placeFile();

    PlaceRecord place;
    place.feedId = field(form, "feed_id");
    place.userId = field(form, "user");
    if (auto bad = checkIdentifier(place.feedId, "place id")) return refuse(action, *bad);

    if (action == "DELETE") {
      WriteResult r = store_.deletePlace(place.userId, place.feedId);
      if (r == WriteResult::NotOwner) return refuse(action, "this place belongs to another user");
      return {200, "OK", action, "ok"};
    }

    place.name = field(form, "name");
    place.description = field(form, "description");
    if (auto bad = checkPlaceText(place.name, kMaxNameLength, false, "the name")) return refuse(action, *bad);
    if (auto bad = checkPlaceText(place.description, kMaxDescriptionLength, true, "the description"))
      return refuse(action, *bad);
    auto latitude = parseDecimal(field(form, "lat"));
    auto longitude = parseDecimal(field(form, "lon"));
    if (!latitude || !longitude || !insideCoveredArea(*latitude, *longitude))
      return refuse(action, "the position is outside the covered area");
    auto altitude = parseInteger(field(form, "alt"));
    if (!altitude || *altitude < kMinAltitude || *altitude > kMaxAltitude) return refuse(action, "bad altitude");
    place.latitude = *latitude;
    place.longitude = *longitude;
    place.altitude = static_cast<int>(*altitude);

    WriteResult r = store_.putPlace(place, settings_.maxPlacesPerUser);
    if (r == WriteResult::NotOwner) return refuse(action, "this place belongs to another user");
    if (r == WriteResult::LimitReached) return refuse(action, "too many places for this user");
    return {200, "OK", action, "ok"};
  } catch (const StoreError&) {
    return unavailable(action);
  }
}

Answer RequestHandler::userScore(const std::string& body) {
  std::string error;
  auto parsed = parseForm(body, error);
  if (!parsed) return refuse("-", "malformed request: " + error);
  const auto& form = *parsed;
  std::string action = field(form, "action");
  if (action != "GET" && action != "ADD") return refuse("-", "unknown action");
  if (auto bad = checkIdentifier(field(form, "user"), "user id")) return refuse(action, *bad);
  if (!checksumValid(form)) return refuse(action, "invalid checksum");

  try {
    if (action == "GET") {
      std::string out = "OK";
      int position = 0;
      long previous = 0;
      auto rows = store_.ranking(settings_.rankingSize);
      for (size_t i = 0; i < rows.size(); ++i) {
        if (i == 0 || rows[i].score != previous) position = static_cast<int>(i) + 1;
        previous = rows[i].score;
        out += std::to_string(position) + "\t" + std::to_string(rows[i].score) + "\t" + rows[i].location + "\n";
      }
      return {200, out, action, "ok"};
    }
    ScoreRecord score;
    score.feedId = field(form, "feed_id");
    score.userId = field(form, "user");
    score.location = field(form, "location");
    if (auto bad = checkIdentifier(score.feedId, "game id")) return refuse(action, *bad);
    if (auto bad = checkPlaceText(score.location, kMaxLocationLength, true, "the location"))
      return refuse(action, *bad);
    auto value = parseInteger(field(form, "score"));
    if (!value || *value < -kMaxAbsScore || *value > kMaxAbsScore) return refuse(action, "bad score");
    score.score = *value;
    int64_t position = 0;
    if (store_.addScore(score, position) == WriteResult::NotOwner)
      return refuse(action, "this game belongs to another user");
    std::string rank = position > settings_.rankingSize ? "-1" : std::to_string(position);
    return {200, "OK" + rank, action, "ok"};
  } catch (const StoreError&) {
    return unavailable(action);
  }
}

}  // namespace server
