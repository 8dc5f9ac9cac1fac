// An instance killed with SIGKILL during concurrent adds loses no acknowledged place: one
// instance on SQLite with its own TLS (restarted on the same file), and two instances on one
// PostgreSQL behind the nginx reverse proxy (the other one goes on serving).
#include <curl/curl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <pqxx/pqxx>
#include <random>
#include <set>

#include "server/PostgresStore.h"
#include "server/SqliteStore.h"
#include "tests/server/ServiceFixture.h"
#include "tests/server/ServiceProcesses.h"

namespace {

using servertest::ChildProcess;
namespace fs = std::filesystem;

size_t collect(char* bytes, size_t size, size_t count, void* out) {
  static_cast<std::string*>(out)->append(bytes, size * count);
  return size * count;
}

struct KillSetUp {
  const char* name;
  bool proxied;  // two plain-HTTP instances on PostgreSQL behind nginx; else one TLS instance on SQLite
};

class InstanceKillTest : public testing::TestWithParam<KillSetUp> {
 protected:
  void TearDown() override {
    if (!schema_.empty()) {
      try {
        pqxx::connection c(servertest::postgresConnection());
        pqxx::nontransaction n(c);
        n.exec("DROP SCHEMA IF EXISTS " + n.quote_name(schema_) + " CASCADE");
      } catch (...) {
      }
    }
  }

  // Starts an instance on `port` (0: any) and waits for it to serve, up to `seconds`: a loaded
  // machine may take long to open the database after a kill. An instance that could not listen,
  // because a client's connection attempt briefly held the port, is started again.
  std::unique_ptr<ChildProcess> startInstance(const std::string& name, int port, int& boundPort, double seconds = 60) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    std::unique_ptr<ChildProcess> process;
    for (int attempt = 0;; ++attempt) {
      std::string log = name + (attempt ? "-" + std::to_string(attempt) : "") + ".log";
      process = std::make_unique<ChildProcess>(
          std::vector<std::string>{PANORAMA_SERVER_BINARY, "--config", (dir_.path() / "server.conf").string(), "--db",
                                   database_, "--listen", "127.0.0.1:" + std::to_string(port)},
          dir_.path() / log);
      double left = std::chrono::duration<double>(end - std::chrono::steady_clock::now()).count();
      std::string bound = process->waitForLine("serving HTTPS? on 127\\.0\\.0\\.1:(\\d+)", std::max(left, 0.0));
      boundPort = bound.empty() ? -1 : std::stoi(bound);
      bool retry = boundPort < 0 && port > 0 && !process->running() &&
                   process->errorText().find("cannot listen") != std::string::npos &&
                   std::chrono::steady_clock::now() + std::chrono::milliseconds(100) < end;
      if (!retry) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_GT(boundPort, 0) << (process->running() ? "still starting after " + std::to_string(seconds) + " s: "
                                                   : "ended: ")
                            << process->errorText();
    return process;
  }

