#pragma once
#include <string>
#include <utility>
#include <vector>

namespace net {

// application/x-www-form-urlencoded value: letters, digits and "-._*" stay, a space becomes "+",
// every other byte "%XX". A name containing "&" or "=" thus cannot break the body apart.
std::string formEncode(const std::string& value);

// "k1=v1&k2=v2…" with every value form-encoded (the keys are plain ASCII names).
std::string formBody(const std::vector<std::pair<std::string, std::string>>& fields);

// Percent-escapes the bytes of an address that may not appear in a URL (spaces, non-ASCII…),
// leaving the reserved and unreserved characters and existing escapes as they are.
std::string escapeUrl(const std::string& address);

}  // namespace net
