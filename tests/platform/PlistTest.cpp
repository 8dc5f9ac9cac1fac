#include <gtest/gtest.h>
#include <plist/plist.h>

#include <cmath>
#include <cstdlib>
#include <fstream>

#include "platform/Paths.h"
#include "platform/Plist.h"
#include "platform/UserDefaults.h"
#include "platform/Uuid.h"
#include "tests/support/TileFixture.h"

using namespace platform;
using testsupport::TempDir;

TEST(Plist, RoundTripOfEveryKind) {
  TempDir dir;
  PlistValue d;
  d["int"] = 42;
  d["bool"] = true;
  d["real"] = 2.5;
  d["text"] = "Zürich";
  d["list"] = PlistValue::Array{PlistValue(1), PlistValue("two")};
  d["nested"]["inner"] = false;
  d["date"] = PlistValue::Date{1700000000};
  d["data"] = PlistValue::Data{std::string("\x00\x01\xFF", 3)};
  auto path = dir.path() / "a.plist";
  ASSERT_TRUE(writePlistAtomically(path, d));
  auto read = readPlist(path);
  ASSERT_TRUE(read);
  EXPECT_EQ(*read, d);
  EXPECT_EQ((*read)["text"].stringValue(), "Zürich");
  EXPECT_EQ((*read)["list"].array().size(), 2u);
}

TEST(Plist, TypedReadsConvertLikePropertyListAccessors) {
  struct Case {
    PlistValue value;
    bool b;
    int64_t i;
  } cases[] = {
      {PlistValue(1), true, 1},   {PlistValue(0), false, 0}, {PlistValue(true), true, 1},
      {PlistValue("7"), true, 7}, {PlistValue(), false, 0},  {PlistValue(2.9), true, 2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.value.boolValue(), c.b);
    EXPECT_EQ(c.value.integerValue(), c.i);
  }
  PlistValue d;
  EXPECT_TRUE(d["missing"].isNone());
}

TEST(Plist, MissingOrCorruptFilesReadAsNothing) {
  TempDir dir;
  EXPECT_FALSE(readPlist(dir.path() / "absent.plist"));
  std::ofstream(dir.path() / "bad.plist") << "<plist><dict><key>A</key>";
  EXPECT_FALSE(readPlist(dir.path() / "bad.plist"));
  std::ofstream(dir.path() / "empty.plist");
  EXPECT_FALSE(readPlist(dir.path() / "empty.plist"));
}

namespace {
// `depth` XML arrays one inside the other, or dictionaries each holding the next under "k".
std::string nestedXml(int depth, bool dictionaries) {
  std::string open = dictionaries ? "<dict><key>k</key>" : "<array>", close = dictionaries ? "</dict>" : "</array>";
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">";
  xml.reserve(xml.size() + static_cast<size_t>(depth) * (open.size() + close.size()) + 10);
  for (int i = 0; i < depth; ++i) xml += open;
  if (dictionaries) xml += "<true/>";
  for (int i = 0; i < depth; ++i) xml += close;
  return xml + "</plist>\n";
}

std::string bigEndian(uint64_t v, int bytes) {
  std::string out;
  for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>(v >> (8 * i));
  return out;
}

// A binary property list of the given objects (each its marker and contents, with references of
// 4 bytes), the first at the top, written from the format: the header, the objects, the table of
// their offsets (4 bytes each), and the trailer (offset width, reference width, object count, top
// object, table offset).
std::string binaryPlist(const std::vector<std::string>& objects) {
  std::string out = "bplist00";
  std::vector<uint32_t> offsets;
  for (const auto& object : objects) {
    offsets.push_back(static_cast<uint32_t>(out.size()));
    out += object;
  }
  const uint64_t table = out.size();
  for (uint32_t offset : offsets) out += bigEndian(offset, 4);
  return out + std::string(6, '\0') + "\x04\x04" + bigEndian(objects.size(), 8) + bigEndian(0, 8) + bigEndian(table, 8);
}
std::string reference(uint32_t object) { return bigEndian(object, 4); }

// `depth` binary arrays one inside the other: object i holds object i + 1, the last is empty.
std::string nestedBinary(uint32_t depth) {
  std::vector<std::string> objects;
  for (uint32_t i = 0; i + 1 < depth; ++i) objects.push_back("\xA1" + reference(i + 1));
  objects.push_back("\xA0");
  return binaryPlist(objects);
}

// How deep a value's containers nest (0 for a scalar), walked with a stack of its own.
int depthOf(const PlistValue& root) {
  int deepest = 0;
  std::vector<std::pair<const PlistValue*, int>> pending{{&root, 0}};
  while (!pending.empty()) {
    auto [value, depth] = pending.back();
    pending.pop_back();
    if (!value->isArray() && !value->isDictionary()) continue;
    deepest = std::max(deepest, depth + 1);
    for (const auto& item : value->array()) pending.emplace_back(&item, depth + 1);
    for (const auto& [key, item] : value->dictionary()) pending.emplace_back(&item, depth + 1);
  }
  return deepest;
}
}  // namespace

