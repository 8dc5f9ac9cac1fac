#pragma once
#include <filesystem>
#include <string>

namespace net {

// An answer of the service: UTF-8 text whose first two characters are the status ("OK" on
// success) and the rest the payload. An empty answer is to be ignored.
struct ServiceAnswer {
  bool empty = true;
  std::string status;
  std::string payload;
  bool ok() const { return !empty && status == "OK"; }
};
ServiceAnswer readAnswer(const std::string& bytes);

// Handling of the user places download (kNotificationUserDownloadSuccess): an "OK" answer's
// payload replaces the user place catalogue (converted to Mac OS Roman, written atomically, so
// an answer of exactly "OK" empties it); any other answer leaves the file as it is.
enum class UserPlacesDownload { Ignored, Written, ServerError, WriteFailed };
UserPlacesDownload writeUserPlacesAnswer(const std::string& answerBytes, const std::filesystem::path& userCoordPath);

}  // namespace net
