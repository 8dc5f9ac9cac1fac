#pragma once
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace server {

struct PlaceRecord {
  std::string feedId;
  std::string userId;
  std::string name;
  std::string description;
  double latitude = 0;
  double longitude = 0;
  int altitude = 0;
};

struct ScoreRecord {
  std::string feedId;
  std::string userId;
  std::string location;
  long score = 0;
};

enum class WriteResult { Ok, NotOwner, LimitReached };

// A database failure; its text is for the log only, never for an answer.
struct StoreError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The service's storage. Every write is one transaction; the schema is brought up to date when
// the store opens. Implementations are safe to call from several threads.
class Store {
 public:
  virtual ~Store() = default;

  // Creates or replaces the place `feedId` of its user: a new place counts against
  // `maxPlacesPerUser`; a place of another user is left alone (NotOwner).
  virtual WriteResult putPlace(const PlaceRecord& place, int maxPlacesPerUser) = 0;
  // Removes the user's place; an unknown place is already gone (Ok); another user's: NotOwner.
  virtual WriteResult deletePlace(const std::string& userId, const std::string& feedId) = 0;
  // Every place, oldest first.
  virtual std::vector<PlaceRecord> places() = 0;
  // A number that changes with every change of the places.
  virtual int64_t revision() = 0;

  // Stores a score once per game (`feedId`); a repeated game of the same user keeps the first
  // score. `position` is 1 + the number of better scores.
  virtual WriteResult addScore(const ScoreRecord& score, int64_t& position) = 0;
  // The best scores, best first (ties: earliest first).
  virtual std::vector<ScoreRecord> ranking(int limit) = 0;

  virtual int schemaVersion() = 0;
};

// Opens "sqlite:PATH" or "postgresql://…" / "postgres://…"; throws StoreError.
std::unique_ptr<Store> openStore(const std::string& connection);

}  // namespace server
