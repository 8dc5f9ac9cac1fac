#include "source_list.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

namespace pd {

namespace {

std::string requiredText(const nlohmann::json& j, const char* key, const std::string& where) {
  if (!j.contains(key) || !j[key].is_string() || j[key].get<std::string>().empty())
    throw std::runtime_error(where + ": missing \"" + key + "\"");
  return j[key].get<std::string>();
}

bool isHexDigest(const std::string& s) {
  if (s.size() != 64) return false;
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

}  // namespace

bool isSafeRelativePath(const std::string& path) {
  if (path.empty() || path.front() == '/' || path.back() == '/' || path.find('\\') != std::string::npos) return false;
  std::stringstream parts(path);
  std::string part;
  while (std::getline(parts, part, '/'))
    if (part.empty() || part == "." || part == "..") return false;
  return true;
}

const Source* SourceList::sourceOf(const std::string& path) const {
  for (const auto& s : sources)
    for (const auto& f : s.files)
      if (f.path == path) return &s;
  return nullptr;
}

const SourceFile* SourceList::file(const std::string& path) const {
  for (const auto& s : sources)
    for (const auto& f : s.files)
      if (f.path == path) return &f;
  return nullptr;
}

SourceList parseSourceList(const std::string& text) {
  nlohmann::json doc;
  try {
    doc = nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception& e) {
    throw std::runtime_error(std::string("source list: ") + e.what());
  }
  if (!doc.contains("sources") || !doc["sources"].is_array())
    throw std::runtime_error("source list: missing \"sources\"");
  SourceList list;
  for (const auto& js : doc["sources"]) {
    Source s;
    s.id = requiredText(js, "id", "source list");
    std::string where = "source " + s.id;
    s.name = requiredText(js, "name", where);
    s.licence = requiredText(js, "licence", where);
    s.attribution = requiredText(js, "attribution", where);
    s.note = js.value("note", "");
    if (!js.contains("files") || !js["files"].is_array() || js["files"].empty())
      throw std::runtime_error(where + ": no \"files\"");
    for (const auto& jf : js["files"]) {
      SourceFile f;
      f.path = requiredText(jf, "path", where);
      if (!isSafeRelativePath(f.path)) throw std::runtime_error(where + ": unsafe path \"" + f.path + "\"");
      if (list.file(f.path) ||
          std::any_of(s.files.begin(), s.files.end(), [&](const SourceFile& o) { return o.path == f.path; }))
        throw std::runtime_error(where + ": \"" + f.path + "\" listed twice");
      f.url = requiredText(jf, "url", where + " " + f.path);
      f.member = jf.value("member", "");
      f.sha256 = jf.value("sha256", "");
      if (!f.sha256.empty() && !isHexDigest(f.sha256))
        throw std::runtime_error(where + " " + f.path + ": sha256 is not 64 lowercase hex digits");
      if (jf.contains("size")) f.size = jf["size"].get<std::int64_t>();
      s.files.push_back(std::move(f));
    }
    list.sources.push_back(std::move(s));
  }
  return list;
}

SourceList loadSourceList(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read the source list " + file);
  std::stringstream ss;
  ss << in.rdbuf();
  return parseSourceList(ss.str());
}

}  // namespace pd
