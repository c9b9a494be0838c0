#pragma once
// Reading authored JSON (the stage catalogue, its star bars) without building a general
// tree: the game opens a catalogue of many levels at every start and only ever asks it a
// few members of each entry. The document is one flat list of values, each container
// followed by its contents, so a read allocates a few vectors and nothing per value.
//
// It takes exactly the text nlohmann/json takes (strict RFC 8259, UTF-8 checked, an initial
// byte order mark skipped, whatever follows a NUL byte after the value ignored, a number
// too large for a double refused), so a file reads the same wherever the game reads it, and
// tells numbers apart the same way: a whole number is an integer, a non-negative one that
// fits 64 bits unsigned; one with a fraction or an exponent, or past 64 bits, a float.
// Within an object a repeated key reads as its last value.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bv {

class JsonDocument;

// One value of a document: a view that lives as long as the document it came from.
class JsonValue {
 public:
  enum class Kind : uint8_t { Null, Bool, Integer, Unsigned, Float, String, Array, Object };

  Kind GetKind() const;
  bool IsNull() const { return GetKind() == Kind::Null; }
  bool IsBool() const { return GetKind() == Kind::Bool; }
  // Any whole number: negative ones are Integer, the others Unsigned.
  bool IsInteger() const { return GetKind() == Kind::Integer || GetKind() == Kind::Unsigned; }
  bool IsUnsigned() const { return GetKind() == Kind::Unsigned; }
  bool IsString() const { return GetKind() == Kind::String; }
  bool IsArray() const { return GetKind() == Kind::Array; }
  bool IsObject() const { return GetKind() == Kind::Object; }

  // The value as the given kind: false, 0 or "" when it is another kind. Int64 of an
  // Unsigned past the signed range wraps, as a cast does.
  bool Bool() const;
  int64_t Int64() const;
  uint64_t Uint64() const;
  double Float() const;
  std::string_view String() const;

  // Elements of an array, members of an object; 0 for anything else.
  size_t Size() const;
  // The member `key` (its last one when repeated); empty when absent or not an object.
  std::optional<JsonValue> Find(std::string_view key) const;

  // Walks an array's elements, or an object's members (Key() then names the member).
  class Iterator {
   public:
    JsonValue operator*() const { return {doc_, at_}; }
    Iterator& operator++();
    bool operator!=(const Iterator& other) const { return at_ != other.at_; }
    std::string_view Key() const;

   private:
    friend class JsonValue;
    Iterator(const JsonDocument* doc, uint32_t at, bool object) : doc_(doc), at_(at), object_(object) {}
    const JsonDocument* doc_;
    uint32_t at_;  // the value's node; an object member's key sits just before it
    bool object_;
  };
  Iterator begin() const;
  Iterator end() const;

 private:
  friend class JsonDocument;
  JsonValue(const JsonDocument* doc, uint32_t at) : doc_(doc), at_(at) {}
  const JsonDocument* doc_;
  uint32_t at_;
};

class JsonDocument {
 public:
  // Empty when `text` is not valid JSON.
  static std::optional<JsonDocument> Parse(std::string_view text);

  JsonValue Root() const { return {this, 0}; }

 private:
  friend class JsonValue;
  struct Node {
    JsonValue::Kind kind = JsonValue::Kind::Null;
    uint32_t end = 0;    // the index past this value and everything inside it
    uint32_t count = 0;  // elements or members
    union {
      bool b;
      int64_t i;
      uint64_t u;
      double f;
      struct {
        uint32_t offset, length;  // in text_
      } s;
    };
  };
  class Parser;
  std::vector<Node> nodes_;  // an object's members are a key (a String node), then its value
  std::string text_;         // every string, decoded
};

}  // namespace bv
