#pragma once
#include <string>
#include <vector>

namespace platform {

// Hands an address (https:, mailto:, geo:…) to the desktop's handler: `xdg-open ADDRESS` started
// with posix_spawnp and an argument vector — no shell ever reads the address. Returns false when
// the address is empty, starts with '-', holds a control character, or the program cannot start.
// The call does not wait for the handler; a detached thread reaps it.
bool openUrl(const std::string& address);

// The argument vector openUrl starts for an address (empty when the address is refused).
std::vector<std::string> openUrlArguments(const std::string& address);

// "mailto:" with the address and a subject, percent-encoded.
std::string mailtoAddress(const std::string& to, const std::string& subject);

}  // namespace platform
