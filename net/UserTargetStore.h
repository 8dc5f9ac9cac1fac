#pragma once
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/Notifications.h"
#include "platform/Plist.h"

namespace net {

class ServiceRequests;

// Where the observer is and whether the location service may be used.
struct ObserverPosition {
  double latitude = 0;
  double longitude = 0;
  int altitude = 0;
  bool localizationAllowed = false;
  bool localizationFound = false;
};

// An alert for the user places screen: localization keys and the localized texts. When
// runsUploadAlertOK is set, its button must call UserTargetStore::uploadAlertOK().
struct UserTargetAlert {
  std::string titleKey;
  std::string messageKey;
  std::string title;
  std::string message;
  bool runsUploadAlertOK = false;
};

// The user's own places and their sharing: the list (the settings manager's targetArray) is kept
// in its file, "userTarget.plist" (rewritten atomically after every change). Each entry is a dictionary of
// texts with a sync state "action" ("TO_ADD", "TO_EDIT", "TO_DELETE" or "OK"); a change made
// offline stays pending until checkTargetToUpload() sends it. One change is sent at a time.
// The screen shows the list and the edit panel and reacts to the callbacks.
class UserTargetStore {
 public:
  using PositionSource = std::function<ObserverPosition()>;
  static constexpr int kMaxTargets = 11;

  // The list of places and the file it is kept in.
  struct Places {
    platform::PlistValue& list;
    std::filesystem::path file;
  };
  // Takes the observer's position and registers for the six add/edit/delete notifications.
  UserTargetStore(ServiceRequests& requests, Places places, PositionSource position);
  ~UserTargetStore();
  UserTargetStore(const UserTargetStore&) = delete;
  UserTargetStore& operator=(const UserTargetStore&) = delete;

  std::function<void(const UserTargetAlert&)> onAlert;
  std::function<void(bool running)> onActivity;  // the activity indicator
  std::function<void()> onListChanged;           // reload the list

  platform::PlistValue::Array& targetArray();
  int count();

  // Whether a new place may be created; an alert when not (limit, no location, outside the
  // covered area). On success editMode is off.
  std::optional<UserTargetAlert> addButtonPressed();
  // Opens an existing place for editing (editMode on, targetIndex = row).
  bool selectTarget(int row);
  // Validate of the edit panel: refuses an empty name ("format error"), then edits or creates.
  void editTargetValidateButtonPressed(const std::string& name, const std::string& description);
  // Remove of the edit panel.
  void editTargetRemoveButtonPressed() { deleteTarget(); }

  void addTarget(const std::string& name, const std::string& description);
  void editTarget(const std::string& name, const std::string& description);
  void deleteTarget();
  // Sends the first pending change when the network is connected.
  void checkTargetToUpload();
  void notificationCallback(const platform::Notification& notification);
  // After an upload alert: refresh the shared places.
  void uploadAlertOK();

  // Tile column and row of a position (count of column/row starts not beyond it) and the
  // "position" number stored with a place (index_x + 44 · index_y).
  void lookForIndex(double latitude, double longitude);
  static int positionNumber(double latitude, double longitude);

  bool editMode = false;
  double my_latitude = 0, my_longitude = 0;
  int my_altitude = 0;
  int index_x = 0, index_y = 0;
  int targetIndex = -1;
  platform::PlistValue newTarget;  // the record whose change is in flight
  bool requestInFlight = false;

 private:
  Places places_;
  void takePosition();
  bool writeTargets();
  void sendChange(const platform::PlistValue& record);
  void alert(const std::string& title, const std::string& message, bool runsUploadAlertOK = false,
             const std::optional<std::string>& formattedMessage = std::nullopt);
  void activity(bool running);
  int indexOfFeed(const std::string& feedId);

  ServiceRequests& requests_;
  PositionSource position_;
};

// Keys of a place record.
inline constexpr const char* kFeedIdKey = "feed_id";
inline constexpr const char* kActionKey = "action";

}  // namespace net
