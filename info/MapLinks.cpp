#include "info/MapLinks.h"

#include <cstdio>

#include "platform/Localization.h"
#include "platform/Log.h"

namespace info {

MapService mapServiceFrom(const platform::PlistValue& settings) {
  MapService s;
  const auto take = [&](const char* key, std::string& field) {
    if (!settings.isDictionary() || !settings.contains(key)) return;
    const std::string value = settings[key].stringValue();
    if (!value.empty()) field = value;
  };
  take(kMapServiceAddressKey, s.address);
  take(kMapQueryFormatKey, s.mapFormat);
  take(kRouteQueryFormatKey, s.routeFormat);
  return s;
}

std::optional<std::string> expandQuery(const std::string& format, const std::string& address,
                                       const std::vector<double>& numbers) {
  std::string out;
  size_t next = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') {
      out += format[i];
      continue;
    }
    if (i + 1 >= format.size()) return std::nullopt;
    const char directive = format[++i];
    if (directive == '@') {
      out += address;
    } else if (directive == 'f') {
      if (next >= numbers.size()) return std::nullopt;
      char text[64];
      std::snprintf(text, sizeof text, "%f", numbers[next++]);
      out += text;
    } else if (directive == '%') {
      out += '%';
    } else {
      return std::nullopt;
    }
  }
  if (next != numbers.size()) return std::nullopt;
  return out;
}

std::optional<std::string> mapAddress(const MapService& service, double latitude, double longitude) {
  return expandQuery(service.mapFormat, service.address, {latitude, longitude});
}

std::optional<std::string> routeAddress(const MapService& service, double fromLatitude, double fromLongitude,
                                        double toLatitude, double toLongitude) {
  return expandQuery(service.routeFormat, service.address, {fromLatitude, fromLongitude, toLatitude, toLongitude});
}

MapLinkOutcome openMapLink(const std::optional<std::string>& url, const std::function<bool()>& networkAvailable,
                           const std::function<bool(const std::string& url, std::string& error)>& open,
                           const std::function<std::string(const std::string&)>& translate) {
  const auto tr = [&](const char* key) { return translate ? translate(key) : platform::tr(key); };
  MapLinkOutcome outcome;
  if (networkAvailable && !networkAvailable()) {
    outcome.alertTitle = tr("information");
    outcome.alertMessage = tr("no internet connection");
    return outcome;
  }
  std::string error;
  if (!url) {
    error = "the map service's query template is not valid";
  } else if (open && open(*url, error)) {
    outcome.opened = true;
    return outcome;
  }
  platform::warn("map: %s", error.c_str());
  outcome.alertTitle = tr("information");
  outcome.alertMessage = tr("no map opener");
  return outcome;
}

}  // namespace info
