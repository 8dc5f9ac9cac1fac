#include "alternate_names.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <sstream>

#include "records.h"

namespace pd {

namespace {

std::string trimmed(const std::string& s) {
  const size_t first = s.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// A code or an address rather than a name: digits, a web address, or four capitals or fewer.
bool isCode(const std::string& s) {
  if (std::any_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); })) return true;
  if (s.find("http") != std::string::npos || s.find("www.") != std::string::npos) return true;
  const bool capitals = std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isupper(c) || c == ' '; });
  return capitals && s.size() <= 4;
}

// Words of German, French, Italian and Romansh names of summits, passes, glaciers and lakes, folded.
const std::set<std::string>& areaWords() {
  static const std::set<std::string> words = {
      "aiguille", "becca",      "berg",    "cima",      "col",   "colle",  "corno",  "cresta", "dent",    "dents",
      "fuorcla",  "ghiacciaio", "glacier", "gletscher", "grand", "grande", "gross",  "horn",   "lac",     "lag",
      "lago",     "lai",        "mont",    "monte",     "passo", "pass",   "pic",    "piz",    "pizzo",   "pointe",
      "punta",    "see",        "spitz",   "spitze",    "stock", "tete",   "vadret", "val",    "vedretta"};
  return words;
}

int rank(const std::string& name) {
  std::istringstream words(name);
  for (std::string word; words >> word;)
    if (areaWords().count(foldName(word))) return 0;
  return std::isupper(static_cast<unsigned char>(name[0])) || static_cast<unsigned char>(name[0]) >= 0x80 ? 1 : 2;
}

}  // namespace

std::vector<std::string> searchableAlternates(const std::string& name, const std::string& alternates, size_t most) {
  std::vector<std::string> kept;
  std::set<std::string> seen = {foldName(name)};
  std::istringstream in(alternates);
  for (std::string part; std::getline(in, part, ',');) {
    const std::string candidate = trimmed(part);
    if (candidate.empty() || isCode(candidate) || !fitsMacRoman(candidate)) continue;
    const std::string folded = foldName(candidate);
    if (folded.empty() || !seen.insert(folded).second) continue;
    kept.push_back(candidate);
  }
  std::stable_sort(kept.begin(), kept.end(),
                   [](const std::string& a, const std::string& b) { return rank(a) < rank(b); });
  if (kept.size() > most) kept.resize(most);
  return kept;
}

}  // namespace pd