// 30,000 nested arrays are 450 KB of XML; 100,000 binary ones (500 KB) overflowed the stack of
// the binary parser. Each is refused as an unreadable property list, whatever its format.
TEST(PlistDepth, DeeplyNestedListsAreRefused) {
  const std::pair<const char*, std::string> cases[] = {
      {"30,000 XML arrays", nestedXml(30000, false)},
      {"30,000 XML dictionaries", nestedXml(30000, true)},
      {"30,000 binary arrays", nestedBinary(30000)},
      {"100,000 binary arrays", nestedBinary(100000)},
  };
  for (const auto& [what, bytes] : cases) {
    std::string error;
    EXPECT_FALSE(parsePlist(bytes, &error)) << what;
    EXPECT_NE(error.find("containers nested deeper than"), std::string::npos) << what << ": " << error;
  }
}

// The limit itself is no error: lists exactly kMaxPlistDepth deep are read whole, one level more
// is refused, in either format.
TEST(PlistDepth, ListsAsDeepAsTheLimitAreRead) {
  for (int depth : {kMaxPlistDepth, kMaxPlistDepth + 1}) {
    const std::pair<const char*, std::string> cases[] = {
        {"XML arrays", nestedXml(depth, false)},
        {"XML dictionaries", nestedXml(depth, true)},
        {"binary arrays", nestedBinary(static_cast<uint32_t>(depth))},
    };
    for (const auto& [what, bytes] : cases) {
      auto value = parsePlist(bytes);
      EXPECT_EQ(value.has_value(), depth == kMaxPlistDepth) << what << ", " << depth << " deep";
      if (value) {
        EXPECT_EQ(depthOf(*value), depth) << what;
      }
    }
  }
}

// ---- the two formats -------------------------------------------------------------------------

// Every kind of value in the binary form as libplist (an implementation of the format apart from
// this reader) writes it, strings shared between keys and values and UTF-16 text included.
TEST(PlistFormats, BinaryListsWrittenByLibplistReadBack) {
  plist_t list = plist_new_array();
  plist_array_append_item(list, plist_new_bool(1));
  plist_array_append_item(list, plist_new_bool(0));
  plist_array_append_item(list, plist_new_string("two"));
  plist_array_append_item(list, plist_new_dict());
  plist_t inner = plist_new_dict();
  plist_dict_set_item(inner, "two", plist_new_string("two"));
  plist_dict_set_item(inner, "list", plist_new_array());
  plist_t root = plist_new_dict();
  plist_dict_set_item(root, "count", plist_new_uint(42));
  plist_dict_set_item(root, "negative", plist_new_uint(static_cast<uint64_t>(-5)));
  plist_dict_set_item(root, "large", plist_new_uint(uint64_t{1} << 40));
  plist_dict_set_item(root, "real", plist_new_real(2.5));
  plist_dict_set_item(root, "date", plist_new_date(1000, 0));
  plist_dict_set_item(root, "data", plist_new_data("\x00\x01\xFF", 3));
  plist_dict_set_item(root, "text", plist_new_string("Zurich"));
  plist_dict_set_item(root, "unicode", plist_new_string("Z\xC3\xBCrich \xE2\x9C\x93 \xF0\x9D\x84\x9E"));
  plist_dict_set_item(root, "list", list);
  plist_dict_set_item(root, "inner", inner);
  char* bytes = nullptr;
  uint32_t length = 0;
  plist_to_bin(root, &bytes, &length);
  const std::string binary(bytes, length);
  std::free(bytes);
  plist_free(root);

  PlistValue expected;
  expected["count"] = 42;
  expected["negative"] = -5;
  expected["large"] = int64_t{1} << 40;
  expected["real"] = 2.5;
  expected["date"] = PlistValue::Date{978307200.0 + 1000};  // seconds from 2001-01-01
  expected["data"] = PlistValue::Data{std::string("\x00\x01\xFF", 3)};
  expected["text"] = "Zurich";
  expected["unicode"] = "Z\xC3\xBCrich \xE2\x9C\x93 \xF0\x9D\x84\x9E";
  expected["list"] =
      PlistValue::Array{PlistValue(true), PlistValue(false), PlistValue("two"), PlistValue(PlistValue::Dictionary{})};
  expected["inner"]["two"] = "two";
  expected["inner"]["list"] = PlistValue::Array{};
  std::string error;
  auto read = parsePlist(binary, &error);
  ASSERT_TRUE(read) << error;
  EXPECT_EQ(*read, expected);
}

