#include "server/PostgresStore.h"
#include "server/SqliteStore.h"
#include "server/Store.h"

namespace server {

std::unique_ptr<Store> openStore(const std::string& connection) {
  if (connection.rfind("sqlite:", 0) == 0) {
    std::string path = connection.substr(7);
    if (path.empty()) throw StoreError("the sqlite: connection needs a file path");
    return std::make_unique<SqliteStore>(path);
  }
  if (connection.rfind("postgresql://", 0) == 0 || connection.rfind("postgres://", 0) == 0)
    return std::make_unique<PostgresStore>(connection);
  throw StoreError("unknown database; use sqlite:PATH or postgresql://…");
}

}  // namespace server
