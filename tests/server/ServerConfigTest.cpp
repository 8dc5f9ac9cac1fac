#include <gtest/gtest.h>

#include "net/ServiceSettings.h"
#include "server/ServerConfig.h"

namespace {

TEST(ServerConfig, SampleConfigurationLoadsWithTheApplicationsChecksumTexts) {
  auto config = server::defaultServerConfig();
  std::string error;
  ASSERT_TRUE(
      server::loadConfigFile(std::string(PANORAMA_TEST_SOURCE_DIR) + "/server/panorama-server.conf", config, error))
      << error;
  auto client = net::defaultServiceSettings();
  EXPECT_EQ(config.checksumFiller, client.checksumFiller);
  EXPECT_EQ(config.checksumMix, client.checksumMix);
  EXPECT_EQ(config.listenHost, "127.0.0.1");
  EXPECT_EQ(config.listenPort, 8443);
  EXPECT_EQ(config.maxPlacesPerUser, 11);
  EXPECT_FALSE(config.tlsCert.empty());
  EXPECT_FALSE(server::checkConfig(config));
}

TEST(ServerConfig, InstanceConfigurationBehindTheProxyLoads) {
  auto config = server::defaultServerConfig();
  std::string error;
  ASSERT_TRUE(
      server::loadConfigFile(std::string(PANORAMA_TEST_SOURCE_DIR) + "/server/deploy/instance.conf", config, error))
      << error;
  EXPECT_EQ(config.database.rfind("postgresql://", 0), 0u);
  EXPECT_EQ(config.rateLimitPerSecond, 0);
  EXPECT_GE(config.maxConnectionsPerAddress, 1000);
  config.plainHttp = true;  // given by the unit's command line
  EXPECT_FALSE(server::checkConfig(config));
}

TEST(ServerConfig, DefaultsUseTheApplicationsChecksumTexts) {
  auto config = server::defaultServerConfig();
  EXPECT_EQ(config.checksumFiller, net::defaultServiceSettings().checksumFiller);
  EXPECT_EQ(config.checksumMix, net::defaultServiceSettings().checksumMix);
}

TEST(ServerConfig, ReportsTheFaultyLine) {
  const std::pair<const char*, const char*> cases[] = {
      {"# comment\nchecksum_filler = abcde\nnonsense\n", "line 3: expected key = value"},
      {"colour = blue", "line 1: unknown key \"colour\""},
      {"max_places_per_user = many", "line 1: bad value for \"max_places_per_user\""},
      {"listen = 127.0.0.1", "line 1: bad value for \"listen\""},
      {"rate_limit_per_second = -1", "line 1: bad value for \"rate_limit_per_second\""},
      {"head_timeout_seconds = 0", "line 1: bad value for \"head_timeout_seconds\""},
      {"body_timeout_seconds = 301", "line 1: bad value for \"body_timeout_seconds\""},
      {"max_connections_per_address = 0", "line 1: bad value for \"max_connections_per_address\""},
      {"max_connections = lots", "line 1: bad value for \"max_connections\""},
      {"io_threads = 0", "line 1: bad value for \"io_threads\""},
      {"read_threads = 0", "line 1: bad value for \"read_threads\""},
  };
  for (const auto& [text, message] : cases) {
    auto config = server::defaultServerConfig();
    std::string error;
    EXPECT_FALSE(server::applyConfigText(text, config, error)) << text;
    EXPECT_EQ(error, message);
  }
}

TEST(ServerConfig, ListenAddresses) {
  std::string host;
  int port = 0;
  ASSERT_TRUE(server::parseListen("127.0.0.1:9000", host, port));
  EXPECT_EQ(host, "127.0.0.1");
  EXPECT_EQ(port, 9000);
  ASSERT_TRUE(server::parseListen("[::1]:443", host, port));
  EXPECT_EQ(host, "::1");
  EXPECT_EQ(port, 443);
  EXPECT_FALSE(server::parseListen(":80", host, port));
  EXPECT_FALSE(server::parseListen("localhost:99999", host, port));
}

TEST(ServerConfig, TlsIsRequiredUnlessPlainHttpIsAsked) {
  auto config = server::defaultServerConfig();
  EXPECT_EQ(server::checkConfig(config).value_or(""),
            "tls_cert and tls_key are needed (or --plain-http for a local test)");
  config.plainHttp = true;
  EXPECT_FALSE(server::checkConfig(config));
  config.checksumMix = "toolong";
  EXPECT_EQ(server::checkConfig(config).value_or(""), "checksum_mix must be 4 characters");
}

}  // namespace
