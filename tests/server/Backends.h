#pragma once
// The storage back-ends the service tests run on: SQLite in a temporary folder always, and
// PostgreSQL when PANORAMA_TEST_PG holds a connection string (server/scripts/test-postgres
// starts a throw-away cluster and prints it); each PostgreSQL test gets its own schema.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <memory>
#include <pqxx/pqxx>
#include <random>
#include <string>

#include "server/PostgresStore.h"
#include "server/SqliteStore.h"
#include "tests/support/TileFixture.h"

namespace servertest {

inline const char* postgresConnection() {
  const char* c = std::getenv("PANORAMA_TEST_PG");
  return (c && *c) ? c : nullptr;
}

// A store on one back-end, removed with the object.
class BackendStore {
 public:
  explicit BackendStore(const std::string& backend) : backend_(backend) {
    if (backend == "sqlite") {
      store_ = std::make_unique<server::SqliteStore>((dir_.path() / "service.db").string());
    } else {
      std::random_device rd;
      schema_ = "test_" + std::to_string(rd()) + std::to_string(rd());
      store_ = std::make_unique<server::PostgresStore>(postgresConnection(), schema_);
    }
  }
  ~BackendStore() {
    store_.reset();
    if (!schema_.empty()) {
      try {
        pqxx::connection c(postgresConnection());
        pqxx::nontransaction n(c);
        n.exec("DROP SCHEMA IF EXISTS " + n.quote_name(schema_) + " CASCADE");
      } catch (...) {
      }
    }
  }
  server::Store& store() { return *store_; }
  // A second store on the same database (restart of the service).
  std::unique_ptr<server::Store> reopen() {
    if (backend_ == "sqlite") return std::make_unique<server::SqliteStore>((dir_.path() / "service.db").string());
    return std::make_unique<server::PostgresStore>(postgresConnection(), schema_);
  }
  void close() { store_.reset(); }
  // Runs SQL on the store's database, apart from the store (what another program would do).
  void execute(const std::string& sql) {
    if (backend_ == "sqlite") {
      sqlite3* db = nullptr;
      ASSERT_EQ(sqlite3_open((dir_.path() / "service.db").c_str(), &db), SQLITE_OK);
      EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
      sqlite3_close(db);
      return;
    }
    pqxx::connection c(postgresConnection());
    pqxx::work w(c);
    w.exec("SET search_path TO " + w.quote_name(schema_));
    w.exec(sql);
    w.commit();
  }

 private:
  std::string backend_;
  testsupport::TempDir dir_;
  std::string schema_;
  std::unique_ptr<server::Store> store_;
};

// Skips a PostgreSQL test when no database is configured.
#define SKIP_WITHOUT_BACKEND(backend)                                                              \
  do {                                                                                             \
    if ((backend) == "postgresql" && !servertest::postgresConnection())                            \
      GTEST_SKIP() << "PostgreSQL tests need PANORAMA_TEST_PG (see server/scripts/test-postgres)"; \
  } while (0)

inline std::string backendName(const testing::TestParamInfo<std::string>& info) { return info.param; }

}  // namespace servertest
