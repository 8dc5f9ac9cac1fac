#include "server/PostgresStore.h"

#include <ctime>
#include <pqxx/pqxx>

namespace server {

namespace {

const char* const kMigrations[] = {
    "CREATE TABLE places ("
    " id BIGSERIAL PRIMARY KEY,"
    " feed_id TEXT NOT NULL UNIQUE,"
    " user_id TEXT NOT NULL,"
    " name TEXT NOT NULL,"
    " description TEXT NOT NULL,"
    " latitude DOUBLE PRECISION NOT NULL,"
    " longitude DOUBLE PRECISION NOT NULL,"
    " altitude INTEGER NOT NULL,"
    " updated_at BIGINT NOT NULL);"
    "CREATE INDEX places_user ON places(user_id);"
    "CREATE TABLE scores ("
    " id BIGSERIAL PRIMARY KEY,"
    " feed_id TEXT NOT NULL UNIQUE,"
    " user_id TEXT NOT NULL,"
    " location TEXT NOT NULL,"
    " score BIGINT NOT NULL,"
    " created_at BIGINT NOT NULL);"
    "CREATE INDEX scores_score ON scores(score DESC, id);"
    "CREATE TABLE revision (id INTEGER PRIMARY KEY, value BIGINT NOT NULL);"
    "INSERT INTO revision (id, value) VALUES (1, 0);",
};

constexpr int64_t kMigrationLock = 0x70616e6f;  // advisory lock key of the schema steps

int64_t nowSeconds() { return static_cast<int64_t>(std::time(nullptr)); }

template <typename F>
auto guarded(F&& f) -> decltype(f()) {
  try {
    return f();
  } catch (const StoreError&) {
    throw;
  } catch (const std::exception& e) {
    throw StoreError(e.what());
  }
}

}  // namespace

struct PostgresStore::Connection {
  explicit Connection(const std::string& options) : c(options) {}
  pqxx::connection c;
};

// A pooled connection, returned to the pool when the lease ends (dropped when it broke).
class PostgresStore::Lease {
 public:
  explicit Lease(PostgresStore& store) : store_(store) {
    std::unique_lock lock(store.mutex_);
    store.available_.wait(lock, [&] { return !store.idle_.empty() || store.created_ < store.poolSize_; });
    if (!store.idle_.empty()) {
      connection_ = std::move(store.idle_.back());
      store.idle_.pop_back();
      return;
    }
    ++store.created_;
    lock.unlock();
    try {
      connection_ = store.connect();
    } catch (...) {
      std::lock_guard relock(store.mutex_);
      --store.created_;
      store.available_.notify_one();
      throw;
    }
  }
  ~Lease() {
    std::lock_guard lock(store_.mutex_);
    if (connection_ && connection_->c.is_open())
      store_.idle_.push_back(std::move(connection_));
    else
      --store_.created_;
    store_.available_.notify_one();
  }
  pqxx::connection& operator*() { return connection_->c; }

