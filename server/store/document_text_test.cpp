/*
 * Holds the text splicing to a simple model that parses the record, sets the members and dumps it
 * again: both ways must give the same bytes. Hand-picked records cover the known edge cases,
 * random ones cover combinations of keys and values, and a last test checks key lookup. The first
 * two tests share kMembers, so a change to it alters what both of them cover.
 */
#include "server/store/document_text.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <random>

namespace tevaro::store {
namespace {

using nlohmann::json;
using Put = Member::Put;

// Text made here is compact with sorted keys, the form DocumentText::read is meant to take
// directly; the raw literals among the cases exercise the way through the parser.
std::string dumped(const json& j) {
  return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

// What answering a record did before splicing: parse, set, write again.
std::string by_parsing(const std::string& stored, const std::vector<Member>& members) {
  // With exceptions off, broken text gives a discarded value, which counts as {} just as in
  // load().
  json doc = json::parse(stored, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) doc = json::object();
  for (const auto& m : members) {
    std::string key(m.key);
    bool has = doc.contains(key);
    switch (m.put) {
      case Put::always:
        doc[key] = json::parse(m.value);
        break;
      case Put::if_missing:
        if (!has) doc[key] = json::parse(m.value);
        break;
      case Put::if_missing_or_empty:
        // The order of the two tests matters: doc[key] on a missing key would insert a null. Only
        // an empty string equals "", so a stored 0 stays.
        if (!has || doc[key] == "") doc[key] = json::parse(m.value);
        break;
      case Put::erase:
        doc.erase(key);
        break;
    }
  }
  return dumped(doc);
}

std::string spliced(const std::string& stored, std::vector<Member> members) {
  // kMembers is not in key order, and write() merges only sorted lists. The model needs no
  // sorting, since the json object orders its keys itself.
  sort_members(members);
  DocumentText doc;
  doc.load(stored);
  std::string out;
  doc.write(out, members);
  return out;
}

// Uses each Put mode at least once. The erased key has an empty value because neither way reads
// it.
const std::vector<Member> kMembers = {
    {"id", "42", Put::always},          {"managerName", "\"Олена\"", Put::always},
    {"quantity", "0", Put::if_missing}, {"orderStatus", "\"Новий\"", Put::if_missing_or_empty},
    {"jsonData", "", Put::erase},
};

TEST(DocumentText, SplicedRecordsAreTheBytesParsingWouldWrite) {
  struct Case {
    const char* name;
    std::string stored;
  };
  // The empty object, for instance, must become
  // {"id":42,"managerName":"Олена","orderStatus":"Новий","quantity":0}. The keys around id sort
  // directly before and after it, which tests the place where the merge puts it.
  const Case cases[] = {
      {"empty object", "{}"},
      {"keys around id", dumped({{"Id", 1}, {"iD", 2}, {"ic", 3}, {"id0", 4}, {"", 5}, {"~", 6}})},
      {"stored id is replaced", dumped({{"id", 7}, {"name", "x"}})},
      {"members already present", dumped({{"managerName", "old"},
                                          {"quantity", 5.5},
                                          {"orderStatus", ""},
                                          {"jsonData", "{\"a\":1}"}})},
      {"status kept when set", dumped({{"orderStatus", "В друці"}})},
      {"status of another type kept", dumped({{"orderStatus", 0}})},
      {"nested id and brackets in strings",
       dumped({{"a", {{"id", 1}, {"b", {1, 2, "]}"}}}}, {"z", "{\"id\":\"\\\\\""}})},
      {"escapes at the end of strings", dumped({{"a", "x\\"}, {"b", "\"q\""}, {"c", "\\\\"}})},
      {"keys with escapes",
       dumped({{"a\"b", 1}, {"a\\b", 2}, {std::string("k\x01", 2), 3}, {"a\nb", 4}, {"aA", 5}})},
      {"Cyrillic keys and values", dumped({{"назва", "Етикетка «Мед»"}, {"ім'я", "Олена"}})},
      {"numbers",
       dumped({{"a", -0.0}, {"b", 1e300}, {"c", -12}, {"d", 0.1}, {"e", 18446744073709551615u}})},
      {"literals", dumped({{"a", true}, {"b", false}, {"c", nullptr}, {"d", json::array()}})},
      {"blanks are normalised", R"({ "b" : 1, "a" : [1, 2] })"},
      {"keys out of order", R"({"b":1,"a":2})"},
      {"duplicate keys", R"({"a":1,"a":2})"},
      {"text after the object", R"({"a":1} )"},
      {"not an object", "[1,2]"},
      {"not JSON", "{\"a\":"},
      {"empty text", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(spliced(c.stored, kMembers), by_parsing(c.stored, kMembers)) << c.name;
    // Without members the result is the stored record itself, normalised where its form calls for
    // it.
    EXPECT_EQ(spliced(c.stored, {}), by_parsing(c.stored, {})) << c.name;
  }
}

json random_value(std::mt19937& rng, int depth) {
  // Quotes, backslashes, brackets and commas inside strings are what a scanner could take for
  // structure.
  static const char* words[] = {"", "id", "a", "Б", "\"", "\\", "\n", "]", "}", "x,y", "a\\\"b"};
  // Beyond depth 2 only the scalar cases 0 to 3 can be drawn, which ends the recursion.
  switch (std::uniform_int_distribution<int>(0, depth > 2 ? 3 : 5)(rng)) {
    case 0:
      return words[rng() % std::size(words)];
    case 1:
      return static_cast<int>(rng() % 2000) - 1000;
    case 2:
      return std::uniform_real_distribution<double>(-1e6, 1e6)(rng);
    case 3:
      return rng() % 3 == 0 ? json(nullptr) : json(rng() % 2 == 0);
    case 4: {
      json a = json::array();
      for (unsigned n = rng() % 4; n > 0; --n) a.push_back(random_value(rng, depth + 1));
      return a;
    }
    default: {
      json o = json::object();
      for (unsigned n = rng() % 6; n > 0; --n)
        o[words[rng() % std::size(words)]] = random_value(rng, depth + 1);
      return o;
    }
  }
}

TEST(DocumentText, RandomRecordsSpliceLikeParsing) {
  // A fixed seed lets a failing record come up again on the next run.
  std::mt19937 rng(20261221);
  for (int i = 0; i < 2000; ++i) {
    json doc = json::object();
    for (unsigned n = rng() % 8; n > 0; --n) {
      // Four of these keys are also in kMembers and three are not, so members land both on stored
      // keys and between them.
      static const char* keys[] = {"id", "jsonData", "orderStatus", "quantity", "ic", "a", "z"};
      doc[keys[rng() % std::size(keys)]] = random_value(rng, 0);
    }
    std::string stored = dumped(doc);
    ASSERT_EQ(spliced(stored, kMembers), by_parsing(stored, kMembers)) << stored;
  }
}

TEST(DocumentText, ValuesAreFoundAsStoredAndInEitherCase) {
  DocumentText doc;
  // The nested managerId must stay invisible: only top-level keys are looked up.
  std::string stored = dumped({{"managerId", 5}, {"Name", "x"}, {"other", {{"managerId", 9}}}});
  doc.load(stored);
  EXPECT_EQ(doc.value("managerId"), "5");
  EXPECT_EQ(doc.value("name"), "");
  EXPECT_EQ(doc.value_in_either_case("name"), "\"x\"");
  // Flipping the first letter gives mANAGERID, which is not stored either, so this reaches the
  // scan that ignores case.
  EXPECT_EQ(doc.value_in_either_case("MANAGERID"), "5");
  EXPECT_EQ(doc.value("missing"), "");
}

}  // namespace
}  // namespace tevaro::store
