#pragma once
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/Store.h"

namespace server {

// PostgreSQL storage through libpqxx: a small pool of connections, every query parameterised.
// Several service instances may share the database: writes of one user are serialised by a
// transaction-scoped advisory lock, migrations by a global one.
class PostgresStore : public Store {
 public:
  // `schema`, when given, is created if needed and used as the search path (tests).
  explicit PostgresStore(const std::string& connection, const std::string& schema = std::string(), int poolSize = 4);
  ~PostgresStore() override;

  WriteResult putPlace(const PlaceRecord& place, int maxPlacesPerUser) override;
  WriteResult deletePlace(const std::string& userId, const std::string& feedId) override;
  std::vector<PlaceRecord> places() override;
  int64_t revision() override;
  WriteResult addScore(const ScoreRecord& score, int64_t& position) override;
  std::vector<ScoreRecord> ranking(int limit) override;
  int schemaVersion() override;

 private:
  class Lease;
  struct Connection;
  std::unique_ptr<Connection> connect();
  // Brings the schema up to date; a schema newer than this program's is refused (StoreError).
  void migrate();

  std::string connection_;
  std::string schema_;
  std::mutex mutex_;
  std::condition_variable available_;
  std::vector<std::unique_ptr<Connection>> idle_;
  int created_ = 0;
  int poolSize_;
};

}  // namespace server
