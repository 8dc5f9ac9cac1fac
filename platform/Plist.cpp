#include "platform/Plist.h"

#include <plist/plist.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <new>

#include "platform/Paths.h"
#include "platform/PlistReaders.h"

namespace platform {

namespace {
const PlistValue kNone;

plist_t toNode(const PlistValue& v) {
  if (v.isBool()) return plist_new_bool(v.boolValue());
  if (v.isInteger()) return plist_new_uint(static_cast<uint64_t>(v.integerValue()));
  if (v.isReal()) return plist_new_real(v.doubleValue());
  if (v.isString()) return plist_new_string(v.stringValue().c_str());
  if (v.isDate()) {
    // libplist holds a date as whole seconds from 2001 in 32 bits (1933 … 2069) and microseconds.
    double t = std::get<PlistValue::Date>(v.variant()).secondsSince1970 - plistformat::kEpoch;
    t = std::isfinite(t) ? std::clamp(t, double{INT32_MIN}, double{INT32_MAX}) : 0.0;
    auto sec = static_cast<int32_t>(t);
    return plist_new_date(sec, static_cast<int32_t>((t - sec) * 1e6));
  }
  if (v.isData()) {
    const auto& bytes = std::get<PlistValue::Data>(v.variant()).bytes;
    return plist_new_data(bytes.data(), bytes.size());
  }
  // A none value has no written form: inside a container it is left out.
  if (v.isArray()) {
    plist_t a = plist_new_array();
    for (const auto& item : v.array())
      if (plist_t node = toNode(item)) plist_array_append_item(a, node);
    return a;
  }
  if (v.isDictionary()) {
    plist_t d = plist_new_dict();
    for (const auto& [key, item] : v.dictionary())
      if (plist_t node = toNode(item)) plist_dict_set_item(d, key.c_str(), node);
    return d;
  }
  return nullptr;
}
}  // namespace

bool PlistValue::boolValue() const {
  if (auto b = std::get_if<bool>(&value_)) return *b;
  if (auto i = std::get_if<int64_t>(&value_)) return *i != 0;
  if (auto d = std::get_if<double>(&value_)) return *d != 0;
  if (auto s = std::get_if<std::string>(&value_))
    return !s->empty() && (s->front() == 'Y' || s->front() == 'y' || s->front() == 'T' || s->front() == 't' ||
                           std::atoi(s->c_str()) != 0);
  return false;
}

int64_t PlistValue::integerValue() const {
  if (auto b = std::get_if<bool>(&value_)) return *b ? 1 : 0;
  if (auto i = std::get_if<int64_t>(&value_)) return *i;
  if (auto d = std::get_if<double>(&value_)) return static_cast<int64_t>(*d);
  if (auto s = std::get_if<std::string>(&value_)) return std::atoll(s->c_str());
  return 0;
}

double PlistValue::doubleValue() const {
  if (auto d = std::get_if<double>(&value_)) return *d;
  if (auto s = std::get_if<std::string>(&value_)) return std::atof(s->c_str());
  return static_cast<double>(integerValue());
}

std::string PlistValue::stringValue() const {
  if (auto s = std::get_if<std::string>(&value_)) return *s;
  if (auto i = std::get_if<int64_t>(&value_)) return std::to_string(*i);
  return {};
}

const PlistValue::Array& PlistValue::array() const {
  static const Array empty;
  auto a = std::get_if<Array>(&value_);
  return a ? *a : empty;
}
PlistValue::Array& PlistValue::array() {
  if (!isArray()) value_ = Array{};
  return std::get<Array>(value_);
}
const PlistValue::Dictionary& PlistValue::dictionary() const {
  static const Dictionary empty;
  auto d = std::get_if<Dictionary>(&value_);
  return d ? *d : empty;
}
PlistValue::Dictionary& PlistValue::dictionary() {
  if (!isDictionary()) value_ = Dictionary{};
  return std::get<Dictionary>(value_);
}

const PlistValue& PlistValue::operator[](const std::string& key) const {
  const auto& d = dictionary();
  auto it = d.find(key);
  return it == d.end() ? kNone : it->second;
}
PlistValue& PlistValue::operator[](const std::string& key) { return dictionary()[key]; }
bool PlistValue::contains(const std::string& key) const { return dictionary().count(key) > 0; }
void PlistValue::erase(const std::string& key) {
  if (isDictionary()) dictionary().erase(key);
}

std::optional<PlistValue> parsePlist(const std::string& bytes, std::string* error) {
  std::string why = "an empty file";
  std::optional<PlistValue> value;
  try {
    if (bytes.compare(0, 6, "bplist") == 0)
      value = plistformat::parseBinary(bytes, why);
    else if (!bytes.empty())
      value = plistformat::parseXml(bytes, why);
  } catch (const std::bad_alloc&) {
    value.reset();
    why = "not enough memory to read it";
  }
  if (!value && error) *error = why;
  return value;
}

std::optional<PlistValue> readPlist(const std::filesystem::path& path, std::string* error) {
  auto bytes = readFile(path);
  if (!bytes) {
    if (error) *error = "cannot be read";
    return std::nullopt;
  }
  return parsePlist(*bytes, error);
}

std::string plistToXml(const PlistValue& value) {
  plist_t root = toNode(value);
  if (!root) return {};
  char* xml = nullptr;
  uint32_t length = 0;
  plist_to_xml(root, &xml, &length);
  std::string text(xml ? xml : "", length);
  std::free(xml);
  plist_free(root);
  return text;
}

bool writePlistAtomically(const std::filesystem::path& path, const PlistValue& value) {
  std::string xml = plistToXml(value);
  if (xml.empty()) return false;
  return writeFileAtomically(path, xml);
}

}  // namespace platform
