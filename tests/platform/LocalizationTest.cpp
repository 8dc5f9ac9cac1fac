#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "platform/Localization.h"
#include "platform/Paths.h"

namespace fs = std::filesystem;
using platform::Localization;

namespace {

// Keys of every translated entry of a language's .po files.
std::map<std::string, std::string> poEntries(const std::string& language) {
  std::map<std::string, std::string> entries;
  fs::path folder = fs::path(PANORAMA_TEST_SOURCE_DIR) / "resources" / "locale" / language;
  if (!fs::exists(folder)) return entries;
  std::regex id(R"re(^msgid "(.*)"$)re"), str(R"re(^msgstr "(.*)"$)re");
  for (const auto& file : fs::directory_iterator(folder)) {
    if (file.path().extension() != ".po") continue;
    std::ifstream in(file.path());
    std::string line, key;
    std::smatch m;
    while (std::getline(in, line)) {
      if (std::regex_match(line, m, id))
        key = m[1];
      else if (std::regex_match(line, m, str) && !key.empty())
        entries[key] = m[1];
    }
  }
  return entries;
}

// Keys passed to tr("...") anywhere in the program's sources.
std::set<std::string> keysUsedInCode() {
  std::set<std::string> keys;
  std::regex call(R"re(\btr\("((?:[^"\\]|\\.)*)"\))re");
  for (const char* dir : {"platform", "settings", "terrain", "places", "astro", "engine", "render", "view", "info",
                          "flight", "ar", "app", "net", "pickers"}) {
    fs::path folder = fs::path(PANORAMA_TEST_SOURCE_DIR) / dir;
    if (!fs::exists(folder)) continue;
    for (const auto& file : fs::recursive_directory_iterator(folder)) {
      auto ext = file.path().extension();
      if (ext != ".cpp" && ext != ".h") continue;
      std::ifstream in(file.path());
      std::stringstream text;
      text << in.rdbuf();
      std::string s = text.str();
      for (std::sregex_iterator it(s.begin(), s.end(), call), end; it != end; ++it) keys.insert((*it)[1]);
    }
  }
  return keys;
}

}  // namespace

TEST(Localization, EveryKeyUsedInTheCodeIsTranslatedInEveryLanguage) {
  auto keys = keysUsedInCode();
  ASSERT_FALSE(keys.empty());
  for (int i = 0; i < 37; ++i) keys.insert("hint " + std::to_string(i));
  for (const char* language : {"en", "fr", "de", "it"}) {
    auto entries = poEntries(language);
    for (const auto& key : keys) {
      auto it = entries.find(key);
      EXPECT_TRUE(it != entries.end() && !it->second.empty()) << "\"" << key << "\" has no " << language << " text";
    }
  }
}

TEST(Localization, FormatTextsKeepTheirPlaceholders) {
  // Texts used as formats with arguments the code passes in a fixed order.
  std::regex spec("%[-+ #0]*[0-9]*(\\.[0-9]+)?([a-zA-Z])");
  auto conversions = [&](const std::string& text) {
    std::string kinds;
    for (std::sregex_iterator it(text.begin(), text.end(), spec), end; it != end; ++it) kinds += (*it)[2].str();
    return kinds;
  };
  struct Case {
    const char* key;
    const char* kinds;
  } cases[] = {{"near city", "fs"}, {"loading %f", "f"}, {"day light detail question %d", "d"}};
  for (const char* language : {"en", "fr", "de", "it"}) {
    auto entries = poEntries(language);
    for (const auto& c : cases) EXPECT_EQ(conversions(entries[c.key]), c.kinds) << c.key << " in " << language;
  }
}

TEST(Localization, CompiledCataloguesAreReadAndUnknownKeysShowAsThemselves) {
  platform::Resources::setSearchPath({fs::path(PANORAMA_TEST_BINARY_DIR) / "locale"});
  auto& l = Localization::shared();
  ASSERT_TRUE(l.setLanguage("de"));
  EXPECT_EQ(l.text("cancel"), "Abbrechen");
  ASSERT_TRUE(l.setLanguage("fr"));
  EXPECT_EQ(platform::tr("cancel"), "Annuler");
  EXPECT_EQ(platform::tr("no such key"), "no such key");
  ASSERT_TRUE(l.setLanguage("it"));
  EXPECT_EQ(platform::tr("cancel"), "Annulla");
  // Romansh reads German where it has no text of its own, and Swiss German numbers.
  ASSERT_TRUE(l.setLanguage("rm"));
  EXPECT_EQ(l.language(), "rm");
  EXPECT_EQ(platform::tr("cancel"), "Abbrechen");
  EXPECT_EQ(l.locale(), "de_CH");
  l.setLanguage("es");  // languages without texts fall back to English
  EXPECT_EQ(l.language(), "en");
  EXPECT_EQ(platform::tr("cancel"), "Cancel");
  platform::Resources::resetSearchPath();

  std::map<std::string, std::string> out;
  EXPECT_FALSE(Localization::parseMo("garbage bytes that are no catalogue", out));
}

TEST(Localization, TheEnvironmentsFirstLanguageWithTextsAndItsRegionAreTaken) {
  struct Case {
    const char *language, *lcAll, *lang;
    const char *chosen, *region;
  } cases[] = {
      {"it_CH:de", nullptr, nullptr, "it", ""}, {"es:rm:fr", nullptr, nullptr, "rm", ""},
      {"", nullptr, "fr_CH.UTF-8", "fr", "CH"}, {nullptr, "de_CH.UTF-8@euro", "fr_FR.UTF-8", "de", "CH"},
      {nullptr, nullptr, "C.UTF-8", "en", ""},  {nullptr, nullptr, "pt_BR.UTF-8", "en", "BR"},
  };
  auto set = [](const char* name, const char* value) {
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  };
  for (const auto& c : cases) {
    set("LANGUAGE", c.language);
    set("LC_ALL", c.lcAll);
    set("LC_MESSAGES", nullptr);
    set("LC_NUMERIC", nullptr);
    set("LANG", c.lang);
    EXPECT_EQ(Localization::languageFromEnvironment(), c.chosen) << (c.language ? c.language : "-");
    EXPECT_EQ(Localization::regionFromEnvironment(), c.region) << (c.lang ? c.lang : "-");
  }
  set("LANGUAGE", nullptr);
  set("LC_ALL", nullptr);
  set("LANG", "C.UTF-8");
}
