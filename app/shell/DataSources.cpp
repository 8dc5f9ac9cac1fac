#include "app/shell/DataSources.h"

#include <fstream>
#include <sstream>

#include "platform/Paths.h"

namespace app {

namespace {

std::string trimmed(const std::string& line) {
  const size_t first = line.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return line.substr(first, line.find_last_not_of(' ') - first + 1);
}

}  // namespace

std::vector<DataSource> dataSources(const std::string& attribution) {
  std::vector<DataSource> out;
  std::istringstream in(attribution);
  std::string line, heading;
  bool inItem = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("- ", 0) == 0 && !heading.empty()) {
      out.push_back({heading, trimmed(line.substr(2))});
      inItem = true;
    } else if (inItem && line.rfind("  ", 0) == 0 && !trimmed(line).empty()) {
      out.back().notice += " " + trimmed(line);
    } else {
      inItem = false;
      // A heading: a line of its own followed by items; the title's underline and paragraphs
      // are not followed by "- " items, so the heading only counts once an item comes.
      const std::string text = trimmed(line);
      if (!text.empty() && text.find_first_not_of('=') != std::string::npos) heading = text;
    }
  }
  return out;
}

std::optional<std::string> readAttribution() {
  const auto path = platform::Resources::find("ATTRIBUTION");
  if (!path) return std::nullopt;
  std::ifstream in(*path, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace app
