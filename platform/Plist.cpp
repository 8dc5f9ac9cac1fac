#include "platform/Plist.h"

#include <plist/plist.h>

#include <cstdlib>

#include "platform/Paths.h"

namespace platform {

namespace {
const PlistValue kNone;

// Seconds between 1970-01-01 and the property-list epoch 2001-01-01.
constexpr double kPlistEpoch = 978307200.0;

PlistValue fromNode(plist_t node) {
  if (!node) return {};
  switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
      uint8_t b = 0;
      plist_get_bool_val(node, &b);
      return PlistValue(b != 0);
    }
    case PLIST_UINT: {
      uint64_t v = 0;
      plist_get_uint_val(node, &v);
      return PlistValue(static_cast<int64_t>(v));
    }
    case PLIST_REAL: {
      double v = 0;
      plist_get_real_val(node, &v);
      return PlistValue(v);
    }
    case PLIST_STRING: {
      char* s = nullptr;
      plist_get_string_val(node, &s);
      std::string text = s ? s : "";
      std::free(s);
      return PlistValue(text);
    }
    case PLIST_DATE: {
      int32_t sec = 0, usec = 0;
      plist_get_date_val(node, &sec, &usec);
      return PlistValue(PlistValue::Date{sec + usec / 1e6 + kPlistEpoch});
    }
    case PLIST_DATA: {
      char* bytes = nullptr;
      uint64_t length = 0;
      plist_get_data_val(node, &bytes, &length);
      PlistValue::Data data{std::string(bytes ? bytes : "", length)};
      std::free(bytes);
      return PlistValue(data);
    }
    case PLIST_ARRAY: {
      PlistValue::Array items;
      uint32_t n = plist_array_get_size(node);
      for (uint32_t i = 0; i < n; ++i) items.push_back(fromNode(plist_array_get_item(node, i)));
      return PlistValue(std::move(items));
    }
    case PLIST_DICT: {
      PlistValue::Dictionary dict;
      plist_dict_iter it = nullptr;
      plist_dict_new_iter(node, &it);
      while (true) {
        char* key = nullptr;
        plist_t item = nullptr;
        plist_dict_next_item(node, it, &key, &item);
        if (!key) break;
        dict[key] = fromNode(item);
        std::free(key);
      }
      std::free(it);
      return PlistValue(std::move(dict));
    }
    default:
      return {};
  }
}

plist_t toNode(const PlistValue& v) {
  if (v.isBool()) return plist_new_bool(v.boolValue());
  if (v.isInteger()) return plist_new_uint(static_cast<uint64_t>(v.integerValue()));
  if (v.isReal()) return plist_new_real(v.doubleValue());
  if (v.isString()) return plist_new_string(v.stringValue().c_str());
  if (v.isDate()) {
    double t = std::get<PlistValue::Date>(v.variant()).secondsSince1970 - kPlistEpoch;
    auto sec = static_cast<int32_t>(t);
    return plist_new_date(sec, static_cast<int32_t>((t - sec) * 1e6));
  }
  if (v.isData()) {
    const auto& bytes = std::get<PlistValue::Data>(v.variant()).bytes;
    return plist_new_data(bytes.data(), bytes.size());
  }
  if (v.isArray()) {
    plist_t a = plist_new_array();
    for (const auto& item : v.array()) plist_array_append_item(a, toNode(item));
    return a;
  }
  if (v.isDictionary()) {
    plist_t d = plist_new_dict();
    for (const auto& [key, item] : v.dictionary()) plist_dict_set_item(d, key.c_str(), toNode(item));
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

std::optional<PlistValue> parsePlist(const std::string& bytes) {
  if (bytes.empty()) return std::nullopt;
  plist_t root = nullptr;
  if (bytes.compare(0, 6, "bplist") == 0)
    plist_from_bin(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
  else
    plist_from_xml(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
  if (!root) return std::nullopt;
  PlistValue value = fromNode(root);
  plist_free(root);
  return value;
}

std::optional<PlistValue> readPlist(const std::filesystem::path& path) {
  auto bytes = readFile(path);
  if (!bytes) return std::nullopt;
  return parsePlist(*bytes);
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
