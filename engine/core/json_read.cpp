#include "engine/core/json_read.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace bv {

using Kind = JsonValue::Kind;

namespace {

// The bytes a string holds as they are: printable ASCII but the quote and the backslash.
constexpr auto kPlain = [] {
  std::array<bool, 256> plain{};
  for (int c = 0x20; c < 0x80; ++c) plain[size_t(c)] = c != '"' && c != '\\';
  return plain;
}();

}  // namespace

// Iterative, so that text nested a million deep costs memory, not the stack.
class JsonDocument::Parser {
 public:
  Parser(std::string_view text, JsonDocument& doc) : p_(text.data()), end_(text.data() + text.size()), doc_(doc) {}

  bool Run() {
    if (end_ - p_ >= 3 && std::string_view(p_, 3) == "\xEF\xBB\xBF") p_ += 3;
    for (;;) {
      const Next next = Value();
      if (next == Next::Fail) return false;
      if (next == Next::Element) continue;
      // After a value: close what it ends, then a comma wants the next one.
      for (;;) {
        SkipSpace();
        if (open_.empty()) return p_ == end_ || *p_ == '\0';  // as the general reader, a NUL ends the text
        const bool object = doc_.nodes_[open_.back()].kind == Kind::Object;
        if (p_ == end_) return false;
        if (*p_ == ',') {
          ++p_;
          if (object && !Key()) return false;
          break;
        }
        if (*p_ != (object ? '}' : ']')) return false;
        ++p_;
        Close();
      }
    }
  }

 private:
  void SkipSpace() {
    while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
  }

  Node& Add(Kind kind, bool counted = true) {
    if (counted && !open_.empty()) ++doc_.nodes_[open_.back()].count;
    Node& n = doc_.nodes_.emplace_back();
    n.kind = kind;
    n.end = uint32_t(doc_.nodes_.size());
    n.u = 0;
    return n;
  }

  void Close() {
    doc_.nodes_[open_.back()].end = uint32_t(doc_.nodes_.size());
    open_.pop_back();
  }

  enum class Next { Fail, Element, After };

  // One value, or a container opened (and its first key read): then its first element is
  // wanted next. An empty container is closed at once.
  Next Value() {
    SkipSpace();
    if (p_ == end_) return Next::Fail;
    const auto done = [](bool ok) { return ok ? Next::After : Next::Fail; };
    switch (*p_) {
      case '{':
      case '[': {
        const bool object = *p_ == '{';
        Add(object ? Kind::Object : Kind::Array);
        open_.push_back(uint32_t(doc_.nodes_.size() - 1));
        ++p_;
        SkipSpace();
        if (p_ != end_ && *p_ == (object ? '}' : ']')) {
          ++p_;
          Close();
          return Next::After;
        }
        return !object || Key() ? Next::Element : Next::Fail;
      }
      case '"':
        return done(String(Add(Kind::String)));
      case 't':
        return done(Literal("true") && (Add(Kind::Bool).b = true));
      case 'f':
        return done(Literal("false") && (Add(Kind::Bool).b = false, true));
      case 'n':
        return done(Literal("null") && (Add(Kind::Null), true));
      default:
        return done(Number());
    }
  }

  // A member's name and its colon; the value follows.
  bool Key() {
    SkipSpace();
    if (p_ == end_ || *p_ != '"' || !String(Add(Kind::String, false))) return false;
    SkipSpace();
    if (p_ == end_ || *p_ != ':') return false;
    ++p_;
    return true;
  }

  bool Literal(std::string_view word) {
    if (size_t(end_ - p_) < word.size() || std::string_view(p_, word.size()) != word) return false;
    p_ += word.size();
    return true;
  }

