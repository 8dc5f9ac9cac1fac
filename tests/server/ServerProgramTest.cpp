// The panorama-server program: command line, configuration errors, one-command start on SQLite.
#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <regex>

#include "net/ServiceSettings.h"
#include "server/SqliteStore.h"
#include "tests/server/ServiceFixture.h"

namespace {

struct Run {
  int status = -1;
  std::string output;
};

// Runs the program, ended after `seconds` when given (status 124 then).
Run runProgram(const std::string& arguments, int seconds = 0) {
  Run run;
  std::string limit = seconds > 0 ? "timeout " + std::to_string(seconds) + " " : "";
  std::string command = limit + std::string(PANORAMA_SERVER_BINARY) + " " + arguments + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[512];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) run.output.append(buffer, n);
  int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

TEST(ServerProgram, HelpAndConfigurationErrors) {
  testsupport::TempDir dir;
  auto help = runProgram("--help");
  EXPECT_EQ(help.status, 0);
  for (const char* option : {"--config", "--db", "--listen", "--plain-http"})
    EXPECT_NE(help.output.find(option), std::string::npos) << option;

  auto noTls = runProgram("--db sqlite:" + (dir.path() / "a.db").string() + " --listen 127.0.0.1:0");
  EXPECT_EQ(noTls.status, 2);
  EXPECT_NE(noTls.output.find("tls_cert and tls_key are needed"), std::string::npos) << noTls.output;

  std::ofstream(dir.path() / "bad.conf") << "checksum_filler = abcde\nlisten 1\n";
  auto badConfig = runProgram("--config " + (dir.path() / "bad.conf").string());
  EXPECT_EQ(badConfig.status, 2);
  EXPECT_NE(badConfig.output.find("bad.conf: line 2: expected key = value"), std::string::npos) << badConfig.output;

  auto badDb = runProgram("--plain-http --db mysql://x --listen 127.0.0.1:0");
  EXPECT_EQ(badDb.status, 1);
  EXPECT_NE(badDb.output.find("unknown database"), std::string::npos) << badDb.output;
}

// Each of these would otherwise start a service: `timeout` ends one that does (status 124).
TEST(ServerProgram, AConfigurationThatIsNoRegularFileIsRefused) {
  testsupport::TempDir dir;
  std::string rest = " --plain-http --db sqlite:" + (dir.path() / "a.db").string() + " --listen 127.0.0.1:0";
  const std::pair<std::string, std::string> cases[] = {
      {dir.path().string(), dir.path().string() + " is a folder, not a configuration file"},
      {"/dev/null", "/dev/null is not a regular file, not a configuration file"},
      {(dir.path() / "missing.conf").string(), "cannot read " + (dir.path() / "missing.conf").string() + ": "},
  };
  for (const auto& [path, message] : cases) {
    auto run = runProgram("--config " + path + rest, 20);
    EXPECT_EQ(run.status, 2) << path;
    EXPECT_NE(run.output.find(message), std::string::npos) << run.output;
  }
}

TEST(ServerProgram, ADatabaseOfANewerSchemaIsRefused) {
  testsupport::TempDir dir;
  auto db = dir.path() / "places.db";
  int own = server::SqliteStore(db.string()).schemaVersion();
  std::string step = "INSERT INTO schema_migrations (version, applied_at) VALUES (" + std::to_string(own + 1) + ", 0)";
  ASSERT_EQ(std::system(("sqlite3 '" + db.string() + "' '" + step + "'").c_str()), 0);
  auto run = runProgram("--plain-http --db sqlite:" + db.string() + " --listen 127.0.0.1:0", 20);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find(db.string() + ": the database's schema is version " + std::to_string(own + 1) +
                            ", newer than this program's " + std::to_string(own)),
            std::string::npos)
      << run.output;
  EXPECT_EQ(run.output.find("serving"), std::string::npos) << run.output;
}

TEST(ServerProgram, StartsWithOneCommandOnSqliteAndStopsOnSigterm) {
  ASSERT_TRUE(servertest::TestCertificates::shared().ok);
  const auto& certificates = servertest::TestCertificates::shared();
  testsupport::TempDir dir;
  auto config = dir.path() / "server.conf";
  std::ofstream(config) << "tls_cert = " << certificates.certFile.string() << "\n"
                        << "tls_key = " << certificates.keyFile.string() << "\n";
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    dup2(out[1], 2);
    close(out[0]);
    std::string db = "sqlite:" + (dir.path() / "places.db").string();
    execl(PANORAMA_SERVER_BINARY, PANORAMA_SERVER_BINARY, "--config", config.c_str(), "--db", db.c_str(), "--listen",
          "127.0.0.1:0", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  std::string first;
  char c;
  while (read(out[0], &c, 1) == 1 && c != '\n') first.push_back(c);
  std::smatch match;
  ASSERT_TRUE(std::regex_search(first, match, std::regex("serving HTTPS on 127\\.0\\.0\\.1:(\\d+)"))) << first;
  int port = std::stoi(match[1]);

  httplib::SSLClient client("127.0.0.1", port);
  client.set_ca_cert_path(certificates.caFile.c_str());
  client.enable_server_certificate_verification(true);
  // The application's default checksum texts are the program's defaults.
  auto defaults = net::defaultServiceSettings();
  std::string body = "action=GET&feed_id=&user=USER1&checksum=" +
                     net::buildChecksum("", "USER1", defaults.checksumFiller, defaults.checksumMix);
  auto answer = client.Post("/system/user_target3.php", body, "application/x-www-form-urlencoded");
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->body, "OK");

  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  close(out[0]);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
