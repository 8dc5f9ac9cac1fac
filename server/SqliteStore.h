#pragma once
#include <mutex>
#include <string>

#include "server/Store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace server {

// SQLite storage in WAL mode with full synchronisation: a place is on disk before its
// answer leaves. Writes go through one connection, reads through a second one, so downloads
// do not wait for a write's flush to disk (":memory:" uses a single connection).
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
  static sqlite3* open(const std::string& path);
  void exec(const char* sql);
  // Brings the schema up to date; a schema newer than this program's is refused (StoreError).
  void migrate(const std::string& path);
  int schemaVersionOn(sqlite3* db);
  void bumpRevision();
  std::mutex& readMutex() { return reader_ == db_ ? mutex_ : readMutex_; }
  sqlite3* db_ = nullptr;      // writer
  sqlite3* reader_ = nullptr;  // reader (the writer for an in-memory database)
  std::mutex mutex_;
  std::mutex readMutex_;
};

}  // namespace server
