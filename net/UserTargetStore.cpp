#include "net/UserTargetStore.h"

#include "net/NotificationNames.h"
#include "net/ServiceAnswer.h"
#include "net/ServiceRequests.h"
#include "platform/Localization.h"
#include "platform/Log.h"
#include "platform/Uuid.h"
#include "terrain/TileGrid.h"

namespace net {

namespace {

const char* const kObservedNames[] = {kNotificationUserAddSuccess,    kNotificationUserAddError,
                                      kNotificationUserEditSuccess,   kNotificationUserEditError,
                                      kNotificationUserDeleteSuccess, kNotificationUserDeleteError};

std::string text(const platform::PlistValue& record, const char* key) { return record[key].stringValue(); }

bool isPending(const std::string& action) { return action == "TO_ADD" || action == "TO_EDIT" || action == "TO_DELETE"; }

}  // namespace

UserTargetStore::UserTargetStore(ServiceRequests& requests, Places places, PositionSource position)
    : places_(std::move(places)), requests_(requests), position_(std::move(position)) {
  takePosition();
  auto& center = platform::NotificationCenter::defaultCenter();
  for (const char* name : kObservedNames)
    center.addObserver(this, name, [this](const platform::Notification& n) { notificationCallback(n); });
}

UserTargetStore::~UserTargetStore() { platform::NotificationCenter::defaultCenter().removeObserver(this); }

platform::PlistValue::Array& UserTargetStore::targetArray() {
  auto& list = places_.list;
  if (!list.isArray()) list = platform::PlistValue(platform::PlistValue::Array{});
  return list.array();
}

int UserTargetStore::count() { return static_cast<int>(targetArray().size()); }

void UserTargetStore::takePosition() {
  if (!position_) return;
  ObserverPosition p = position_();
  my_latitude = p.latitude;
  my_longitude = p.longitude;
  my_altitude = p.altitude;
}

void UserTargetStore::lookForIndex(double latitude, double longitude) {
  auto index = terrain::lookForIndex(static_cast<float>(latitude), static_cast<float>(longitude));
  index_x = index.x;
  index_y = index.y;
}

int UserTargetStore::positionNumber(double latitude, double longitude) {
  auto index = terrain::lookForIndex(static_cast<float>(latitude), static_cast<float>(longitude));
  return index.x + terrain::kColumns * index.y;
}

void UserTargetStore::alert(const std::string& title, const std::string& message, bool runsUploadAlertOK,
                            const std::optional<std::string>& formattedMessage) {
  UserTargetAlert a;
  a.titleKey = title;
  a.messageKey = message;
  a.title = platform::tr(title);
  a.message = formattedMessage ? *formattedMessage : platform::tr(message);
  a.runsUploadAlertOK = runsUploadAlertOK;
  if (onAlert) onAlert(a);
}

void UserTargetStore::activity(bool running) {
  if (onActivity) onActivity(running);
}

bool UserTargetStore::writeTargets() {
  targetArray();
  if (!platform::writePlistAtomically(places_.file, places_.list)) {
    platform::warn("cannot write the user places to %s", places_.file.c_str());
    return false;
  }
  if (onListChanged) onListChanged();
  return true;
}

std::optional<UserTargetAlert> UserTargetStore::addButtonPressed() {
  std::optional<UserTargetAlert> refused;
  auto capture = onAlert;
  onAlert = [&](const UserTargetAlert& a) { refused = a; };
  ObserverPosition p = position_ ? position_() : ObserverPosition{};
  if (count() >= kMaxTargets) {
    alert("cannot add", "detail cannot add %d", false,
          platform::format(platform::tr("detail cannot add %d").c_str(), kMaxTargets - 1));
  } else if (!p.localizationAllowed || !p.localizationFound) {
    alert("no gps localization", "how active localization");
  } else if (!(p.longitude > terrain::kWestEdge && p.longitude < terrain::kEastEdge &&
               p.latitude > terrain::kSouthEdge && p.latitude < terrain::kNorthEdge)) {
    alert("unknown location", "detail unknown location");
  }
  onAlert = capture;
  if (refused) {
    if (onAlert) onAlert(*refused);
    return refused;
  }
  editMode = false;
  return std::nullopt;
}

bool UserTargetStore::selectTarget(int row) {
  if (row < 0 || row >= count()) return false;
  editMode = true;
  targetIndex = row;
  return true;
}

void UserTargetStore::editTargetValidateButtonPressed(const std::string& name, const std::string& description) {
  if (name.empty()) {
    alert("format error", "detail format error");
    return;
  }
  if (editMode)
    editTarget(name, description);
  else
    addTarget(name, description);
}

void UserTargetStore::addTarget(const std::string& name, const std::string& description) {
  takePosition();
  std::string latitude = platform::format("%.6f", my_latitude);
  std::string longitude = platform::format("%.6f", my_longitude);
  for (const auto& record : targetArray()) {
    if (text(record, "name") == name ||
        (text(record, "latitude") == latitude && text(record, "longitude") == longitude)) {
      alert("already uploaded", "detail already uploaded");
      return;
    }
  }
  lookForIndex(my_latitude, my_longitude);
  platform::PlistValue::Dictionary record{
      {kFeedIdKey, platform::newUuidString()},
      {kActionKey, "TO_ADD"},
      {"name", name},
      {"description", description},
      {"latitude", latitude},
      {"longitude", longitude},
      {"altitude", platform::format("%d", my_altitude)},
      {"position", platform::format("%d", index_x + terrain::kColumns * index_y)},
  };
  targetArray().push_back(record);
  targetIndex = count() - 1;
  newTarget = record;
  writeTargets();
  if (requests_.isNetworkConnected)
    sendChange(newTarget);
  else
    alert("upload later", "detail upload later", true);
}

void UserTargetStore::editTarget(const std::string& name, const std::string& description) {
  if (targetIndex < 0 || targetIndex >= count()) return;
  for (int i = 0; i < count(); ++i) {
    if (i != targetIndex && text(targetArray()[static_cast<size_t>(i)], "name") == name) {
      alert("already uploaded", "detail already uploaded");
      return;
    }
  }
  const auto old = targetArray()[static_cast<size_t>(targetIndex)];
  platform::PlistValue::Dictionary record{
      {kFeedIdKey, text(old, kFeedIdKey)},
      {kActionKey, "TO_EDIT"},
      {"name", name},
      {"description", description},
      {"latitude", text(old, "latitude")},
      {"longitude", text(old, "longitude")},
      {"altitude", text(old, "altitude")},
      {"position", text(old, "position")},
  };
  targetArray()[static_cast<size_t>(targetIndex)] = record;
  newTarget = record;
  writeTargets();
  if (requests_.isNetworkConnected)
    sendChange(newTarget);
  else
    alert("upload later", "detail upload later", true);
}

void UserTargetStore::deleteTarget() {
  if (targetIndex < 0 || targetIndex >= count()) return;
  platform::PlistValue record = targetArray()[static_cast<size_t>(targetIndex)];
  record[kActionKey] = "TO_DELETE";
  targetArray()[static_cast<size_t>(targetIndex)] = record;
  newTarget = record;
  writeTargets();
  if (requests_.isNetworkConnected)
    sendChange(newTarget);
  else
    alert("delete later", "detail delete later", true);
}

void UserTargetStore::sendChange(const platform::PlistValue& record) {
  std::string action = text(record, kActionKey);
  auto send = [&](auto member) {
    (requests_.*member)(text(record, kFeedIdKey), text(record, "name"), text(record, "description"),
                        text(record, "latitude"), text(record, "longitude"), text(record, "altitude"),
                        text(record, "position"));
  };
  activity(true);
  requestInFlight = true;
  if (action == "TO_ADD")
    send(&ServiceRequests::addUserTarget);
  else if (action == "TO_EDIT")
    send(&ServiceRequests::editUserTarget);
  else if (action == "TO_DELETE")
    send(&ServiceRequests::deleteUserTarget);
}

void UserTargetStore::checkTargetToUpload() {
  if (!requests_.isNetworkConnected) return;
  auto& list = targetArray();
  for (size_t i = 0; i < list.size(); ++i) {
    if (!isPending(text(list[i], kActionKey))) continue;
    newTarget = list[i];
    targetIndex = static_cast<int>(i);
    sendChange(newTarget);
    return;
  }
}

int UserTargetStore::indexOfFeed(const std::string& feedId) {
  auto& list = targetArray();
  for (size_t i = 0; i < list.size(); ++i)
    if (text(list[i], kFeedIdKey) == feedId) return static_cast<int>(i);
  return -1;
}

void UserTargetStore::notificationCallback(const platform::Notification& notification) {
  const std::string& name = notification.name;
  activity(false);
  requestInFlight = false;
  bool addOrEdit = name == kNotificationUserAddSuccess || name == kNotificationUserEditSuccess;
  bool remove = name == kNotificationUserDeleteSuccess;
  if (!addOrEdit && !remove) {
    alert("connection status", "no server connection");
    return;
  }
  auto data = notification.userInfo.find("data");
  ServiceAnswer answer = readAnswer(data == notification.userInfo.end() ? std::string() : data->second);
  if (answer.empty) return;
  if (!answer.ok()) {
    alert("server error", "server error", false, answer.payload);
    return;
  }
  // The entry is found again by its identifier: the list may have changed while the request ran.
  int index = indexOfFeed(text(newTarget, kFeedIdKey));
  if (addOrEdit) {
    if (index >= 0) {
      newTarget[kActionKey] = "OK";
      targetArray()[static_cast<size_t>(index)] = newTarget;
      targetIndex = index;
      writeTargets();
    }
    alert("upload ok", "detail upload ok", true);
  } else {
    if (index >= 0) {
      targetArray().erase(targetArray().begin() + index);
      writeTargets();
    }
    newTarget = platform::PlistValue();
    alert("delete ok", "detail delete ok", true);
  }
}

void UserTargetStore::uploadAlertOK() {
  editMode = false;
  if (onListChanged) onListChanged();
  requests_.downloadUserTargets();
}

}  // namespace net
