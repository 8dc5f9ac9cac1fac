#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace platform {

// A property-list value: boolean, integer, real, text, date, data, array or dictionary.
class PlistValue {
 public:
  using Array = std::vector<PlistValue>;
  using Dictionary = std::map<std::string, PlistValue>;
  struct Date {
    double secondsSince1970 = 0;
    bool operator==(const Date&) const = default;
  };
  struct Data {
    std::string bytes;
    bool operator==(const Data&) const = default;
  };

  PlistValue() = default;
  PlistValue(bool b) : value_(b) {}
  PlistValue(int i) : value_(static_cast<int64_t>(i)) {}
  PlistValue(int64_t i) : value_(i) {}
  PlistValue(double d) : value_(d) {}
  PlistValue(const char* s) : value_(std::string(s)) {}
  PlistValue(std::string s) : value_(std::move(s)) {}
  PlistValue(Date d) : value_(d) {}
  PlistValue(Data d) : value_(std::move(d)) {}
  PlistValue(Array a) : value_(std::move(a)) {}
  PlistValue(Dictionary d) : value_(std::move(d)) {}

  bool isNone() const { return std::holds_alternative<std::monostate>(value_); }
  bool isBool() const { return std::holds_alternative<bool>(value_); }
  bool isInteger() const { return std::holds_alternative<int64_t>(value_); }
  bool isReal() const { return std::holds_alternative<double>(value_); }
  bool isNumber() const { return isInteger() || isReal(); }
  bool isString() const { return std::holds_alternative<std::string>(value_); }
  bool isDate() const { return std::holds_alternative<Date>(value_); }
  bool isData() const { return std::holds_alternative<Data>(value_); }
  bool isArray() const { return std::holds_alternative<Array>(value_); }
  bool isDictionary() const { return std::holds_alternative<Dictionary>(value_); }

  // Typed reads in the manner of property-list accessors: numbers and booleans convert into
  // each other, a text is parsed as a number, anything else reads as 0 / false / "".
  bool boolValue() const;
  int64_t integerValue() const;
  int intValue() const { return static_cast<int>(integerValue()); }
  double doubleValue() const;
  std::string stringValue() const;

  const Array& array() const;
  Array& array();
  const Dictionary& dictionary() const;
  Dictionary& dictionary();

  // Dictionary access: a missing key gives a none value.
  const PlistValue& operator[](const std::string& key) const;
  PlistValue& operator[](const std::string& key);  // makes this a dictionary when none
  bool contains(const std::string& key) const;
  void erase(const std::string& key);

  bool operator==(const PlistValue& other) const { return value_ == other.value_; }

  using Variant = std::variant<std::monostate, bool, int64_t, double, std::string, Date, Data, Array, Dictionary>;
  const Variant& variant() const { return value_; }

 private:
  Variant value_;
};

// Containers (arrays and dictionaries) nested deeper than this make a property list unreadable.
inline constexpr int kMaxPlistDepth = 256;

// Reads an XML or binary property list; nothing when the file is missing, is not a property list,
// nests its containers deeper than kMaxPlistDepth or needs more memory than there is. `error`,
// when given, then says which.
std::optional<PlistValue> readPlist(const std::filesystem::path& path, std::string* error = nullptr);
std::optional<PlistValue> parsePlist(const std::string& bytes, std::string* error = nullptr);
// XML text of the value.
std::string plistToXml(const PlistValue& value);
// Writes the XML property list to a temporary file and renames it over the target.
bool writePlistAtomically(const std::filesystem::path& path, const PlistValue& value);

}  // namespace platform
