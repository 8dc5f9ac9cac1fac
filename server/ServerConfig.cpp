#include "server/ServerConfig.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "net/ServiceSettings.h"
#include "server/PlaceRules.h"

namespace server {

namespace {

std::string trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

bool parseBool(const std::string& v, bool& out) {
  if (v == "true" || v == "yes" || v == "on" || v == "1") return out = true, true;
  if (v == "false" || v == "no" || v == "off" || v == "0") return out = false, true;
  return false;
}

}  // namespace

ServerConfig defaultServerConfig() {
  ServerConfig c;
  net::ServiceSettings client = net::defaultServiceSettings();
  c.checksumFiller = client.checksumFiller;
  c.checksumMix = client.checksumMix;
  return c;
}

namespace {

using Setter = std::function<bool(const std::string& value, ServerConfig& config)>;

Setter text(std::string ServerConfig::*field) {
  return [field](const std::string& value, ServerConfig& c) {
    c.*field = value;
    return true;
  };
}

Setter flag(bool ServerConfig::*field) {
  return [field](const std::string& value, ServerConfig& c) { return parseBool(value, c.*field); };
}

Setter integer(int ServerConfig::*field, long min, long max) {
  return [=](const std::string& value, ServerConfig& c) {
    auto v = parseInteger(value);
    if (!v || *v < min || *v > max) return false;
    c.*field = static_cast<int>(*v);
    return true;
  };
}

// A decimal of at least 0, or (seconds) above 0 and at most 300.
Setter decimal(double ServerConfig::*field, bool seconds) {
  return [=](const std::string& value, ServerConfig& c) {
    auto v = parseDecimal(value);
    if (!v || *v < 0 || (seconds && (*v == 0 || *v > 300))) return false;
    c.*field = *v;
    return true;
  };
}

// Every key of the configuration file and how its value is read.
const std::map<std::string, Setter>& configKeys() {
  static const std::map<std::string, Setter> keys = {
      {"checksum_filler", text(&ServerConfig::checksumFiller)},
      {"checksum_mix", text(&ServerConfig::checksumMix)},
      {"tls_cert", text(&ServerConfig::tlsCert)},
      {"tls_key", text(&ServerConfig::tlsKey)},
      {"database", text(&ServerConfig::database)},
      {"listen", [](const std::string& v, ServerConfig& c) { return parseListen(v, c.listenHost, c.listenPort); }},
      {"plain_http", flag(&ServerConfig::plainHttp)},
      {"max_places_per_user", integer(&ServerConfig::maxPlacesPerUser, 1, 1000)},
      {"ranking_size", integer(&ServerConfig::rankingSize, 1, 100000)},
      {"rate_limit_per_second", decimal(&ServerConfig::rateLimitPerSecond, false)},
      {"rate_limit_burst", decimal(&ServerConfig::rateLimitBurst, false)},
      {"max_body_bytes",
       [](const std::string& value, ServerConfig& c) {
         auto v = parseInteger(value);
         if (!v || *v < 256 || *v > (1 << 20)) return false;
         c.maxBodyBytes = static_cast<size_t>(*v);
         return true;
       }},
      {"threads", integer(&ServerConfig::threads, 1, 256)},
      {"read_threads", integer(&ServerConfig::readThreads, 1, 256)},
      {"io_threads", integer(&ServerConfig::ioThreads, 1, 64)},
      {"keep_alive_seconds", integer(&ServerConfig::keepAliveSeconds, 0, 60)},
      {"head_timeout_seconds", decimal(&ServerConfig::headTimeoutSeconds, true)},
      {"body_timeout_seconds", decimal(&ServerConfig::bodyTimeoutSeconds, true)},
      {"max_connections", integer(&ServerConfig::maxConnections, 1, 1000000)},
      {"max_connections_per_address", integer(&ServerConfig::maxConnectionsPerAddress, 1, 1000000)},
      {"log_requests", flag(&ServerConfig::logRequests)},
  };
  return keys;
}

}  // namespace

bool applyConfigText(const std::string& text, ServerConfig& config, std::string& error) {
  std::istringstream in(text);
  std::string line;
  int number = 0;
  auto fail = [&](const std::string& why) {
    error = "line " + std::to_string(number) + ": " + why;
    return false;
  };
  while (std::getline(in, line)) {
    ++number;
    std::string content = trim(line);
    if (content.empty() || content[0] == '#') continue;
    size_t eq = content.find('=');
    if (eq == std::string::npos) return fail("expected key = value");
    std::string key = trim(content.substr(0, eq));
    std::string value = trim(content.substr(eq + 1));
    const auto& keys = configKeys();
    auto setter = keys.find(key);
    if (setter == keys.end()) return fail("unknown key \"" + key + "\"");
    if (!setter->second(value, config)) return fail("bad value for \"" + key + "\"");
  }
  return true;
}

bool loadConfigFile(const std::string& path, ServerConfig& config, std::string& error) {
  // Only a regular file (or a link to one): a folder would read as empty, a pipe could block.
  std::error_code ec;
  auto status = std::filesystem::status(path, ec);
  if (ec) {
    error = "cannot read " + path + ": " + ec.message();
    return false;
  }
  if (status.type() != std::filesystem::file_type::regular) {
    error = path +
            (status.type() == std::filesystem::file_type::directory ? " is a folder" : " is not a regular file") +
            ", not a configuration file";
    return false;
  }
  std::ifstream in(path);
  std::ostringstream text;
  if (in) text << in.rdbuf();
  if (!in || in.bad()) {
    error = "cannot read " + path + ": " + std::strerror(errno);
    return false;
  }
  if (!applyConfigText(text.str(), config, error)) {
    error = path + ": " + error;
    return false;
  }
  return true;
}

bool parseListen(const std::string& text, std::string& host, int& port) {
  size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0) return false;
  std::string h = text.substr(0, colon);
  if (h.front() == '[') {
    if (h.back() != ']' || h.size() < 3) return false;
    h = h.substr(1, h.size() - 2);
  }
  auto p = parseInteger(text.substr(colon + 1));
  if (!p || *p < 0 || *p > 65535) return false;
  host = h;
  port = static_cast<int>(*p);
  return true;
}

std::optional<std::string> checkConfig(const ServerConfig& config) {
  if (config.checksumFiller.size() != 5) return "checksum_filler must be 5 characters";
  if (config.checksumMix.size() != 4) return "checksum_mix must be 4 characters";
  if (!config.plainHttp && (config.tlsCert.empty() || config.tlsKey.empty()))
    return "tls_cert and tls_key are needed (or --plain-http for a local test)";
  return std::nullopt;
}

}  // namespace server
