#pragma once
#include <map>
#include <optional>
#include <string>

namespace server {

// Parses an application/x-www-form-urlencoded body ("k=v&k=v"): "+" is a space, "%XX" a byte.
// Refused (nothing, with the reason in `error`): a malformed escape, a field without "=", an
// empty or over-long key, a key given twice, more than `maxFields` fields. Values are returned
// as decoded bytes; their content is checked by the request rules.
std::optional<std::map<std::string, std::string>> parseForm(const std::string& body, std::string& error,
                                                            size_t maxFields = 16);

}  // namespace server
