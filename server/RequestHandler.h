#pragma once
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "server/Store.h"

namespace server {

struct HandlerSettings {
  std::string checksumFiller;
  std::string checksumMix;
  int maxPlacesPerUser = 11;
  int rankingSize = 100;
};

// An answer: the HTTP status and the body ("OK…" on success, "ER" + a short reason when the
// request is refused). `action` and `outcome` are for the request log (no user texts).
struct Answer {
  int httpStatus = 200;
  std::string body;
  std::string action;
  std::string outcome;
};

// The two requests of the service, independent of HTTP: the form body in, the answer out.
class RequestHandler {
 public:
  RequestHandler(Store& store, HandlerSettings settings);

  // "system/user_target3.php": GET, ADD, EDIT, DELETE of user places.
  Answer userTarget(const std::string& body);
  // "system/user_score.php": ADD and GET of quiz scores.
  Answer userScore(const std::string& body);
  // True when the request asks for a write (ADD, EDIT, DELETE): it may wait for the database's
  // write lock, so the service runs it apart from the reads.
  static bool writes(const std::string& body);

 private:
  Answer placeFile();
  bool checksumValid(const std::map<std::string, std::string>& form) const;

  Store& store_;
  HandlerSettings settings_;
  std::mutex cacheMutex_;
  std::mutex rebuildMutex_;  // one rebuild at a time; the others then find it done
  int64_t cachedRevision_ = -1;
  std::string cachedFile_;
};

}  // namespace server
