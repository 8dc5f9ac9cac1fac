#pragma once
// Form bodies as the application sends them, for the service tests.
#include <string>

#include "net/Checksum.h"
#include "net/FormEncoding.h"

namespace servertest {

inline constexpr const char* kFiller = "t5Fil";
inline constexpr const char* kMix = "mX4z";

struct PlaceFields {
  std::string feedId = "FEED-1";
  std::string name = "Hut";
  std::string description = "view";
  std::string lat = "46.000000";
  std::string lon = "7.500000";
  std::string alt = "1200";
  std::string pos = "148";
};

inline std::string placeBody(const std::string& action, const PlaceFields& f, const std::string& user,
                             const std::string& filler = kFiller, const std::string& mix = kMix) {
  return net::formBody({{"action", action},
                        {"feed_id", f.feedId},
                        {"name", f.name},
                        {"description", f.description},
                        {"lat", f.lat},
                        {"lon", f.lon},
                        {"alt", f.alt},
                        {"pos", f.pos},
                        {"user", user},
                        {"checksum", net::buildChecksum(f.feedId, user, filler, mix)}});
}

inline std::string getPlacesBody(const std::string& user) {
  return placeBody("GET", PlaceFields{"", "", "", "", "", "", ""}, user);
}

inline std::string scoreBody(const std::string& action, const std::string& feedId, const std::string& location,
                             const std::string& score, const std::string& user) {
  return net::formBody({{"action", action},
                        {"feed_id", feedId},
                        {"location", location},
                        {"score", score},
                        {"user", user},
                        {"checksum", net::buildChecksum(feedId, user, kFiller, kMix)}});
}

}  // namespace servertest
