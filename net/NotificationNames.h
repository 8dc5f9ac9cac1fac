#pragma once

namespace net {

// Outcome of each request to the service, posted on the main thread. A success carries the
// answer bytes under the key "data".
inline constexpr const char* kNotificationUserDownloadSuccess = "kNotificationUserDownloadSuccess";
inline constexpr const char* kNotificationUserDownloadError = "kNotificationUserDownloadError";
inline constexpr const char* kNotificationUserAddSuccess = "kNotificationUserAddSuccess";
inline constexpr const char* kNotificationUserAddError = "kNotificationUserAddError";
inline constexpr const char* kNotificationUserEditSuccess = "kNotificationUserEditSuccess";
inline constexpr const char* kNotificationUserEditError = "kNotificationUserEditError";
inline constexpr const char* kNotificationUserDeleteSuccess = "kNotificationUserDeleteSuccess";
inline constexpr const char* kNotificationUserDeleteError = "kNotificationUserDeleteError";
inline constexpr const char* kNotificationGameScoreAddSuccess = "kNotificationGameScoreAddSuccess";
inline constexpr const char* kNotificationGameScoreAddError = "kNotificationGameScoreAddError";
inline constexpr const char* kNotificationGameScoreDownloadSuccess = "kNotificationGameScoreDownloadSuccess";
inline constexpr const char* kNotificationGameScoreDownloadError = "kNotificationGameScoreDownloadError";

}  // namespace net
