#pragma once
// panorama-server programs and an nginx reverse proxy as child processes, for the tests that
// kill an instance or run several of them on one database.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace servertest {

namespace fs = std::filesystem;

// A child process whose standard error goes to a file; killed with SIGKILL when dropped.
class ChildProcess {
 public:
  ChildProcess(const std::vector<std::string>& arguments, const fs::path& errorFile) : errorFile_(errorFile) {
    pid_ = fork();
    if (pid_ == 0) {
      FILE* err = std::fopen(errorFile.c_str(), "w");
      if (err) dup2(fileno(err), 2);
      std::vector<char*> argv;
      for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
  }
  ~ChildProcess() {
    if (running()) {
      ::kill(pid_, SIGKILL);
      wait();
    }
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool running() const { return pid_ > 0 && !waited_; }
  void signal(int number) {
    if (running()) ::kill(pid_, number);
  }
  int wait() {
    if (!running()) return status_;
    waitpid(pid_, &status_, 0);
    waited_ = true;
    return status_;
  }
  // The first match group of the first line of standard error matching `pattern`, waiting up
  // to `seconds` (a loaded machine may take long to start one); empty when none came.
  std::string waitForLine(const std::string& pattern, double seconds = 60) {
    std::regex expression(pattern);
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      std::ifstream in(errorFile_);
      std::string line;
      std::smatch match;
      while (std::getline(in, line))
        if (std::regex_search(line, match, expression)) return match.size() > 1 ? match[1].str() : match[0].str();
      if (waitpid(pid_, &status_, WNOHANG) == pid_) {
        waited_ = true;
        return {};
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return {};
  }
  std::string errorText() const {
    std::ifstream in(errorFile_);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

 private:
  fs::path errorFile_;
  pid_t pid_ = -1;
  int status_ = 0;
  bool waited_ = false;
};

// A port on 127.0.0.1 free at the moment of the call.
inline int freeLoopbackPort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof a;
  int port = -1;
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size) == 0)
    port = ntohs(a.sin_port);
  close(fd);
  return port;
}

inline bool acceptsConnections(int port, double seconds) {
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(fd);
    if (ok) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// The nginx program, or empty.
inline std::string nginxBinary() {
  for (const char* candidate : {"/usr/sbin/nginx", "/usr/local/sbin/nginx", "/usr/bin/nginx"})
    if (access(candidate, X_OK) == 0) return candidate;
  return {};
}

inline std::string readText(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void replaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

// nginx with the shipped configuration (server/deploy/nginx-panorama.conf) on 127.0.0.1:`port`
// in front of the given instance ports, with the test certificate. The per-address request
// rate is raised: every test client comes from one address.
class ProxyProcess {
 public:
  ProxyProcess(const fs::path& folder, int port, const std::vector<int>& instances, const fs::path& certFile,
               const fs::path& keyFile)
      : port_(port) {
    fs::path source = fs::path(PANORAMA_TEST_SOURCE_DIR) / "server" / "deploy";
    std::string site = readText(source / "nginx-panorama.conf");
    std::string upstreams;
    for (int instance : instances)
      upstreams += "    server 127.0.0.1:" + std::to_string(instance) + " max_fails=1 fail_timeout=5s;\n";
    site = std::regex_replace(site, std::regex("    server 127\\.0\\.0\\.1:808[0-9][^\n]*\n"), "");
    replaceAll(site, "upstream panorama_instances {\n", "upstream panorama_instances {\n" + upstreams);
    replaceAll(site, "    listen 443 ssl;\n", "    listen 127.0.0.1:" + std::to_string(port) + " ssl;\n");
    replaceAll(site, "    listen [::]:443 ssl;\n", "");
    replaceAll(site, "/etc/panorama-server/cert.pem", certFile.string());
    replaceAll(site, "/etc/panorama-server/key.pem", keyFile.string());
    replaceAll(site, "/etc/nginx/panorama-proxy.inc", (folder / "panorama-proxy.inc").string());
    replaceAll(site, "access_log /var/log/nginx/panorama-access.log;", "access_log off;");
    replaceAll(site, "rate=20r/s", "rate=100000r/s");
    std::ofstream(folder / "panorama.conf") << site;
    fs::copy_file(source / "panorama-proxy.inc", folder / "panorama-proxy.inc", fs::copy_options::overwrite_existing);
    fs::create_directories(folder / "temp");
    std::string d = folder.string();
    std::ofstream(folder / "nginx.conf") << (geteuid() == 0 ? "user root;\n" : "") << "daemon off;\n"
                                         << "worker_processes 1;\n"
                                         << "pid " << d << "/nginx.pid;\n"
                                         << "error_log " << d << "/error.log warn;\n"
                                         << "events { worker_connections 1024; }\n"
                                         << "http {\n"
                                         << "  client_body_temp_path " << d << "/temp/body;\n"
                                         << "  proxy_temp_path " << d << "/temp/proxy;\n"
                                         << "  fastcgi_temp_path " << d << "/temp/fastcgi;\n"
                                         << "  uwsgi_temp_path " << d << "/temp/uwsgi;\n"
                                         << "  scgi_temp_path " << d << "/temp/scgi;\n"
                                         << "  include " << d << "/panorama.conf;\n"
                                         << "}\n";
    process_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{nginxBinary(), "-p", d, "-c", d + "/nginx.conf", "-e", d + "/error.log"},
        folder / "stderr.log");
    ready_ = acceptsConnections(port, 60);
  }
  ~ProxyProcess() {
    process_->signal(SIGTERM);
    process_->wait();
  }
  bool ready() const { return ready_; }
  int port() const { return port_; }

 private:
  int port_;
  std::unique_ptr<ChildProcess> process_;
  bool ready_ = false;
};

}  // namespace servertest