// What XML property lists may hold besides the writer's own output.
TEST(PlistFormats, XmlEntitiesSectionsNumbersDatesAndData) {
  const std::string head = "<?xml version=\"1.0\"?>\n<!-- a note -->\n<!DOCTYPE plist [ <!ENTITY x \"y\"> ]>\n";
  const std::pair<std::string, PlistValue> cases[] = {
      {"<plist><string>a &lt;b&gt; &amp; &quot;&apos; &#233;&#x263A; <![CDATA[<raw> & ]]><!-- c -->.</string></plist>",
       PlistValue("a <b> & \"' \xC3\xA9\xE2\x98\xBA <raw> & .")},
      {"<dict><key>k</key>\n  <integer> -12 </integer></dict>", PlistValue(PlistValue::Dictionary{{"k", -12}})},
      {"<plist version=\"1.0\"><integer>18446744073709551611</integer></plist>", PlistValue(-5)},
      {"<plist><integer>0x10</integer></plist>", PlistValue(16)},
      {"<plist><real>-1.5e3</real></plist>", PlistValue(-1500.0)},
      {"<plist><real>+infinity</real></plist>", PlistValue(HUGE_VAL)},
      {"<plist><date>2001-01-01T00:00:00Z</date></plist>", PlistValue(PlistValue::Date{978307200.0})},
      {"<plist><date>2024-02-29T12:30:15.5Z</date></plist>", PlistValue(PlistValue::Date{1709209815.5})},
      {"<plist><data>\n\tAAH/\n\tAA==\n</data></plist>", PlistValue(PlistValue::Data{std::string("\0\1\xFF\0", 4)})},
      {"<plist><array><array/><dict/><string/><true/><false></false></array></plist>",
       PlistValue(PlistValue::Array{PlistValue(PlistValue::Array{}), PlistValue(PlistValue::Dictionary{}),
                                    PlistValue(""), PlistValue(true), PlistValue(false)})},
      {"<plist><dict><key>k</key><true/><key>k</key><false/></dict></plist>",
       PlistValue(PlistValue::Dictionary{{"k", false}})},
  };
  for (const auto& [xml, expected] : cases) {
    std::string error;
    auto value = parsePlist(head + xml + "\n", &error);
    ASSERT_TRUE(value) << xml << ": " << error;
    EXPECT_EQ(*value, expected) << xml;
  }
}

