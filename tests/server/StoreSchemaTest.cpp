// A database whose schema a newer program has brought further than this one knows is refused
// when the store opens, with a message naming the database and both versions.
#include <gtest/gtest.h>

#include "tests/server/Backends.h"

namespace {

class StoreSchemaTest : public testing::TestWithParam<std::string> {};

TEST_P(StoreSchemaTest, ANewerSchemaIsRefusedWithBothVersions) {
  SKIP_WITHOUT_BACKEND(GetParam());
  servertest::BackendStore backend(GetParam());
  int own = backend.store().schemaVersion();
  ASSERT_GE(own, 1);
  backend.close();
  // What a newer program's next schema step would have recorded.
  backend.execute("INSERT INTO schema_migrations (version, applied_at) VALUES (" + std::to_string(own + 1) + ", 0)");
  try {
    backend.reopen();
    FAIL() << "the store opened on a newer schema";
  } catch (const server::StoreError& e) {
    std::string message = e.what();
    EXPECT_NE(message.find(GetParam() == "sqlite" ? "service.db: " : "database \""), std::string::npos) << message;
    EXPECT_NE(message.find("version " + std::to_string(own + 1) + ", newer than this program's " + std::to_string(own)),
              std::string::npos)
        << message;
  }
  // The same schema opens as before.
  backend.execute("DELETE FROM schema_migrations WHERE version = " + std::to_string(own + 1));
  EXPECT_EQ(backend.reopen()->schemaVersion(), own);
}

INSTANTIATE_TEST_SUITE_P(Backends, StoreSchemaTest, testing::Values("sqlite", "postgresql"), servertest::backendName);

}  // namespace
