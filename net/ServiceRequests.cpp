#include "net/ServiceRequests.h"

#include "net/Checksum.h"
#include "net/Downloader.h"
#include "net/FormEncoding.h"
#include "net/NotificationNames.h"
#include "net/Reachability.h"
#include "net/ServiceSettings.h"
#include "platform/Localization.h"

namespace net {

ServiceRequests& ServiceRequests::shared() {
  static ServiceRequests requests;
  return requests;
}

ServiceRequests::ServiceRequests() = default;

void ServiceRequests::setTransport(Transport transport) { transport_ = std::move(transport); }
void ServiceRequests::setReachabilityProbe(Probe probe) { probe_ = std::move(probe); }

bool ServiceRequests::checkNetworkConnection() {
  std::optional<bool> reachable = probe_ ? probe_() : probeReachability();
  if (reachable) isNetworkConnected = *reachable;
  return reachable.value_or(false);
}

ServiceAccount ServiceRequests::account() const {
  return account_ ? account_() : ServiceAccount{std::string(), defaultServiceSettings()};
}

std::string ServiceRequests::userID() const { return account().userID; }

std::string ServiceRequests::buildChecksum(const std::string& input) const {
  const ServiceAccount a = account();
  return net::buildChecksum(input, a.userID, a.settings.checksumFiller, a.settings.checksumMix);
}

std::string ServiceRequests::MD5Hash(const std::string& text) { return net::MD5Hash(text); }

void ServiceRequests::send(const char* path, const std::string& body, const char* success, const char* failure,
                           bool placesDownload) {
  const ServiceSettings s = account().settings;
  std::string address = s.host + path;
  ServiceRequest request{platform::tr(address), body, success, failure,
                         placesDownload ? s.maxPlacesBytes : s.maxAnswerBytes};
  if (transport_) {
    transport_(request);
    return;
  }
  auto downloader = Downloader::initWithFailureNotification(request.failureNotification, request.successNotification);
  downloader->caFile = s.caFile;
  downloader->setMaximumAnswerBytes(request.maxAnswerBytes);
  downloader->startDownload(request.url, request.body);
}

void ServiceRequests::downloadUserTargets() {
  if (!isNetworkConnected) return;
  std::string body = formBody({{"action", "GET"},
                               {"feed_id", ""},
                               {"name", ""},
                               {"description", ""},
                               {"lat", ""},
                               {"lon", ""},
                               {"alt", ""},
                               {"pos", ""},
                               {"user", userID()},
                               {"checksum", buildChecksum("")}});
  send(kUserTargetPath, body, kNotificationUserDownloadSuccess, kNotificationUserDownloadError, true);
}

void ServiceRequests::placeRequest(const char* action, const std::string& feedId, const std::string& name,
                                   const std::string& description, const std::string& latitude,
                                   const std::string& longitude, const std::string& altitude,
                                   const std::string& position, const char* success, const char* failure) {
  if (!isNetworkConnected) return;
  std::string body = formBody({{"action", action},
                               {"feed_id", feedId},
                               {"name", name},
                               {"description", description},
                               {"lat", latitude},
                               {"lon", longitude},
                               {"alt", altitude},
                               {"pos", position},
                               {"user", userID()},
                               {"checksum", buildChecksum(feedId)}});
  send(kUserTargetPath, body, success, failure);
}

void ServiceRequests::addUserTarget(const std::string& feedId, const std::string& name, const std::string& description,
                                    const std::string& latitude, const std::string& longitude,
                                    const std::string& altitude, const std::string& position) {
  placeRequest("ADD", feedId, name, description, latitude, longitude, altitude, position, kNotificationUserAddSuccess,
               kNotificationUserAddError);
}

void ServiceRequests::editUserTarget(const std::string& feedId, const std::string& name, const std::string& description,
                                     const std::string& latitude, const std::string& longitude,
                                     const std::string& altitude, const std::string& position) {
  placeRequest("EDIT", feedId, name, description, latitude, longitude, altitude, position, kNotificationUserEditSuccess,
               kNotificationUserEditError);
}

void ServiceRequests::deleteUserTarget(const std::string& feedId, const std::string& name,
                                       const std::string& description, const std::string& latitude,
                                       const std::string& longitude, const std::string& altitude,
                                       const std::string& position) {
  placeRequest("DELETE", feedId, name, description, latitude, longitude, altitude, position,
               kNotificationUserDeleteSuccess, kNotificationUserDeleteError);
}

void ServiceRequests::addGameScore(const std::string& feedId, const std::string& location, const std::string& score) {
  if (!isNetworkConnected) return;
  std::string body = formBody({{"action", "ADD"},
                               {"feed_id", feedId},
                               {"location", location},
                               {"score", score},
                               {"user", userID()},
                               {"checksum", buildChecksum(feedId)}});
  send(kUserScorePath, body, kNotificationGameScoreAddSuccess, kNotificationGameScoreAddError);
}

void ServiceRequests::downloadGameScore() {
  if (!isNetworkConnected) return;
  std::string body = formBody({{"action", "GET"},
                               {"feed_id", ""},
                               {"location", ""},
                               {"score", ""},
                               {"user", userID()},
                               {"checksum", buildChecksum("")}});
  send(kUserScorePath, body, kNotificationGameScoreDownloadSuccess, kNotificationGameScoreDownloadError);
}

}  // namespace net