// Damaged lists of either format are refused with what is wrong.
TEST(PlistFormats, DamagedListsAreRefusedWithTheReason) {
  // Object i of a chain of 40 arrays holds object i + 1 twice: 2^40 values from a file of 565 bytes.
  std::vector<std::string> doubling;
  for (uint32_t i = 0; i < 40; ++i) doubling.push_back("\xA2" + reference(i + 1) + reference(i + 1));
  doubling.push_back("\x09");
  const std::string bigCount = "\xAF\x13" + bigEndian(uint64_t{1} << 60, 8);
  const std::pair<std::string, const char*> cases[] = {
      {"<plist><dict><key>A</key></dict></plist>", "a <key> without a value"},
      {"<plist><array><key>A</key></array></plist>", "a <key> out of place"},
      {"<plist><dict><true/></dict></plist>", "a value without a <key>"},
      {"<plist><integer>12a</integer></plist>", "a broken <integer>"},
      {"<plist><integer>99999999999999999999</integer></plist>", "a broken <integer>"},
      {"<plist><date>2023-02-29T00:00:00Z</date></plist>", "a broken <date>"},
      {"<plist><data>A</data></plist>", "a broken <data>"},
      {"<plist><string>x</plist>", "</string> expected"},
      {"<plist><array></dict></plist>", "</dict> out of place"},
      {"<plist><element/></plist>", "an unknown element <element>"},
      {"<plist><true/><true/></plist>", "a second value where </plist> belongs"},
      {"<plist><string>&bogus;</string></plist>", "an unknown entity"},
      {"<plist><string>&#xD800;</string></plist>", "a broken character reference"},
      {"<plist><array>", "the end of the file inside the list"},
      {"<plist><true/></plist> more", "text after the list"},
      {"<!-- never closed <plist/>", "an unterminated comment"},
      {"bplist00", "not a binary property list"},
      {binaryPlist({"\xA1" + reference(0)}), "a container that holds itself"},
      {binaryPlist({"\xA1" + reference(5)}), "a reference to no object"},
      {binaryPlist(doubling), "more values than the file can hold"},
      {binaryPlist({bigCount}), "a container larger than the file"},
      {binaryPlist({"\xD1" + reference(1) + reference(1), "\x10\x01"}), "a dictionary key that is no text"},
      {binaryPlist({"\x5F\x10\x40"
                    "abc"}),
       "a text larger than the file"},
      {binaryPlist({"\x77"}), "an unknown or broken object"},
  };
  for (const auto& [bytes, expected] : cases) {
    std::string error;
    EXPECT_FALSE(parsePlist(bytes, &error)) << expected;
    EXPECT_NE(error.find(expected), std::string::npos) << "expected \"" << expected << "\", got \"" << error << "\"";
  }
  std::string trailer;
  auto broken = binaryPlist({"\x09"});
  broken[broken.size() - 32 + 6] = 0;  // offsets 0 bytes wide
  EXPECT_FALSE(parsePlist(broken, &trailer));
  EXPECT_EQ(trailer, "a broken trailer");
}

// What a binary list may hold but the XML writer cannot: a value of no kind (a null object, or a
// keyed-archive reference) is left out, where it stopped the program on an assertion of libplist;
// a date beyond 2069 is written as the latest date the writer holds, 2^31 − 1 seconds after
// 2001-01-01: 2069-01-19 03:14:07 UTC, 3,125,790,847 s after 1970.
TEST(Plist, ValuesTheWriterCannotHoldAreLeftOutOrClamped) {
  TempDir dir;
  const std::string year3000 =
      "\x33" + bigEndian(0x421D5C3C0E000000, 8);  // 3000-01-01: 31,525,372,800 s after 2001, a double
  const std::string list =
      binaryPlist({"\xD3" + reference(1) + reference(2) + reference(3) + reference(4) + reference(5) + reference(6),
                   "\x51"
                   "k",
                   "\x51"
                   "u",
                   "\x51"
                   "d",
                   std::string(1, '\0'), "\x80\x07", year3000});
  auto value = parsePlist(list);
  ASSERT_TRUE(value);
  ASSERT_TRUE(writePlistAtomically(dir.path() / "a.plist", *value));
  auto back = readPlist(dir.path() / "a.plist");
  ASSERT_TRUE(back);
  EXPECT_FALSE(back->contains("k"));
  EXPECT_FALSE(back->contains("u"));
  ASSERT_TRUE((*back)["d"].isDate());
  EXPECT_EQ(std::get<PlistValue::Date>((*back)["d"].variant()).secondsSince1970, 3125790847.0);
}

