#include "platform/UserDefaults.h"

#include "platform/CorruptFiles.h"
#include "platform/Log.h"
#include "platform/Paths.h"

namespace platform {

UserDefaults& UserDefaults::standard() {
  static UserDefaults defaults(configDirectory() / "defaults.plist");
  return defaults;
}

UserDefaults::UserDefaults(std::filesystem::path file) : file_(std::move(file)) { reload(); }

void UserDefaults::reload() {
  std::string why;
  auto read = readPlist(file_, &why);
  if (read && read->isDictionary()) {
    values_ = std::move(*read);
    return;
  }
  values_ = PlistValue(PlistValue::Dictionary{});
  std::error_code ec;
  if (!std::filesystem::exists(file_, ec)) return;
  // A file there that cannot be read is kept aside, so that the next save does not replace it.
  if (read) why = "not a dictionary";
  const auto aside = keepCorruptFileAside(file_);
  warn("%s cannot be read (%s): %s", file_.filename().c_str(), why.c_str(),
       aside ? ("kept as " + aside->filename().string()).c_str() : "it could not be moved aside");
}

bool UserDefaults::boolForKey(const std::string& key) const { return values_[key].boolValue(); }
int64_t UserDefaults::integerForKey(const std::string& key) const { return values_[key].integerValue(); }
std::string UserDefaults::stringForKey(const std::string& key) const { return values_[key].stringValue(); }
bool UserDefaults::contains(const std::string& key) const { return values_.contains(key); }

void UserDefaults::setBool(const std::string& key, bool value) { values_[key] = value; }
void UserDefaults::setInteger(const std::string& key, int64_t value) { values_[key] = value; }
void UserDefaults::setString(const std::string& key, const std::string& value) { values_[key] = value; }
void UserDefaults::remove(const std::string& key) { values_.erase(key); }

bool UserDefaults::synchronize() { return writePlistAtomically(file_, values_); }

}  // namespace platform
