#include "server/SqliteStore.h"

#include <sqlite3.h>

namespace server {

namespace {

// Schema steps, applied in order; the number of applied steps is the schema version.
const char* const kMigrations[] = {
    "CREATE TABLE places ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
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
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " feed_id TEXT NOT NULL UNIQUE,"
    " user_id TEXT NOT NULL,"
    " location TEXT NOT NULL,"
    " score BIGINT NOT NULL,"
    " created_at BIGINT NOT NULL);"
    "CREATE INDEX scores_score ON scores(score DESC, id);"
    "CREATE TABLE revision (id INTEGER PRIMARY KEY, value BIGINT NOT NULL);"
    "INSERT INTO revision (id, value) VALUES (1, 0);",
};

}  // namespace

class SqliteStore::Statement {
 public:
  Statement(sqlite3* db, const char* sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK)
      throw StoreError(std::string("prepare: ") + sqlite3_errmsg(db));
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement& bind(int i, const std::string& v) {
    sqlite3_bind_text(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Statement& bind(int i, double v) {
    sqlite3_bind_double(stmt_, i, v);
    return *this;
  }
  Statement& bind(int i, int64_t v) {
    sqlite3_bind_int64(stmt_, i, v);
    return *this;
  }
  // True while a row is available.
  bool step() {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw StoreError(std::string("step: ") + sqlite3_errmsg(db_));
  }
  std::string text(int i) {
    auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
    return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(stmt_, i))) : std::string();
  }
  int64_t integer(int i) { return sqlite3_column_int64(stmt_, i); }
  double real(int i) { return sqlite3_column_double(stmt_, i); }

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

namespace {

// BEGIN IMMEDIATE … COMMIT, rolled back when left by an exception.
class Transaction {
 public:
  explicit Transaction(sqlite3* db) : db_(db) { run("BEGIN IMMEDIATE"); }
  ~Transaction() {
    if (!done_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  void commit() {
    run("COMMIT");
    done_ = true;
  }

 private:
  void run(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
      std::string text = message ? message : "unknown";
      sqlite3_free(message);
      throw StoreError(std::string(sql) + ": " + text);
    }
  }
  sqlite3* db_;
  bool done_ = false;
};

int64_t nowSeconds() { return static_cast<int64_t>(time(nullptr)); }

}  // namespace

sqlite3* SqliteStore::open(const std::string& path) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr) !=
      SQLITE_OK) {
    std::string message = db ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_close(db);
    throw StoreError("cannot open " + path + ": " + message);
  }
  sqlite3_busy_timeout(db, 5000);
  return db;
}

SqliteStore::SqliteStore(const std::string& path) {
  db_ = open(path);
  try {
    exec("PRAGMA journal_mode=WAL");
    exec("PRAGMA synchronous=FULL");
    migrate(path);
    reader_ = path == ":memory:" || path.empty() ? db_ : open(path);
  } catch (...) {
    sqlite3_close(db_);
    db_ = nullptr;
    throw;
  }
}

SqliteStore::~SqliteStore() {
  if (reader_ != db_) sqlite3_close(reader_);
  sqlite3_close(db_);
}

void SqliteStore::exec(const char* sql) {
  char* message = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
    std::string text = message ? message : "unknown";
    sqlite3_free(message);
    throw StoreError(text);
  }
}

int SqliteStore::schemaVersionOn(sqlite3* db) {
  Statement s(db, "SELECT COUNT(*) FROM schema_migrations");
  s.step();
  return static_cast<int>(s.integer(0));
}

void SqliteStore::migrate(const std::string& path) {
  std::lock_guard lock(mutex_);
  exec("CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY, applied_at BIGINT NOT NULL)");
  Transaction t(db_);
  int version = schemaVersionOn(db_);
  int total = static_cast<int>(sizeof kMigrations / sizeof kMigrations[0]);
  // A newer program's schema: its tables may mean what this program does not know.
  if (version > total)
    throw StoreError(path + ": the database's schema is version " + std::to_string(version) +
                     ", newer than this program's " + std::to_string(total) + "; run a newer panorama-server on it");
  for (int v = version; v < total; ++v) {
    exec(kMigrations[v]);
    Statement(db_, "INSERT INTO schema_migrations (version, applied_at) VALUES (?1, ?2)")
        .bind(1, static_cast<int64_t>(v + 1))
        .bind(2, nowSeconds())
        .step();
  }
  t.commit();
}

int SqliteStore::schemaVersion() {
  std::lock_guard lock(readMutex());
  return schemaVersionOn(reader_);
}

void SqliteStore::bumpRevision() { Statement(db_, "UPDATE revision SET value = value + 1 WHERE id = 1").step(); }

