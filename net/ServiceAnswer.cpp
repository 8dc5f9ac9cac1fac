#include "net/ServiceAnswer.h"

#include "platform/Log.h"
#include "platform/MacRoman.h"
#include "platform/Paths.h"

namespace net {

ServiceAnswer readAnswer(const std::string& bytes) {
  ServiceAnswer answer;
  if (bytes.empty()) return answer;
  answer.empty = false;
  answer.status = bytes.substr(0, 2);
  answer.payload = bytes.size() > 2 ? bytes.substr(2) : std::string();
  return answer;
}

UserPlacesDownload writeUserPlacesAnswer(const std::string& answerBytes, const std::filesystem::path& userCoordPath) {
  ServiceAnswer answer = readAnswer(answerBytes);
  if (answer.empty) return UserPlacesDownload::Ignored;
  if (!answer.ok()) return UserPlacesDownload::ServerError;
  if (!platform::writeFileAtomically(userCoordPath, platform::utf8ToMacRomanLossy(answer.payload))) {
    platform::warn("cannot write the user places to %s", userCoordPath.c_str());
    return UserPlacesDownload::WriteFailed;
  }
  return UserPlacesDownload::Written;
}

}  // namespace net
