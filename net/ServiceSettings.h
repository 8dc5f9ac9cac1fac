#pragma once
#include <cstddef>
#include <string>

namespace platform {
class PlistValue;
}

namespace settings {
class Manager;
}

namespace net {

// Settings of the online service, kept in the settings dictionary ("userSetting.plist"):
//   "SERVICE_HOST"     base address of the service, ending with "/"
//   "SERVICE_CA_FILE"  PEM file of the certificate authorities to trust; empty: the system's
//   "CHECKSUM_FILLER"  5 characters that pad the checksum input
//   "CHECKSUM_MIX"     4 characters mixed into the checksum
//   "SERVICE_MAX_ANSWER_BYTES"  the longest answer read (4 MiB); a longer one is refused
//   "SERVICE_MAX_PLACES_BYTES"  the same for the download of the places all users share (16 MiB)
// A missing or empty entry takes the default below (the service's sample configuration uses
// the same filler and mixing text); a limit that is not a positive number too, and none exceeds
// 1 GiB.
struct ServiceSettings {
  std::string host;
  std::string caFile;
  std::string checksumFiller;
  std::string checksumMix;
  size_t maxAnswerBytes = 0;
  size_t maxPlacesBytes = 0;
};

inline constexpr const char* kServiceHostKey = "SERVICE_HOST";
inline constexpr const char* kServiceCaFileKey = "SERVICE_CA_FILE";
inline constexpr const char* kChecksumFillerKey = "CHECKSUM_FILLER";
inline constexpr const char* kChecksumMixKey = "CHECKSUM_MIX";
inline constexpr const char* kMaxAnswerBytesKey = "SERVICE_MAX_ANSWER_BYTES";
inline constexpr const char* kMaxPlacesBytesKey = "SERVICE_MAX_PLACES_BYTES";
inline constexpr size_t kDefaultMaxPlacesBytes = size_t{16} << 20;
inline constexpr size_t kLargestAnswerLimit = size_t{1} << 30;

ServiceSettings defaultServiceSettings();
// The settings read from a settings dictionary, completed with the defaults.
ServiceSettings serviceSettingsFrom(const platform::PlistValue& settingDictionary);
// Who the requests speak for (the installation's user id) and the service settings they use.
struct ServiceAccount {
  std::string userID;
  ServiceSettings settings;
};
// The account a settings manager holds (its user id and its dictionary's service keys).
ServiceAccount serviceAccount(const settings::Manager& manager);

// Paths of the two requests, appended to the host.
inline constexpr const char* kUserTargetPath = "system/user_target3.php";
inline constexpr const char* kUserScorePath = "system/user_score.php";

}  // namespace net
