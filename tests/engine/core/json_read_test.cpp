/*
 * Holds the project's JSON reader against nlohmann::json: both must accept the same texts and give
 * the same values. Most inputs go through ExpectAsTheGeneralReader, which parses with both,
 * compares the verdicts and hands accepted texts to ExpectSame, which walks the two trees
 * together. The tests feed it hand-picked edge cases, one-byte changes of a small seed text, the
 * shipped assets and the fuzz corpus. The first test spells out its expected values instead, so
 * kinds, escapes and lookups are also pinned down without the reference.
 */
#include "engine/core/json_read.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

namespace bv {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Binary mode hands over the bytes as stored, with no line-end translation. A file that cannot be
// opened gives an empty string, not an error.
std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The same value, kind for kind, as the general reader's tree.
void ExpectSame(const JsonValue& ours, const json& theirs) {
  using Kind = JsonValue::Kind;
  // The reference's type picks the branch, and ours must match it. A failed ASSERT leaves only the
  // current call, so a mismatch in one element does not stop the comparison of its siblings.
  switch (theirs.type()) {
    case json::value_t::null: EXPECT_TRUE(ours.IsNull()); return;
    case json::value_t::boolean:
      ASSERT_TRUE(ours.IsBool());
      EXPECT_EQ(ours.Bool(), theirs.get<bool>());
      return;
    case json::value_t::number_integer:
      ASSERT_EQ(ours.GetKind(), Kind::Integer);
      EXPECT_EQ(ours.Int64(), theirs.get<int64_t>());
      return;
    case json::value_t::number_unsigned:
      ASSERT_EQ(ours.GetKind(), Kind::Unsigned);
      EXPECT_EQ(ours.Uint64(), theirs.get<uint64_t>());
      return;
    case json::value_t::number_float: {
      ASSERT_EQ(ours.GetKind(), Kind::Float);
      // The bytes are compared because == takes 0.0 and -0.0 as equal, so a lost sign would pass.
      const double a = ours.Float(), b = theirs.get<double>();
      EXPECT_TRUE(std::memcmp(&a, &b, sizeof a) == 0) << a << " against " << b;
      return;
    }
    case json::value_t::string:
      ASSERT_TRUE(ours.IsString());
      EXPECT_EQ(ours.String(), theirs.get<std::string>());
      return;
    case json::value_t::array: {
      ASSERT_TRUE(ours.IsArray());
      ASSERT_EQ(ours.Size(), theirs.size());
      size_t i = 0;
      for (JsonValue v : ours) {
        ExpectSame(v, theirs[i]);
        ++i;
      }
      EXPECT_EQ(i, theirs.size());
      return;
    }
    case json::value_t::object: {
      ASSERT_TRUE(ours.IsObject());
      // Keys are checked both ways: ours in theirs here, theirs in ours below. Sizes are not
      // compared, since our Size() counts a repeated key each time it appears while the reference
      // keeps one entry for it.
      for (auto it = ours.begin(); it != ours.end(); ++it)
        EXPECT_TRUE(theirs.contains(std::string(it.Key()))) << it.Key();
      for (const auto& [key, value] : theirs.items()) {
        std::optional<JsonValue> mine = ours.Find(key);
        ASSERT_TRUE(mine) << key;
        ExpectSame(*mine, value);
      }
      return;
    }
    default: FAIL() << "a kind JSON text cannot give";
  }
}

// Takes what the general reader takes and reads it the same; refuses what it refuses.
void ExpectAsTheGeneralReader(std::string_view text) {
  const std::optional<JsonDocument> ours = JsonDocument::Parse(text);
  const bool accepted = json::accept(text);
  // Escaping to ASCII and replacing bad bytes lets a text with broken UTF-8 be printed; with the
  // default handler dump would throw on it. Long texts are cut to 300 bytes.
  const std::string shown = json(std::string(text.substr(0, 300))).dump(-1, ' ', true, json::error_handler_t::replace);
  ASSERT_EQ(bool(ours), accepted) << "text: " << shown;
  SCOPED_TRACE(shown);
  // json::parse throws on a text it refuses, so it runs only once accept has said yes.
  if (accepted) ExpectSame(ours->Root(), json::parse(text));
}

TEST(JsonReadTest, ReadsKindsEscapesAndRepeatedKeys) {
  const std::optional<JsonDocument> doc = JsonDocument::Parse(
      "\xEF\xBB\xBF {\"n\": [0, -0, 7, -7, 18446744073709551615, 18446744073709551616, "
      "-9223372036854775808, -9223372036854775809, 1.5, 2e3],"
      " \"s\": \"a\\\"\\\\\\/\\b\\f\\n\\r\\t\\u00e9\\ud83d\\ude00\xC3\xA9\", \"k\": 1, \"k\": true, \"e\": {}, \"a\": []}");
  ASSERT_TRUE(doc);
  using Kind = JsonValue::Kind;
  const JsonValue root = doc->Root();
  ASSERT_TRUE(root.IsObject());
  // Six, though there are five different keys: both entries for "k" are counted.
  EXPECT_EQ(root.Size(), 6u);
  const std::optional<JsonValue> n = root.Find("n");
  ASSERT_TRUE(n);
  // A minus sign makes an Integer, even for -0. 2^64-1 still fits Unsigned and 2^64 becomes a
  // Float; likewise -2^63 is an Integer and the number below it a Float. An exponent gives a Float
  // even for a whole value such as 2e3.
  const Kind kinds[] = {Kind::Unsigned, Kind::Integer, Kind::Unsigned, Kind::Integer, Kind::Unsigned,
                        Kind::Float,    Kind::Integer, Kind::Float,    Kind::Float,   Kind::Float};
  size_t i = 0;
  for (JsonValue v : *n) EXPECT_EQ(v.GetKind(), kinds[i++]) << i;
  EXPECT_EQ(i, std::size(kinds));
  EXPECT_EQ(root.Find("s")->String(), "a\"\\/\b\f\n\r\t\xC3\xA9\xF0\x9F\x98\x80\xC3\xA9");
  EXPECT_TRUE(root.Find("k")->IsBool());  // the last of a repeated key
  EXPECT_EQ(root.Find("e")->Size(), 0u);
  EXPECT_EQ(root.Find("a")->begin() != root.Find("a")->end(), false);
  EXPECT_FALSE(root.Find("missing"));
  EXPECT_FALSE(n->Find("n"));  // not an object
}

TEST(JsonReadTest, TakesAndRefusesExactlyWhatTheGeneralReaderDoes) {
  const char* cases[] = {
      "", " ", "1", "-", "-0", "01", "1.", ".5", "1e", "1e+", "1E-2", "+1", "0x10", "1.5e308", "1e999", "-1e999",
      "true", "tru", "truee", "nul", "null ", " null", "\"\"", "\"", "\"\\\"", "\"\\x\"", "\"\\u12\"", "\"\\u12G4\"",
      "\"\\uD800\"", "\"\\uDC00\"", "\"\\uD800\\u0041\"", "\"\\uD800\\uDC00\"", "\"\\u0000\"", "\"\t\"", "\"\x7F\"",
      "\"\xC0\x80\"", "\"\xC2\x80\"", "\"\xE0\x9F\xBF\"", "\"\xE0\xA0\x80\"", "\"\xED\xA0\x80\"", "\"\xEF\xBF\xBF\"",
      "\"\xF0\x8F\xBF\xBF\"", "\"\xF4\x90\x80\x80\"", "\"\xF4\x8F\xBF\xBF\"", "\"\xF5\x80\x80\x80\"", "\"\x80\"",
      "\"\xE2\x82\"", "[", "]", "[]", "[,]", "[1,]", "[1 2]", "{}", "{,}", "{\"a\"}", "{\"a\":}", "{\"a\":1,}",
      "{1:2}", "{\"a\":1 \"b\":2}", "[1]]", "{}}", "\xEF\xBB\xBF[]", "\xEF\xBB[]", " \xEF\xBB\xBF[]", "[]\xEF\xBB\xBF",
      "[\f]", "[\v]", "\r\n[\t1\r\n]\n", "[1]\0", "NaN", "[-]", "[0.e1]", "[1e1.5]", "{\"\":\"\"}",
  };
  for (const char* c : cases) ExpectAsTheGeneralReader(c);
  // A plain C string ends at its first NUL, so this text needs its length given: bracket, quote,
  // a, NUL, b, quote, bracket make seven bytes.
  ExpectAsTheGeneralReader(std::string_view("[\"a\0b\"]", 7));

  // Nesting far deeper than any catalogue: read without running out of stack.
  const std::string deep = std::string(1000000, '[') + std::string(1000000, ']');
  EXPECT_TRUE(JsonDocument::Parse(deep));
  EXPECT_FALSE(JsonDocument::Parse(deep.substr(1)));
  // ExpectSame calls itself once per level, so the comparison with the reference uses 2000 levels,
  // not a million.
  const std::string nested = std::string(2000, '[') + std::string(2000, ']');
  ExpectAsTheGeneralReader(nested);
  ExpectAsTheGeneralReader(nested.substr(0, nested.size() - 1));

  // Every byte of a small text with every kind in it, replaced by each of the bytes that
  // mean something somewhere, or dropped, or doubled.
  const std::string seed =
      "{\"a\":[1,-0,0.5e-3,true,false,null,\"x\\u00e9\\ud83d\\ude00\\n\",\"\xC3\xA9\xF0\x9F\x98\x80\"],"
      "\"b\":{\"\":{}},\"c\":[],\"b\":12345678901234567890}";
  static constexpr char kMeaningful[] = "\"\\{}[],:0-+e.u /tfn\x01\x1F\x7F\x80\xBF\xC0\xC2\xE0\xED\xF0\xF4\xF5\xFF";
  // The array's own terminating NUL is dropped by the -1, then a NUL is added on purpose as one
  // more byte to try.
  const std::string bytes = std::string(kMeaningful, sizeof kMeaningful - 1) + std::string(1, '\0');
  for (size_t i = 0; i < seed.size(); ++i) {
    for (char b : bytes) {
      std::string t = seed;
      t[i] = b;
      ExpectAsTheGeneralReader(t);
    }
    ExpectAsTheGeneralReader(seed.substr(0, i) + seed.substr(i + 1));
    // Both pieces contain byte i, so it appears twice: "ab" with i = 0 gives "aab". The next line
    // cuts the text before byte i, starting with the empty text.
    ExpectAsTheGeneralReader(seed.substr(0, i + 1) + seed.substr(i));
    ExpectAsTheGeneralReader(seed.substr(0, i));
  }
}

TEST(JsonReadTest, ReadsTheShippedFilesAndTheFuzzersTextsAsTheGeneralReaderDoes) {
  const fs::path root(BV_SOURCE_DIR);
  for (const char* name : {"stages.json", "stars.json", "settings.json"}) {
    SCOPED_TRACE(name);
    const std::string text = ReadAll(root / "assets" / name);
    ASSERT_TRUE(JsonDocument::Parse(text));
    ExpectAsTheGeneralReader(text);
    // Cut short at many places: every one is refused, as the general reader refuses it.
    for (size_t n = 0; n < text.size(); n += 1 + n % 29) ExpectAsTheGeneralReader(text.substr(0, n));
  }
  size_t read = 0;
  for (const char* corpus : {"stage_catalogue", "progress_record", "stored_settings"})
    for (const auto& e : fs::directory_iterator(root / "fuzz" / "corpus" / corpus)) {
      ExpectAsTheGeneralReader(ReadAll(e.path()));
      ++read;
    }
  // Guards against a corpus that has been emptied or moved, where the loop above would pass
  // without testing much.
  EXPECT_GT(read, 100u);
}

}  // namespace
}  // namespace bv
