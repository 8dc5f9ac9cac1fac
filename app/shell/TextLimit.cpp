#include "app/shell/TextLimit.h"

namespace app {

bool acceptsTextChange(const std::string& before, const std::string& after, float limit,
                       const std::function<float(const std::string&)>& measure) {
  if (after.size() < before.size()) return true;
  return measure(after) <= limit;
}

}  // namespace app
