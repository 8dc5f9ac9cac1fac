#pragma once
// Opens a web address with the desktop's opener (xdg-open), started directly with an argument
// vector: no shell sees the address.
#include <string>

namespace platform {

struct OpenUrlResult {
  bool started = false;
  int exitStatus = -1;  // the opener's exit status when waited for, else −1
  std::string error;    // why it did not start ("" when it did)
};

// Starts `opener` (looked up on PATH) with the address as its only argument. Only http, https
// and mailto addresses without control characters are opened. Without `wait` the opener runs on and is reaped in the
// background; with it the call returns the opener's exit status.
OpenUrlResult openUrl(const std::string& url, bool wait = false, const std::string& opener = "xdg-open");

// "mailto:" with the address and a subject, percent-encoded.
std::string mailtoAddress(const std::string& to, const std::string& subject);

}  // namespace platform
