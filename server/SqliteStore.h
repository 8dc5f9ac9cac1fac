#pragma once
#include <mutex>
#include <string>

#include "server/Store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace server {

// SQLite storage in WAL mode with full synchronisation: a place is on disk before its
// answer leaves. One connection, serialised by a mutex.
class SqliteStore : public Store {
 public:
  explicit SqliteStore(const std::string& path);
  ~SqliteStore() override;

  WriteResult putPlace(const PlaceRecord& place, int maxPlacesPerUser) override;
  WriteResult deletePlace(const std::string& userId, const std::string& feedId) override;
  std::vector<PlaceRecord> places() override;
  int64_t revision() override;
  WriteResult addScore(const ScoreRecord& score, int64_t& position) override;
  std::vector<ScoreRecord> ranking(int limit) override;
  int schemaVersion() override;

 private:
  class Statement;
  void exec(const char* sql);
  void migrate();
  int schemaVersionLocked();
  void bumpRevision();
  sqlite3* db_ = nullptr;
  std::mutex mutex_;
};

}  // namespace server
