#pragma once
#include <filesystem>
#include <string>

#include "platform/Plist.h"

namespace platform {

// Small per-user flags and counters, kept as a property list in the config folder
// ("defaults.plist"). Changes are held in memory until synchronize() writes them atomically.
class UserDefaults {
 public:
  static UserDefaults& standard();

  explicit UserDefaults(std::filesystem::path file);

  bool boolForKey(const std::string& key) const;
  int64_t integerForKey(const std::string& key) const;
  std::string stringForKey(const std::string& key) const;
  bool contains(const std::string& key) const;

  void setBool(const std::string& key, bool value);
  void setInteger(const std::string& key, int64_t value);
  void setString(const std::string& key, const std::string& value);
  void remove(const std::string& key);

  bool synchronize();
  // Re-reads the file, dropping unsaved changes (tests, and a new process start). A file that
  // exists but is no readable dictionary is kept aside (see CorruptFiles.h) and the values start
  // empty.
  void reload();
  const std::filesystem::path& file() const { return file_; }

 private:
  std::filesystem::path file_;
  PlistValue values_;
};

}  // namespace platform
