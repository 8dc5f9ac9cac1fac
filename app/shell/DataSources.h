#pragma once
// The sources of the installed resource set, for the about screen: the notices of its
// ATTRIBUTION file (written by the data builder), one entry per source with its heading.
#include <optional>
#include <string>
#include <vector>

namespace app {

struct DataSource {
  std::string heading;  // "Elevation", "Land cover", "Places", …
  std::string notice;   // the source and its licence, as one line
};

// The entries of an ATTRIBUTION text: every "- " item under its heading, its continuation lines
// joined; the title and the licence terms printed after the list are not entries.
std::vector<DataSource> dataSources(const std::string& attribution);

// The ATTRIBUTION file of the resources, when there is one.
std::optional<std::string> readAttribution();

}  // namespace app
