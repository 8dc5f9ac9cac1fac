#include "platform/UserDefaults.h"

#include "platform/Paths.h"

namespace platform {

UserDefaults& UserDefaults::standard() {
  static UserDefaults defaults(configDirectory() / "defaults.plist");
  return defaults;
}

UserDefaults::UserDefaults(std::filesystem::path file) : file_(std::move(file)) { reload(); }

void UserDefaults::reload() {
  auto read = readPlist(file_);
  values_ = read && read->isDictionary() ? *read : PlistValue(PlistValue::Dictionary{});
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