  testsupport::TempDir dir_;
  std::string database_;
  std::string schema_;
};

TEST_P(InstanceKillTest, NoAcknowledgedPlaceIsLost) {
  const KillSetUp& setUp = GetParam();
  const auto& certificates = servertest::TestCertificates::shared();
  ASSERT_TRUE(certificates.ok);
  if (setUp.proxied) {
    if (!servertest::postgresConnection()) GTEST_SKIP() << "needs PANORAMA_TEST_PG (see server/scripts/test-postgres)";
    if (servertest::nginxBinary().empty()) GTEST_SKIP() << "needs nginx (apt-get install nginx-light)";
    std::random_device rd;
    schema_ = "kill_" + std::to_string(rd()) + std::to_string(rd());
    {
      pqxx::connection c(servertest::postgresConnection());
      pqxx::nontransaction n(c);
      n.exec("CREATE SCHEMA " + n.quote_name(schema_));
    }
    std::string connection = servertest::postgresConnection();
    database_ =
        connection + (connection.find('?') == std::string::npos ? "?" : "&") + "options=-csearch_path%3D" + schema_;
  } else {
    database_ = "sqlite:" + (dir_.path() / "places.db").string();
  }
  std::ofstream(dir_.path() / "server.conf")
      << "checksum_filler = " << servertest::kFiller << "\nchecksum_mix = " << servertest::kMix << "\n"
      << "rate_limit_per_second = 0\nlog_requests = false\nmax_connections_per_address = 1000\n"
      << (setUp.proxied
              ? std::string("plain_http = true\n")
              : "tls_cert = " + certificates.certFile.string() + "\ntls_key = " + certificates.keyFile.string() + "\n");

  int portA = -1, portB = -1;
  auto instanceA = startInstance("a", 0, portA);
  std::unique_ptr<ChildProcess> instanceB;
  std::unique_ptr<servertest::ProxyProcess> proxy;
  int target = portA;
  if (setUp.proxied) {
    instanceB = startInstance("b", 0, portB);
    ASSERT_GT(portB, 0);
    fs::create_directories(dir_.path() / "proxy");
    proxy = std::make_unique<servertest::ProxyProcess>(dir_.path() / "proxy", servertest::freeLoopbackPort(),
                                                       std::vector<int>{portA, portB}, certificates.certFile,
                                                       certificates.keyFile);
    ASSERT_TRUE(proxy->ready()) << servertest::readText(dir_.path() / "proxy" / "error.log");
    target = proxy->port();
  }
  ASSERT_GT(portA, 0);

  // Eight clients add places as fast as they are answered, each on a kept-alive connection.
  std::mutex mutex;
  std::vector<std::string> acknowledged;
  std::atomic<bool> stop{false}, killed{false};
  std::atomic<int> acknowledgedAfterKill{0}, failures{0};
  std::string url = "https://127.0.0.1:" + std::to_string(target) + "/system/user_target3.php";
  std::vector<std::thread> clients;
  for (int t = 0; t < 8; ++t) {
    clients.emplace_back([&, t] {
      CURL* easy = curl_easy_init();
      curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
      curl_easy_setopt(easy, CURLOPT_CAINFO, certificates.caFile.c_str());
      curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &collect);
      curl_easy_setopt(easy, CURLOPT_TIMEOUT, 5L);
      curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
      std::string answer;
      curl_easy_setopt(easy, CURLOPT_WRITEDATA, &answer);
      for (int i = 0; !stop; ++i) {
        std::string user = "KILL" + std::to_string(t) + "-" + std::to_string(i / 10);
        servertest::PlaceFields f;
        f.feedId = "F" + std::to_string(t) + "-" + std::to_string(i);
        f.name = "Place " + std::to_string(i % 10);
        std::string body = servertest::placeBody("ADD", f, user);
        answer.clear();
        curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, body.c_str());
        CURLcode result = curl_easy_perform(easy);
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        if (result == CURLE_OK && status == 200 && answer == "OK") {
          std::lock_guard lock(mutex);
          acknowledged.push_back(f.feedId);
          if (killed) ++acknowledgedAfterKill;
        } else {
          ++failures;
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
      }
      curl_easy_cleanup(easy);
    });
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  size_t beforeKill;
  {
    std::lock_guard lock(mutex);
    beforeKill = acknowledged.size();
  }
  instanceA->signal(SIGKILL);
  instanceA->wait();
  killed = true;
  if (!setUp.proxied) instanceA = startInstance("a-restarted", portA, portA);
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  stop = true;
  for (auto& c : clients) c.join();

  EXPECT_GT(beforeKill, 0u);
  EXPECT_GT(acknowledgedAfterKill.load(), 0) << "the service did not go on after the kill";
  std::unique_ptr<server::Store> store;
  if (setUp.proxied)
    store = std::make_unique<server::PostgresStore>(servertest::postgresConnection(), schema_);
  else
    store = std::make_unique<server::SqliteStore>((dir_.path() / "places.db").string());
  std::set<std::string> stored;
  for (const auto& place : store->places()) stored.insert(place.feedId);
  size_t lost = 0;
  for (const auto& feed : acknowledged) lost += stored.count(feed) == 0;
  std::printf("[ %s ] acknowledged %zu (%d after the kill), failed %d, stored %zu, lost %zu\n", setUp.name,
              acknowledged.size(), acknowledgedAfterKill.load(), failures.load(), stored.size(), lost);
  EXPECT_EQ(lost, 0u);
}

INSTANTIATE_TEST_SUITE_P(SetUps, InstanceKillTest,
                         testing::Values(KillSetUp{"OneInstanceOnSqlite", false},
                                         KillSetUp{"TwoInstancesBehindTheProxyOnPostgres", true}),
                         [](const testing::TestParamInfo<KillSetUp>& caseInfo) {
                           return std::string(caseInfo.param.name);
                         });

}  // namespace
