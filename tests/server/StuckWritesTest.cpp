// Reads never wait behind writes: while another process holds the SQLite database's write lock
// and adds queue up for it on every write worker, a download is still answered.
#include <gtest/gtest.h>
#include <httplib.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "server/SqliteStore.h"
#include "tests/server/ServiceFixture.h"

namespace {

TEST(StuckWrites, ADownloadIsAnsweredWhileAddsWaitForTheWriteLock) {
  testsupport::TempDir dir;
  std::string path = (dir.path() / "service.db").string();
  server::SqliteStore store(path);
  servertest::RunningService service(store, false, {servertest::kFiller, servertest::kMix, 11, 100},
                                     [](server::ServerConfig& c) {
                                       c.threads = 4;
                                       c.readThreads = 2;
                                     });
  ASSERT_GT(service.port(), 0);

  // Another connection (as another process would) takes the write lock and keeps it.
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &holder), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

  // More adds than write workers: every one of them waits for the lock.
  constexpr int kAdds = 20;
  std::atomic<int> addsAnswered{0};
  std::vector<std::thread> adders;
  for (int i = 0; i < kAdds; ++i)
    adders.emplace_back([&, i] {
      servertest::PlaceFields f;
      f.feedId = "FEED-" + std::to_string(i);
      httplib::Client client("127.0.0.1", service.port());
      client.set_read_timeout(30, 0);
      auto r = client.Post("/system/user_target3.php", servertest::placeBody("ADD", f, "ADDER" + std::to_string(i)),
                           "application/x-www-form-urlencoded");
      EXPECT_TRUE(r && r->status == 200 && r->body == "OK");
      ++addsAnswered;
    });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the adds reach the workers

  auto download = std::async(std::launch::async, [&] {
    httplib::Client client("127.0.0.1", service.port());
    client.set_read_timeout(30, 0);
    auto r = client.Post("/system/user_target3.php", servertest::getPlacesBody("READER"),
                         "application/x-www-form-urlencoded");
    return r ? r->body : std::string("no answer");
  });
  // The lock is held until the download is answered, 4 s at most (the service's writers give
  // up on the lock after 5 s).
  bool answeredWhileLocked = download.wait_for(std::chrono::seconds(4)) == std::future_status::ready;
  int addsBefore = addsAnswered;
  sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(holder);
  EXPECT_TRUE(answeredWhileLocked) << "the download waited for the write lock";
  EXPECT_EQ(addsBefore, 0) << "an add was answered while the lock was held";
  EXPECT_EQ(download.get(), "OK");
  for (auto& t : adders) t.join();
  EXPECT_EQ(addsAnswered, kAdds);
}

}  // namespace