  bool Number() {
    const char* start = p_;
    auto digits = [&] {
      const char* from = p_;
      while (p_ != end_ && *p_ >= '0' && *p_ <= '9') ++p_;
      return p_ != from;
    };
    if (p_ != end_ && *p_ == '-') ++p_;
    if (p_ == end_) return false;
    if (*p_ == '0')
      ++p_;
    else if (!digits())
      return false;
    bool whole = true;
    if (p_ != end_ && *p_ == '.') {
      ++p_;
      if (!digits()) return false;
      whole = false;
    }
    if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
      ++p_;
      if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
      if (!digits()) return false;
      whole = false;
    }
    if (whole) {
      int64_t i = 0;
      uint64_t u = 0;
      if (*start == '-' && std::from_chars(start, p_, i).ec == std::errc()) {
        Add(Kind::Integer).i = i;
        return true;
      }
      if (*start != '-' && std::from_chars(start, p_, u).ec == std::errc()) {
        Add(Kind::Unsigned).u = u;
        return true;
      }
    }
    // A number too large for a double is refused, not read as infinite.
    const double f = std::strtod(std::string(start, p_).c_str(), nullptr);
    if (!std::isfinite(f)) return false;
    Add(Kind::Float).f = f;
    return true;
  }

  static int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  // Four hex digits after "\u"; -1 when they are not.
  int Escape4() {
    if (end_ - p_ < 4) return -1;
    int v = 0;
    for (int k = 0; k < 4; ++k) {
      const int h = Hex(p_[k]);
      if (h < 0) return -1;
      v = v * 16 + h;
    }
    p_ += 4;
    return v;
  }

  void PutUtf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      out += char(0xC0 | c >> 6), out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += char(0xE0 | c >> 12), out += char(0x80 | (c >> 6 & 0x3F)), out += char(0x80 | (c & 0x3F));
    } else {
      out += char(0xF0 | c >> 18), out += char(0x80 | (c >> 12 & 0x3F)), out += char(0x80 | (c >> 6 & 0x3F)),
          out += char(0x80 | (c & 0x3F));
    }
  }

  // The length of the well-formed UTF-8 sequence at p_ (lead byte at least 0x80), or 0.
  size_t Utf8Length() const {
    const auto b = [&](ptrdiff_t k) { return k < end_ - p_ ? uint8_t(p_[k]) : uint8_t(0); };
    const auto in = [](uint8_t v, uint8_t lo, uint8_t hi) { return v >= lo && v <= hi; };
    const uint8_t c = b(0);
    if (in(c, 0xC2, 0xDF)) return in(b(1), 0x80, 0xBF) ? 1 + 1 : 0;
    if (in(c, 0xE0, 0xEF)) {
      const uint8_t lo = c == 0xE0 ? 0xA0 : 0x80, hi = c == 0xED ? 0x9F : 0xBF;
      return in(b(1), lo, hi) && in(b(2), 0x80, 0xBF) ? 3 : 0;
    }
    if (in(c, 0xF0, 0xF4)) {
      const uint8_t lo = c == 0xF0 ? 0x90 : 0x80, hi = c == 0xF4 ? 0x8F : 0xBF;
      return in(b(1), lo, hi) && in(b(2), 0x80, 0xBF) && in(b(3), 0x80, 0xBF) ? 4 : 0;
    }
    return 0;
  }

  bool String(Node& node) {
    std::string& out = doc_.text_;
    const size_t offset = out.size();
    ++p_;  // the opening quote
    for (;;) {
      const char* run = p_;
      while (p_ != end_ && kPlain[uint8_t(*p_)]) ++p_;
      out.append(run, p_);
      if (p_ == end_) return false;
      const uint8_t c = uint8_t(*p_);
      if (c == '"') {
        ++p_;
        break;
      }
      if (c < 0x20) return false;
      if (c >= 0x80) {
        const size_t n = Utf8Length();
        if (n == 0) return false;
        out.append(p_, n);
        p_ += n;
        continue;
      }
      // A backslash.
      if (++p_ == end_) return false;
      const char e = *p_++;
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          int cp = Escape4();
          if (cp < 0 || (cp >= 0xDC00 && cp <= 0xDFFF)) return false;
          if (cp >= 0xD800 && cp <= 0xDBFF) {
            // A high surrogate must be followed by its low one.
            if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') return false;
            p_ += 2;
            const int low = Escape4();
            if (low < 0xDC00 || low > 0xDFFF) return false;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          }
          PutUtf8(out, uint32_t(cp));
          break;
        }
        default:
          return false;
      }
    }
    node.s.offset = uint32_t(offset);
    node.s.length = uint32_t(out.size() - offset);
    return true;
  }

  const char* p_;
  const char* end_;
  JsonDocument& doc_;
  std::vector<uint32_t> open_;  // the containers not yet closed, innermost last
};

std::optional<JsonDocument> JsonDocument::Parse(std::string_view text) {
  JsonDocument doc;
  doc.nodes_.reserve(text.size() / 8 + 1);
  if (!Parser(text, doc).Run()) return std::nullopt;
  return doc;
}

Kind JsonValue::GetKind() const { return doc_->nodes_[at_].kind; }

bool JsonValue::Bool() const { return IsBool() && doc_->nodes_[at_].b; }

int64_t JsonValue::Int64() const {
  const auto& n = doc_->nodes_[at_];
  return n.kind == Kind::Integer ? n.i : n.kind == Kind::Unsigned ? int64_t(n.u) : 0;
}

uint64_t JsonValue::Uint64() const {
  const auto& n = doc_->nodes_[at_];
  return n.kind == Kind::Unsigned ? n.u : n.kind == Kind::Integer ? uint64_t(n.i) : 0;
}

double JsonValue::Float() const {
  const auto& n = doc_->nodes_[at_];
  return n.kind == Kind::Float ? n.f : n.kind == Kind::Integer ? double(n.i) : n.kind == Kind::Unsigned ? double(n.u) : 0.0;
}

std::string_view JsonValue::String() const {
  if (!IsString()) return {};
  const auto& n = doc_->nodes_[at_];
  return std::string_view(doc_->text_).substr(n.s.offset, n.s.length);
}

size_t JsonValue::Size() const { return IsArray() || IsObject() ? doc_->nodes_[at_].count : 0; }

std::optional<JsonValue> JsonValue::Find(std::string_view key) const {
  if (!IsObject()) return std::nullopt;
  // Walked on the nodes themselves, a key at `k` and its value after it: the catalogue
  // looks up every field of every level this way at start.
  const std::vector<JsonDocument::Node>& nodes = doc_->nodes_;
  const char* text = doc_->text_.data();
  uint32_t found = 0;
  for (uint32_t k = at_ + 1, past = nodes[at_].end; k < past; k = nodes[k + 1].end) {
    const JsonDocument::Node& name = nodes[k];
    if (std::string_view(text + name.s.offset, name.s.length) == key) found = k + 1;
  }
  if (found == 0) return std::nullopt;
  return JsonValue(doc_, found);
}

JsonValue::Iterator JsonValue::begin() const {
  if (Size() == 0) return end();
  // An object's first value sits after its first key.
  return {doc_, at_ + (IsObject() ? 2 : 1), IsObject()};
}

JsonValue::Iterator JsonValue::end() const {
  // One past the container, less the key an object's next member would have.
  const uint32_t past = doc_->nodes_[at_].end;
  return {doc_, IsObject() ? past + 1 : past, IsObject()};
}

JsonValue::Iterator& JsonValue::Iterator::operator++() {
  at_ = doc_->nodes_[at_].end + (object_ ? 1 : 0);
  return *this;
}

std::string_view JsonValue::Iterator::Key() const {
  if (!object_) return {};
  return JsonValue(doc_, at_ - 1).String();
}

}  // namespace bv
