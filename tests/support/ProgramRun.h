#pragma once
// Runs the program as a user would, from a test: a shell command line with its environment, its
// output (standard output and error together) and exit status, and the JSON object lines it
// printed (a script's state lines, a command's summary).
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TileFixture.h"

namespace testsupport {

struct ProgramOutput {
  int status = -1;  // exit status; −1 when the program did not exit normally
  std::string out;
  std::vector<nlohmann::json> jsonLines;  // lines that start with '{', parsed
};

// Runs `command` through the shell with 2>&1 appended.
inline ProgramOutput runShell(const std::string& command) {
  ProgramOutput r;
  if (FILE* pipe = ::popen((command + " 2>&1").c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) r.out.append(buffer, n);
    const int status = ::pclose(pipe);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::istringstream lines(r.out);
  std::string line;
  while (std::getline(lines, line))
    if (!line.empty() && line[0] == '{') {
      auto j = nlohmann::json::parse(line, nullptr, false);
      if (!j.is_discarded()) r.jsonLines.push_back(std::move(j));
    }
  return r;
}

// The environment of a program run on a test's folder `home`: its resources first (then the
// repository's resources and shaders), its own data, cache and settings folders, English texts,
// SDL's offscreen window and OpenAL's null output.
inline std::string programEnvironment(const fs::path& home, const fs::path& resources) {
  const fs::path shaders = fs::path(PANORAMA_TEST_SOURCE_DIR) / "shaders";
  return "SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null LANGUAGE=en PANORAMA_RESOURCES='" + resources.string() + ":" +
         repositoryResources().string() + ":" + shaders.string() + "' XDG_DATA_HOME='" + (home / "data").string() +
         "' XDG_CACHE_HOME='" + (home / "cache").string() + "' XDG_CONFIG_HOME='" + (home / "config").string() + "' ";
}

}  // namespace testsupport
