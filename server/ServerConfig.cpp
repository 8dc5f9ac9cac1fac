#include "server/ServerConfig.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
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

bool applyConfigText(const std::string& text, ServerConfig& config, std::string& error) {
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    std::string content = trim(line);
    if (content.empty() || content[0] == '#') continue;
    size_t eq = content.find('=');
    auto fail = [&](const std::string& why) {
      error = "line " + std::to_string(number) + ": " + why;
      return false;
    };
    if (eq == std::string::npos) return fail("expected key = value");
    std::string key = trim(content.substr(0, eq));
    std::string value = trim(content.substr(eq + 1));
    auto integer = [&](int& out, long min, long max) {
      auto v = parseInteger(value);
      if (!v || *v < min || *v > max) return false;
      out = static_cast<int>(*v);
      return true;
    };
    auto decimal = [&](double& out) {
      auto v = parseDecimal(value);
      if (!v || *v < 0) return false;
      out = *v;
      return true;
    };
    auto seconds = [&](double& out) {
      auto v = parseDecimal(value);
      if (!v || *v <= 0 || *v > 300) return false;
      out = *v;
      return true;
    };
    bool ok = true;
    if (key == "checksum_filler")
      config.checksumFiller = value;
    else if (key == "checksum_mix")
      config.checksumMix = value;
    else if (key == "tls_cert")
      config.tlsCert = value;
    else if (key == "tls_key")
      config.tlsKey = value;
    else if (key == "database")
      config.database = value;
    else if (key == "listen")
      ok = parseListen(value, config.listenHost, config.listenPort);
    else if (key == "plain_http")
      ok = parseBool(value, config.plainHttp);
    else if (key == "max_places_per_user")
      ok = integer(config.maxPlacesPerUser, 1, 1000);
    else if (key == "ranking_size")
      ok = integer(config.rankingSize, 1, 100000);
    else if (key == "rate_limit_per_second")
      ok = decimal(config.rateLimitPerSecond);
    else if (key == "rate_limit_burst")
      ok = decimal(config.rateLimitBurst);
    else if (key == "max_body_bytes") {
      int v = 0;
      ok = integer(v, 256, 1 << 20);
      config.maxBodyBytes = static_cast<size_t>(v);
    } else if (key == "threads")
      ok = integer(config.threads, 1, 256);
    else if (key == "read_threads")
      ok = integer(config.readThreads, 1, 256);
    else if (key == "io_threads")
      ok = integer(config.ioThreads, 1, 64);
    else if (key == "keep_alive_seconds")
      ok = integer(config.keepAliveSeconds, 0, 60);
    else if (key == "head_timeout_seconds")
      ok = seconds(config.headTimeoutSeconds);
    else if (key == "body_timeout_seconds")
      ok = seconds(config.bodyTimeoutSeconds);
    else if (key == "max_connections")
      ok = integer(config.maxConnections, 1, 1000000);
    else if (key == "max_connections_per_address")
      ok = integer(config.maxConnectionsPerAddress, 1, 1000000);
    else if (key == "log_requests")
      ok = parseBool(value, config.logRequests);
    else
      return fail("unknown key \"" + key + "\"");
    if (!ok) return fail("bad value for \"" + key + "\"");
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