TEST(Plist, AtomicWriteLeavesNoTemporaryAndReplacesWhole) {
  TempDir dir;
  auto path = dir.path() / "s.plist";
  PlistValue a;
  a["A"] = 1;
  ASSERT_TRUE(writePlistAtomically(path, a));
  PlistValue b;
  b["B"] = 2;
  ASSERT_TRUE(writePlistAtomically(path, b));
  EXPECT_EQ(*readPlist(path), b);
  int files = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir.path())) ++files;
  EXPECT_EQ(files, 1);
  // A folder in the way: the write fails and says so.
  std::filesystem::create_directories(dir.path() / "blocked.plist" / "x");
  EXPECT_FALSE(writePlistAtomically(dir.path() / "blocked.plist", b));
}

TEST(UserDefaults, PersistOnlyAfterSynchronize) {
  TempDir dir;
  auto file = dir.path() / "defaults.plist";
  {
    UserDefaults d(file);
    d.setBool("firstTimeLaunch", true);
    d.setInteger("appLaunchVersionCount", 3);
    UserDefaults other(file);
    EXPECT_FALSE(other.boolForKey("firstTimeLaunch"));
    ASSERT_TRUE(d.synchronize());
  }
  UserDefaults again(file);
  EXPECT_TRUE(again.boolForKey("firstTimeLaunch"));
  EXPECT_EQ(again.integerForKey("appLaunchVersionCount"), 3);
  EXPECT_FALSE(again.boolForKey("never"));
}

// A defaults file that cannot be read is kept aside, not overwritten by the next save.
TEST(UserDefaults, ACorruptFileIsKeptAsideAndNotOverwritten) {
  TempDir dir;
  const auto file = dir.path() / "defaults.plist";
  const std::string garbage = "<plist><dict><key>appLaunchVersionCount</key><integer>7";
  std::ofstream(file) << garbage;
  UserDefaults d(file);
  EXPECT_FALSE(d.contains("appLaunchVersionCount"));
  d.setBool("firstTimeLaunch", true);
  ASSERT_TRUE(d.synchronize());
  EXPECT_EQ(readFile(dir.path() / "defaults.plist.corrupt-1"), garbage);
  EXPECT_TRUE(UserDefaults(file).boolForKey("firstTimeLaunch"));
}

TEST(Uuid, StandardTextFormAndUnique) {
  std::string a = newUuidString(), b = newUuidString();
  EXPECT_NE(a, b);
  ASSERT_EQ(a.size(), 36u);
  for (size_t i : {8u, 13u, 18u, 23u}) EXPECT_EQ(a[i], '-');
  EXPECT_EQ(a.find_first_not_of("0123456789ABCDEF-"), std::string::npos);
}

TEST(Resources, SearchPathOrderAndNamesOnly) {
  TempDir first, second;
  std::ofstream(first.path() / "a.txt") << "1";
  std::ofstream(second.path() / "a.txt") << "2";
  std::ofstream(second.path() / "b.txt") << "3";
  Resources::setSearchPath({first.path(), second.path()});
  EXPECT_EQ(*Resources::find("a.txt"), first.path() / "a.txt");
  EXPECT_EQ(*Resources::find("b", "txt"), second.path() / "b.txt");
  EXPECT_FALSE(Resources::find("../b.txt"));
  EXPECT_FALSE(Resources::find("c.txt"));
  Resources::resetSearchPath();
}

TEST(Paths, XdgFoldersAreCreatedUnderTheVariables) {
  TempDir dir;
  setenv("XDG_DATA_HOME", (dir.path() / "data").c_str(), 1);
  setenv("XDG_CACHE_HOME", (dir.path() / "cache").c_str(), 1);
  EXPECT_EQ(documentsDirectory(), dir.path() / "data" / "panorama");
  EXPECT_EQ(cachesDirectory(), dir.path() / "cache" / "panorama");
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "data" / "panorama"));
  unsetenv("XDG_DATA_HOME");
  unsetenv("XDG_CACHE_HOME");
}
