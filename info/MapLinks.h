#pragma once
// The 360° menu's map and route entries: the web address of a map service showing the point, or a
// route from the observer to it, and the alert when it cannot be opened. UI-free: the network test
// and the opener are passed in.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Plist.h"

namespace info {

// The map service: its address and the two query templates. In a template "%@" stands for the
// address and each "%f" for the next number (written with six decimals); "%%" is a percent sign.
struct MapService {
  std::string address = "https://www.openstreetmap.org/";
  // The point (latitude, longitude). The service's own search query stands for "%@?q=%f,%f".
  std::string mapFormat = "%@search?query=%f,%f";
  // From the observer to the point (latitude, longitude of each). The service's own directions
  // query stands for "%@?saddr=%f,%f&daddr=%f,%f".
  std::string routeFormat = "%@directions?route=%f,%f;%f,%f";
};

// Setting keys of the user's setting dictionary that override the defaults.
inline constexpr const char* kMapServiceAddressKey = "mapServiceAddress";
inline constexpr const char* kMapQueryFormatKey = "mapQueryFormat";
inline constexpr const char* kRouteQueryFormatKey = "routeQueryFormat";
MapService mapServiceFrom(const platform::PlistValue& settingDictionary);

// Fills a template; nothing when it holds another directive or a count of numbers that differs.
std::optional<std::string> expandQuery(const std::string& format, const std::string& address,
                                       const std::vector<double>& numbers);

std::optional<std::string> mapAddress(const MapService& service, double latitude, double longitude);
std::optional<std::string> routeAddress(const MapService& service, double fromLatitude, double fromLongitude,
                                        double toLatitude, double toLongitude);

// What a map or route entry did: opened, or the alert to show.
struct MapLinkOutcome {
  bool opened = false;
  std::string alertTitle, alertMessage;  // localised; empty when opened
};
// Opens `url` when the network is there: without it the alert "information" / "no internet
// connection"; when the opener cannot be started the alert "information" / "no map opener".
MapLinkOutcome openMapLink(const std::optional<std::string>& url, const std::function<bool()>& networkAvailable,
                           const std::function<bool(const std::string& url, std::string& error)>& open,
                           const std::function<std::string(const std::string&)>& tr = {});

}  // namespace info