WriteResult SqliteStore::putPlace(const PlaceRecord& p, int maxPlacesPerUser) {
  std::lock_guard lock(mutex_);
  Transaction t(db_);
  Statement owner(db_, "SELECT user_id FROM places WHERE feed_id = ?1");
  owner.bind(1, p.feedId);
  if (owner.step()) {
    if (owner.text(0) != p.userId) return WriteResult::NotOwner;
    Statement(db_,
              "UPDATE places SET name = ?1, description = ?2, latitude = ?3, longitude = ?4, altitude = ?5,"
              " updated_at = ?6 WHERE feed_id = ?7")
        .bind(1, p.name)
        .bind(2, p.description)
        .bind(3, p.latitude)
        .bind(4, p.longitude)
        .bind(5, static_cast<int64_t>(p.altitude))
        .bind(6, nowSeconds())
        .bind(7, p.feedId)
        .step();
  } else {
    Statement count(db_, "SELECT COUNT(*) FROM places WHERE user_id = ?1");
    count.bind(1, p.userId).step();
    if (count.integer(0) >= maxPlacesPerUser) return WriteResult::LimitReached;
    Statement(db_,
              "INSERT INTO places (feed_id, user_id, name, description, latitude, longitude, altitude, updated_at)"
              " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)")
        .bind(1, p.feedId)
        .bind(2, p.userId)
        .bind(3, p.name)
        .bind(4, p.description)
        .bind(5, p.latitude)
        .bind(6, p.longitude)
        .bind(7, static_cast<int64_t>(p.altitude))
        .bind(8, nowSeconds())
        .step();
  }
  bumpRevision();
  t.commit();
  return WriteResult::Ok;
}

WriteResult SqliteStore::deletePlace(const std::string& userId, const std::string& feedId) {
  std::lock_guard lock(mutex_);
  Transaction t(db_);
  Statement owner(db_, "SELECT user_id FROM places WHERE feed_id = ?1");
  owner.bind(1, feedId);
  if (!owner.step()) return WriteResult::Ok;
  if (owner.text(0) != userId) return WriteResult::NotOwner;
  Statement(db_, "DELETE FROM places WHERE feed_id = ?1").bind(1, feedId).step();
  bumpRevision();
  t.commit();
  return WriteResult::Ok;
}

std::vector<PlaceRecord> SqliteStore::places() {
  std::lock_guard lock(readMutex());
  std::vector<PlaceRecord> out;
  Statement s(reader_,
              "SELECT feed_id, user_id, name, description, latitude, longitude, altitude FROM places ORDER BY id");
  while (s.step())
    out.push_back({s.text(0), s.text(1), s.text(2), s.text(3), s.real(4), s.real(5), static_cast<int>(s.integer(6))});
  return out;
}

int64_t SqliteStore::revision() {
  std::lock_guard lock(readMutex());
  // The reader's data version changes with every commit of another connection (the writer or
  // another process) and costs no disk access; a single connection reads the counter instead.
  Statement s(reader_, reader_ == db_ ? "SELECT value FROM revision WHERE id = 1" : "PRAGMA data_version");
  return s.step() ? s.integer(0) : 0;
}

WriteResult SqliteStore::addScore(const ScoreRecord& score, int64_t& position) {
  std::lock_guard lock(mutex_);
  Transaction t(db_);
  int64_t value = score.score;
  Statement existing(db_, "SELECT user_id, score FROM scores WHERE feed_id = ?1");
  existing.bind(1, score.feedId);
  if (existing.step()) {
    if (existing.text(0) != score.userId) return WriteResult::NotOwner;
    value = existing.integer(1);
  } else {
    Statement(db_, "INSERT INTO scores (feed_id, user_id, location, score, created_at) VALUES (?1, ?2, ?3, ?4, ?5)")
        .bind(1, score.feedId)
        .bind(2, score.userId)
        .bind(3, score.location)
        .bind(4, static_cast<int64_t>(score.score))
        .bind(5, nowSeconds())
        .step();
  }
  Statement better(db_, "SELECT COUNT(*) FROM scores WHERE score > ?1");
  better.bind(1, value).step();
  position = better.integer(0) + 1;
  t.commit();
  return WriteResult::Ok;
}

std::vector<ScoreRecord> SqliteStore::ranking(int limit) {
  std::lock_guard lock(readMutex());
  std::vector<ScoreRecord> out;
  Statement s(reader_, "SELECT feed_id, user_id, location, score FROM scores ORDER BY score DESC, id LIMIT ?1");
  s.bind(1, static_cast<int64_t>(limit));
  while (s.step()) out.push_back({s.text(0), s.text(1), s.text(2), static_cast<long>(s.integer(3))});
  return out;
}

}  // namespace server