 private:
  PostgresStore& store_;
  std::unique_ptr<Connection> connection_;
};

PostgresStore::PostgresStore(const std::string& connection, const std::string& schema, int poolSize)
    : connection_(connection), schema_(schema), poolSize_(std::max(1, poolSize)) {
  guarded([&] {
    migrate();
    return 0;
  });
}

PostgresStore::~PostgresStore() = default;

std::unique_ptr<PostgresStore::Connection> PostgresStore::connect() {
  auto c = std::make_unique<Connection>(connection_);
  if (!schema_.empty()) {
    pqxx::nontransaction n(c->c);
    n.exec("CREATE SCHEMA IF NOT EXISTS " + n.quote_name(schema_));
    n.exec("SET search_path TO " + n.quote_name(schema_));
  }
  return c;
}

void PostgresStore::migrate() {
  Lease lease(*this);
  pqxx::work w(*lease);
  w.exec_params("SELECT pg_advisory_xact_lock($1)", kMigrationLock);
  w.exec("CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY, applied_at BIGINT NOT NULL)");
  int version = w.exec("SELECT COUNT(*) FROM schema_migrations")[0][0].as<int>();
  int total = static_cast<int>(sizeof kMigrations / sizeof kMigrations[0]);
  // A newer program's schema: its tables may mean what this program does not know.
  if (version > total) {
    std::string where = "database \"" + std::string((*lease).dbname()) + "\"";
    if (!schema_.empty()) where += " (schema \"" + schema_ + "\")";
    throw StoreError(where + ": the schema is version " + std::to_string(version) + ", newer than this program's " +
                     std::to_string(total) + "; run a newer panorama-server on it");
  }
  for (int v = version; v < total; ++v) {
    w.exec(kMigrations[v]);
    w.exec_params("INSERT INTO schema_migrations (version, applied_at) VALUES ($1, $2)", v + 1, nowSeconds());
  }
  w.commit();
}

int PostgresStore::schemaVersion() {
  return guarded([&] {
    Lease lease(*this);
    pqxx::read_transaction r(*lease);
    return r.exec("SELECT COUNT(*) FROM schema_migrations")[0][0].as<int>();
  });
}

WriteResult PostgresStore::putPlace(const PlaceRecord& p, int maxPlacesPerUser) {
  return guarded([&] {
    Lease lease(*this);
    pqxx::work w(*lease);
    // One writer per user at a time, so the count below cannot be raced past the limit.
    w.exec_params("SELECT pg_advisory_xact_lock(hashtext($1))", p.userId);
    auto owner = w.exec_params("SELECT user_id FROM places WHERE feed_id = $1", p.feedId);
    if (!owner.empty()) {
      if (owner[0][0].as<std::string>() != p.userId) return WriteResult::NotOwner;
      w.exec_params(
          "UPDATE places SET name = $1, description = $2, latitude = $3, longitude = $4, altitude = $5,"
          " updated_at = $6 WHERE feed_id = $7",
          p.name, p.description, p.latitude, p.longitude, p.altitude, nowSeconds(), p.feedId);
    } else {
      auto count = w.exec_params("SELECT COUNT(*) FROM places WHERE user_id = $1", p.userId)[0][0].as<int64_t>();
      if (count >= maxPlacesPerUser) return WriteResult::LimitReached;
      // A place of the same feed id added meanwhile by another user makes this insert do nothing.
      auto inserted = w.exec_params(
          "INSERT INTO places (feed_id, user_id, name, description, latitude, longitude, altitude, updated_at)"
          " VALUES ($1, $2, $3, $4, $5, $6, $7, $8) ON CONFLICT (feed_id) DO NOTHING RETURNING id",
          p.feedId, p.userId, p.name, p.description, p.latitude, p.longitude, p.altitude, nowSeconds());
      if (inserted.empty()) return WriteResult::NotOwner;
    }
    w.exec("UPDATE revision SET value = value + 1 WHERE id = 1");
    w.commit();
    return WriteResult::Ok;
  });
}

WriteResult PostgresStore::deletePlace(const std::string& userId, const std::string& feedId) {
  return guarded([&] {
    Lease lease(*this);
    pqxx::work w(*lease);
    auto owner = w.exec_params("SELECT user_id FROM places WHERE feed_id = $1 FOR UPDATE", feedId);
    if (owner.empty()) return WriteResult::Ok;
    if (owner[0][0].as<std::string>() != userId) return WriteResult::NotOwner;
    w.exec_params("DELETE FROM places WHERE feed_id = $1", feedId);
    w.exec("UPDATE revision SET value = value + 1 WHERE id = 1");
    w.commit();
    return WriteResult::Ok;
  });
}

std::vector<PlaceRecord> PostgresStore::places() {
  return guarded([&] {
    Lease lease(*this);
    pqxx::read_transaction r(*lease);
    std::vector<PlaceRecord> out;
    for (const auto& row :
         r.exec("SELECT feed_id, user_id, name, description, latitude, longitude, altitude FROM places ORDER BY id"))
      out.push_back({row[0].as<std::string>(), row[1].as<std::string>(), row[2].as<std::string>(),
                     row[3].as<std::string>(), row[4].as<double>(), row[5].as<double>(), row[6].as<int>()});
    return out;
  });
}

int64_t PostgresStore::revision() {
  return guarded([&] {
    Lease lease(*this);
    pqxx::read_transaction r(*lease);
    return r.exec("SELECT value FROM revision WHERE id = 1")[0][0].as<int64_t>();
  });
}

WriteResult PostgresStore::addScore(const ScoreRecord& score, int64_t& position) {
  return guarded([&] {
    Lease lease(*this);
    pqxx::work w(*lease);
    w.exec_params(
        "INSERT INTO scores (feed_id, user_id, location, score, created_at) VALUES ($1, $2, $3, $4, $5)"
        " ON CONFLICT (feed_id) DO NOTHING",
        score.feedId, score.userId, score.location, static_cast<int64_t>(score.score), nowSeconds());
    auto stored = w.exec_params("SELECT user_id, score FROM scores WHERE feed_id = $1", score.feedId);
    if (stored.empty() || stored[0][0].as<std::string>() != score.userId) return WriteResult::NotOwner;
    int64_t value = stored[0][1].as<int64_t>();
    position = w.exec_params("SELECT COUNT(*) FROM scores WHERE score > $1", value)[0][0].as<int64_t>() + 1;
    w.commit();
    return WriteResult::Ok;
  });
}

std::vector<ScoreRecord> PostgresStore::ranking(int limit) {
  return guarded([&] {
    Lease lease(*this);
    pqxx::read_transaction r(*lease);
    std::vector<ScoreRecord> out;
    for (const auto& row :
         r.exec_params("SELECT feed_id, user_id, location, score FROM scores ORDER BY score DESC, id LIMIT $1", limit))
      out.push_back({row[0].as<std::string>(), row[1].as<std::string>(), row[2].as<std::string>(),
                     static_cast<long>(row[3].as<int64_t>())});
    return out;
  });
}

}  // namespace server
