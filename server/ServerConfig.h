#pragma once
#include <optional>
#include <string>

namespace server {

// The service's configuration: a file of "key = value" lines ("#" starts a comment), then the
// command line on top.
struct ServerConfig {
  std::string checksumFiller;  // default: the client's default
  std::string checksumMix;     // default: the client's default
  std::string tlsCert;
  std::string tlsKey;
  std::string database = "sqlite:panorama-server.db";
  std::string listenHost = "127.0.0.1";
  int listenPort = 8443;
  bool plainHttp = false;
  int maxPlacesPerUser = 11;
  int rankingSize = 100;
  double rateLimitPerSecond = 20;  // per client address; 0: no limit
  double rateLimitBurst = 60;
  size_t maxBodyBytes = 4096;
  int threads = 16;               // workers running the writes (database work)
  int readThreads = 4;            // workers running every other request
  int ioThreads = 2;              // threads serving the connections
  int keepAliveSeconds = 2;       // idle time allowed between requests of one connection
  double headTimeoutSeconds = 5;  // TLS handshake and request head, from the connection's start
  double bodyTimeoutSeconds = 5;  // request body, from the end of the head
  int maxConnections = 2000;      // open connections in total
  int maxConnectionsPerAddress = 64;
  bool logRequests = true;
};

ServerConfig defaultServerConfig();
// Applies the lines of a configuration text; false with a message naming the line on an error.
bool applyConfigText(const std::string& text, ServerConfig& config, std::string& error);
bool loadConfigFile(const std::string& path, ServerConfig& config, std::string& error);
// "HOST:PORT", "[V6]:PORT".
bool parseListen(const std::string& text, std::string& host, int& port);
// What makes the configuration unusable, or nothing.
std::optional<std::string> checkConfig(const ServerConfig& config);

}  // namespace server
