#include "net/ServiceSettings.h"

#include <algorithm>

#include "net/Downloader.h"
#include "platform/Plist.h"
#include "settings/Manager.h"

namespace net {

ServiceSettings defaultServiceSettings() {
  ServiceSettings s;
  s.host = "https://localhost:8443/";
  s.caFile = "";
  s.checksumFiller = "k3Pq9";
  s.checksumMix = "Zr7w";
  s.maxAnswerBytes = kDefaultMaxAnswerBytes;
  s.maxPlacesBytes = kDefaultMaxPlacesBytes;
  return s;
}

ServiceSettings serviceSettingsFrom(const platform::PlistValue& settingDictionary) {
  ServiceSettings s = defaultServiceSettings();
  auto take = [&](const char* key, std::string& field) {
    if (!settingDictionary.isDictionary() || !settingDictionary.contains(key)) return;
    std::string value = settingDictionary[key].stringValue();
    if (!value.empty()) field = value;
  };
  take(kServiceHostKey, s.host);
  take(kServiceCaFileKey, s.caFile);
  take(kChecksumFillerKey, s.checksumFiller);
  take(kChecksumMixKey, s.checksumMix);
  auto limit = [&](const char* key, size_t& field) {
    if (!settingDictionary.isDictionary() || !settingDictionary.contains(key)) return;
    const platform::PlistValue& value = settingDictionary[key];
    if (!value.isNumber() || !(value.doubleValue() >= 1)) return;
    field = static_cast<size_t>(std::min(value.doubleValue(), static_cast<double>(kLargestAnswerLimit)));
  };
  limit(kMaxAnswerBytesKey, s.maxAnswerBytes);
  limit(kMaxPlacesBytesKey, s.maxPlacesBytes);
  if (!s.host.empty() && s.host.back() != '/') s.host.push_back('/');
  return s;
}

ServiceAccount serviceAccount(const settings::Manager& manager) {
  return {manager.userID, serviceSettingsFrom(manager.settingDictionary)};
}

}  // namespace net
