/*
 * Turns the text source of a level into the images the game reads, and writes the stage catalogue
 * entry that goes with them. ReadLines first gathers the whole source into a Source, so keys may
 * come in any order; only then does the colour or the brightness builder check the parts against
 * each other and paint pixels on a Canvas. The steps share one Reporter and carry on after a
 * mistake where they can, so one run shows a designer many of them. BuildLevel hands over a level
 * only when that list of errors is empty.
 */
#include "tools/level_text.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <set>
#include <sstream>

#include "engine/core/text_file.h"
#include "game/content/map_rules.h"

namespace bv::leveltext {
namespace {

using Rgb = std::array<uint8_t, 3>;

// The movement map's reference colours, kept well apart so a designer can tell them apart
// in an image viewer too. All opaque, so a static (transparent) cell never matches one.
struct MoveReference {
  char symbol;
  Rgb colour;
  int fromLeft;   // x of the reference pixel when counted from the left, or -1
  int fromRight;  // 1 for W - 1, ..., 4 for W - 4, or 0
};
// The order here does not matter to the output, since each entry carries its own x. The four
// counted from the right follow the width of the map: at width 10, 'c' sits at x = 9 and 'z' at x
// = 6.
constexpr std::array<MoveReference, 8> kMoveReferences = {{
    {'L', {230, 40, 40}, 0, 0},    // Left
    {'R', {40, 200, 40}, 1, 0},    // Right
    {'F', {40, 80, 230}, 2, 0},    // Forward
    {'B', {240, 220, 30}, 3, 0},   // Back
    {'q', {230, 40, 230}, -1, 2},  // ForLeft
    {'e', {30, 220, 230}, -1, 3},  // ForRight
    {'c', {250, 140, 20}, -1, 1},  // BackRight
    {'z', {140, 60, 240}, -1, 4},  // BackLeft
}};
// At width 8 the left references take x 0 to 3 and the right ones x 4 to 7. At 7, 'z' would land
// on x = 3 and overwrite 'B'.
constexpr int kMovementMinWidth = 8;

struct Row {
  std::vector<std::string> cells;
  // Line in the source file, counted from 1, kept so that checks made after reading can still
  // point at the row.
  int line = 0;
};

struct PaletteEntry {
  char symbol = 0;
  Rgb colour{};
  // Empty when the source gives none. Colour levels demand a value, while brightness levels and
  // the unbreakable entry refuse one.
  std::optional<int32_t> value;
  int line = 0;
};

enum class Section { None, Palette, Grid, Movement, Picture };

// Everything a source says, before any of it is checked against the rest.
struct Source {
  // BuildLevel fills this with the file's stem before reading, so a name: line is optional and
  // replaces it.
  std::string name;
  LevelMode mode = LevelMode::Colour;
  int32_t padding = 2;
  bool inverse = false;
  // Nonzero once an inverse: line was seen, even 'inverse: no', so a colour level can refuse the
  // key whatever its value.
  int inverseLine = 0;
  std::vector<PaletteEntry> palette;
  std::optional<PaletteEntry> unbreakable;
  std::vector<Row> grid, movement, picture;
  // Line of each block's key, with 0 for a block that never appeared. This is what tells a missing
  // block from one that has a key but no rows.
  int gridLine = 0, movementLine = 0, pictureLine = 0, paletteLine = 0;
};

// Collects messages as "file:line: text", or without a line when the fault belongs to the whole
// source. It holds a reference to the caller's list, which must outlive it; BuildLevel reads that
// same list to decide whether the build failed.
class Reporter {
 public:
  Reporter(std::string file, std::vector<std::string>& errors) : file_(std::move(file)), errors_(errors) {}
  void At(int line, const std::string& what) { errors_.push_back(file_ + ":" + std::to_string(line) + ": " + what); }
  void Whole(const std::string& what) { errors_.push_back(file_ + ": " + what); }

 private:
  std::string file_;
  std::vector<std::string>& errors_;
};

std::string Trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return std::string(s.substr(b, e - b));
}

// '#' then a blank (or the end of the line) opens a comment; '#' then anything else is a
// colour such as #e05050, which may stand anywhere on a line.
std::string StripComment(std::string_view line) {
  // In "r = #e05050 10 # brick" the first '#' is followed by 'e' and stays; the second is followed
  // by a blank, so the result is "r = #e05050 10 ", which ReadLines then trims.
  for (size_t i = 0; i < line.size(); ++i)
    if (line[i] == '#' && (i + 1 == line.size() || std::isspace(static_cast<unsigned char>(line[i + 1]))))
      return std::string(line.substr(0, i));
  return std::string(line);
}

std::vector<std::string> Tokens(std::string_view s) {
  std::istringstream in{std::string(s)};
  std::vector<std::string> out;
  for (std::string t; in >> t;) out.push_back(t);
  return out;
}

// A colour token is one cell; any other token is one cell per character, so "r r ." and
// "rr." are the same row.
std::vector<std::string> SplitCells(std::string_view s) {
  std::vector<std::string> cells;
  for (const std::string& t : Tokens(s)) {
    // Only a token that starts with '#' is kept whole. A colour glued to a symbol, as in
    // "r#e05050", falls apart into eight one-character cells, so colours need blanks around them.
    if (t[0] == '#') {
      cells.push_back(t);
      continue;
    }
    for (char c : t) cells.emplace_back(1, c);
  }
  return cells;
}

std::optional<Rgb> ParseColour(std::string_view t) {
  // The fixed length of 7 keeps the three two-digit reads below inside the token.
  if (t.size() != 7 || t[0] != '#') return std::nullopt;
  Rgb c{};
  for (int i = 0; i < 3; ++i) {
    const char* first = t.data() + 1 + 2 * i;
    auto [end, ec] = std::from_chars(first, first + 2, c[static_cast<size_t>(i)], 16);
    // The end is checked as well as the error code because from_chars stops quietly at the first
    // character that is no hex digit: in "#0g0000" the first pair would otherwise pass as 0.
    if (ec != std::errc() || end != first + 2) return std::nullopt;
  }
  return c;
}

std::optional<int32_t> ParseInt(std::string_view t) {
  int32_t v = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  // The whole token must be the number, so "10x", "2 3" and an empty string are refused, as is a
  // number too large for 32 bits. A leading minus is accepted, and callers check the range
  // themselves.
  if (ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
  return v;
}

bool IsSymbol(char c) {
  // The four excluded characters already have a meaning in a source: '.' is an empty cell, '#'
  // starts a colour or a comment, ':' ends a key and '=' splits a palette entry.
  return std::isgraph(static_cast<unsigned char>(c)) && c != '.' && c != '#' && c != ':' && c != '=';
}

std::string ColourText(const Rgb& c) {
  // Room for '#', six hex digits and the closing null.
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%02x%02x%02x", c[0], c[1], c[2]);
  return buf;
}

// "r = #e05050 10": the value is optional here; whether it is required depends on the mode.
std::optional<PaletteEntry> ParseEntry(const std::string& s, int line, Reporter& err) {
  size_t eq = s.find('=');
  if (eq == std::string::npos) {
    err.At(line, "expected 'symbol = #rrggbb [value]', e.g. 'r = #e05050 10'");
    return std::nullopt;
  }
  std::string symbol = Trim(std::string_view(s).substr(0, eq));
  std::vector<std::string> rest = Tokens(std::string_view(s).substr(eq + 1));
  // Each failure below is reported once and ends the parse, so a caller receives either a complete
  // entry or nothing.
  PaletteEntry e;
  e.line = line;
  if (symbol.size() != 1 || !IsSymbol(symbol[0])) {
    err.At(line, "'" + symbol + "' is not a symbol: use one character other than . # : =");
    return std::nullopt;
  }
  e.symbol = symbol[0];
  // Covers "r =" with nothing after it, where rest[0] would not exist.
  std::optional<Rgb> colour = rest.empty() ? std::nullopt : ParseColour(rest[0]);
  if (!colour) {
    err.At(line, "expected a colour written #rrggbb after '='");
    return std::nullopt;
  }
  e.colour = *colour;
  if (rest.size() >= 2) {
    e.value = ParseInt(rest[1]);
    if (!e.value) {
      err.At(line, "'" + rest[1] + "' is not a whole number");
      return std::nullopt;
    }
  }
  if (rest.size() > 2) {
    err.At(line, "unexpected '" + rest[2] + "' after the value");
    return std::nullopt;
  }
  return e;
}

bool IsValidName(const std::string& n) {
  return !n.empty() && std::all_of(n.begin(), n.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
  });
}

// A key line is "word: rest" with a lower-case word; grid rows never hold ':'.
std::optional<std::pair<std::string, std::string>> KeyOf(const std::string& s) {
  // A word with a capital, such as "Grid:", is not taken as a key; ReadLines then treats the line
  // as content of the open section.
  size_t colon = s.find(':');
  if (colon == std::string::npos || colon == 0) return std::nullopt;
  std::string key = s.substr(0, colon);
  if (!std::all_of(key.begin(), key.end(), [](char c) { return c >= 'a' && c <= 'z'; })) return std::nullopt;
  return std::make_pair(key, Trim(std::string_view(s).substr(colon + 1)));
}

// Handles one "key: rest" line; returns the section the following lines belong to.
Section ReadKey(const std::string& key, const std::string& rest, int line, Source& src, Reporter& err) {
  // Opens a block. Even after an error it returns the section, so the rows below are still read as
  // rows and do not each raise a misleading error of their own. Rows of a repeated block are added
  // to those of the first, but the reported error already stops the build.
  auto blockStart = [&](int& keyLine, Section s) {
    if (!rest.empty()) err.At(line, "'" + key + ":' starts a block; put its rows on the lines below");
    if (keyLine != 0)
      err.At(line, "a second '" + key + ":' block (the first is on line " + std::to_string(keyLine) + ")");
    keyLine = line;
    return s;
  };
  if (key == "name") {
    if (IsValidName(rest))
      src.name = rest;
    else
      err.At(line, "the name '" + rest + "' must be letters, digits, '_' or '-' (it names the PNG files)");
  } else if (key == "mode") {
    if (rest == "colour" || rest == "color")
      src.mode = LevelMode::Colour;
    else if (rest == "brightness")
      src.mode = LevelMode::Brightness;
    else
      err.At(line, "mode '" + rest + "' is unknown: use colour or brightness");
  } else if (key == "padding") {
    std::optional<int32_t> p = ParseInt(rest);
    // Zero is a valid padding; on a bad value the default stays, and the error keeps the level
    // from being built.
    if (p && *p >= 0)
      src.padding = *p;
    else
      err.At(line, "padding must be a whole number of cells, 0 or more");
  } else if (key == "inverse") {
    src.inverseLine = line;
    if (rest == "yes" || rest == "true")
      src.inverse = true;
    else if (rest == "no" || rest == "false")
      src.inverse = false;
    else
      err.At(line, "inverse must be yes or no");
  } else if (key == "unbreakable") {
    if (src.unbreakable) err.At(line, "a second 'unbreakable:' (one colour marks every unbreakable brick)");
    if (std::optional<PaletteEntry> e = ParseEntry(rest, line, err)) {
      if (e->value) err.At(line, "unbreakable bricks have no value; write 'unbreakable: X = #404040'");
      // Stored even after the complaint about a value, so that cells using the symbol are not
      // reported as unknown too.
      src.unbreakable = e;
    }
  } else if (key == "palette") {
    return blockStart(src.paletteLine, Section::Palette);
  } else if (key == "grid") {
    return blockStart(src.gridLine, Section::Grid);
  } else if (key == "movement") {
    return blockStart(src.movementLine, Section::Movement);
  } else if (key == "picture") {
    return blockStart(src.pictureLine, Section::Picture);
  } else {
    err.At(line,
           "unknown key '" + key + "' (name, mode, padding, inverse, palette, unbreakable, grid, movement, picture)");
  }
  // Single-line keys, and unknown ones, close whatever block was open. A 'padding: 3' between grid
  // rows therefore leaves the rows after it outside any block, and ReadLines reports them.
  return Section::None;
}

void ReadLines(std::string_view text, Source& src, Reporter& err) {
  Section section = Section::None;
  int line = 0;
  std::istringstream in{std::string(text)};
  for (std::string raw; std::getline(in, raw);) {
    // Counts blank and comment lines too, so the numbers in messages match those in an editor.
    ++line;
    std::string s = Trim(StripComment(raw));
    // A blank line does not end a block and adds no row to it. An empty row of the map must be
    // written out in dots.
    if (s.empty()) continue;
    // Keys are tried first in every section, which is how a block ends: there is no closing mark.
    if (auto kv = KeyOf(s)) {
      section = ReadKey(kv->first, kv->second, line, src, err);
      continue;
    }
    switch (section) {
      case Section::None:
        err.At(line, "expected 'key: value' here (rows belong under grid:, movement: or picture:)");
        break;
      case Section::Palette:
        if (std::optional<PaletteEntry> e = ParseEntry(s, line, err)) src.palette.push_back(*e);
        break;
      case Section::Grid:
        src.grid.push_back({SplitCells(s), line});
        break;
      case Section::Movement:
        src.movement.push_back({SplitCells(s), line});
        break;
      case Section::Picture:
        src.picture.push_back({SplitCells(s), line});
        break;
    }
  }
}

// Symbols and colours must be unique: the game matches bricks to palette entries by colour,
// so two entries of one colour would silently give every such brick the right-hand value.
void CheckEntriesDistinct(const Source& src, Reporter& err) {
  std::vector<const PaletteEntry*> all;
  for (const PaletteEntry& e : src.palette) all.push_back(&e);
  // Added last, so a clash with the palette is reported on the unbreakable line even when that
  // line stands above the palette.
  if (src.unbreakable) all.push_back(&*src.unbreakable);
  for (size_t i = 0; i < all.size(); ++i)
    for (size_t j = 0; j < i; ++j) {
      // Entries equal in both symbol and colour get only the symbol message.
      if (all[i]->symbol == all[j]->symbol)
        err.At(all[i]->line,
               std::string("symbol '") + all[i]->symbol + "' is already used on line " + std::to_string(all[j]->line));
      else if (all[i]->colour == all[j]->colour)
        err.At(all[i]->line, "colour " + ColourText(all[i]->colour) + " is already used by '" + all[j]->symbol +
                                 "' on line " + std::to_string(all[j]->line) +
                                 "; bricks are told apart by colour alone");
    }
}

// Every row as wide as the first; returns that width, or 0 when there are no rows.
int CheckRectangular(const std::vector<Row>& rows, const char* block, Reporter& err) {
  if (rows.empty()) return 0;
  const size_t w = rows[0].cells.size();
  for (const Row& r : rows)
    if (r.cells.size() != w)
      err.At(r.line, std::string("this ") + block + " row has " + std::to_string(r.cells.size()) +
                         " cells, the first (line " + std::to_string(rows[0].line) + ") has " + std::to_string(w));
  // Still the first row's width when other rows differ: the error is recorded, and the caller
  // decides whether to go on.
  return static_cast<int>(w);
}

void RejectBlock(int keyLine, const std::string& what, Reporter& err) {
  // Silent when the key never appeared, since its line is then 0.
  if (keyLine != 0) err.At(keyLine, what);
}

// Bytes of an image, top row first, written by (x, row from the top).
struct Canvas {
  int w, h;
  std::vector<uint8_t> bytes;
  // Zero-filled, so a pixel that is not set stays fully transparent, which is how an empty cell is
  // stored.
  Canvas(int w_, int h_) : w(w_), h(h_), bytes(static_cast<size_t>(w_ * h_ * 4), 0) {}
  void Set(int x, int rowFromTop, const Rgb& c, uint8_t a) {
    // Four bytes a pixel: at width 8, x = 3 in row 2 starts at byte (2 * 8 + 3) * 4 = 76. The
    // position must lie on the canvas; the builders settle their sizes before painting.
    size_t i = static_cast<size_t>((rowFromTop * w + x) * 4);
    bytes[i] = c[0], bytes[i + 1] = c[1], bytes[i + 2] = c[2], bytes[i + 3] = a;
  }
  // Moves the bytes out, so this is the last use of a canvas.
  Image Take() { return Image::FromRgba8(w, h, std::move(bytes)); }
};

bool CheckSize(int w, int h, int line, Reporter& err) {
  // Called before a Canvas is made, so an oversized map is reported instead of allocated.
  if (w <= kMaxImageSide && h <= kMaxImageSide) return true;
  err.At(line, "the map would be " + std::to_string(w) + "x" + std::to_string(h) + ", larger than the game reads (" +
                   std::to_string(kMaxImageSide) + " a side)");
  return false;
}

// The colour-mode movement map: the reference row over the level's palette row, an unused
// row over its value row, then one pixel per cell.
std::optional<Image> BuildMovement(const Source& src, int w, Reporter& err) {
  // Without a movement: block the level simply has no movement map. The same empty result after a
  // size problem comes with a reported error, so BuildLevel can tell the two apart.
  if (src.movementLine == 0) return std::nullopt;
  if (w < kMovementMinWidth)
    err.At(src.movementLine,
           "moving bricks need a grid at least " + std::to_string(kMovementMinWidth) +
               " columns wide (the movement map keeps four reference colours at each end); this one has " +
               std::to_string(w));
  if (src.movement.size() != src.grid.size())
    err.At(src.movement.empty() ? src.movementLine : src.movement.back().line,
           "the movement block has " + std::to_string(src.movement.size()) + " rows, the grid has " +
               std::to_string(src.grid.size()));
  const int mw = CheckRectangular(src.movement, "movement", err);
  if (!src.movement.empty() && mw != w)
    err.At(src.movement[0].line,
           "movement rows have " + std::to_string(mw) + " cells, grid rows have " + std::to_string(w));
  // The checks above all run before this stop, so every size problem of the block is reported
  // together.
  if (w < kMovementMinWidth || src.movement.size() != src.grid.size() || mw != w) return std::nullopt;

  // Two rows more than the grid, the same height as the level map, so a cell has the same pixel
  // position in both images.
  Canvas c(w, static_cast<int>(src.grid.size()) + 2);
  for (const MoveReference& m : kMoveReferences)
    c.Set(m.fromLeft >= 0 ? m.fromLeft : w - m.fromRight, 0, m.colour, 255);
  for (size_t r = 0; r < src.movement.size(); ++r) {
    const Row& row = src.movement[r];
    for (int x = 0; x < w && x < static_cast<int>(row.cells.size()); ++x) {
      const std::string& cell = row.cells[static_cast<size_t>(x)];
      if (cell == ".") continue;
      auto ref = std::find_if(kMoveReferences.begin(), kMoveReferences.end(),
                              [&](const MoveReference& m) { return cell.size() == 1 && cell[0] == m.symbol; });
      // An unknown symbol is reported and skipped, so the rest of the row is still checked.
      if (ref == kMoveReferences.end()) {
        err.At(row.line,
               "unknown movement '" + cell + "' (. static, L R F B, q=ForLeft e=ForRight z=BackLeft c=BackRight)");
        continue;
      }
      const std::string& brick = src.grid[r].cells[static_cast<size_t>(x)];
      if (brick == ".")
        err.At(row.line, "column " + std::to_string(x + 1) + " moves but the grid has no brick there");
      else if (src.unbreakable && brick.size() == 1 && brick[0] == src.unbreakable->symbol)
        err.At(row.line, "column " + std::to_string(x + 1) + " is an unbreakable brick, and those never move");
      else
        c.Set(x, static_cast<int>(r) + 2, ref->colour, 255);
    }
  }
  return c.Take();
}

std::optional<BuiltLevel> BuildColour(const Source& src, Reporter& err) {
  RejectBlock(src.pictureLine, "picture: is for brightness levels ('mode: brightness'); colour levels use grid:", err);
  // Passes the line of a plain key, not of a block: any inverse: line is refused here, 'no'
  // included.
  RejectBlock(src.inverseLine, "inverse only matters in brightness mode", err);
  if (src.gridLine == 0 || src.grid.empty()) {
    err.Whole("no grid: block with rows; a colour level needs one");
    return std::nullopt;
  }
  if (src.palette.empty()) {
    // There may be no palette: line to point at; the grid's line is known to exist by now.
    err.At(src.paletteLine ? src.paletteLine : src.gridLine,
           "a colour level needs a palette: block of at least one 'symbol = #rrggbb value'");
    return std::nullopt;
  }
  std::vector<uint8_t> alphas;
  for (const PaletteEntry& e : src.palette) {
    std::optional<uint8_t> a = e.value ? AlphaForValue(*e.value) : std::nullopt;
    if (!e.value)
      err.At(e.line, std::string("'") + e.symbol + "' has no value; write e.g. '" + e.symbol + " = " +
                         ColourText(e.colour) + " 10'");
    else if (!a)
      err.At(e.line, "the value " + std::to_string(*e.value) +
                         " cannot be stored in the map: it holds multiples of 5 from 0 to 100 (the stage's DamageMin "
                         "is then taken off)");
    // Pushed even for a refused value, so that alphas[i] always belongs to palette[i].
    alphas.push_back(a.value_or(0));
  }
  const int w = CheckRectangular(src.grid, "grid", err);
  const int h = static_cast<int>(src.grid.size()) + 2;
  // The extra column is needed even without unbreakable bricks, because the game takes the
  // top-right pixel as their colour. Three colours fill x 0 to 2 and need a width of 4; at width 3
  // the third colour would itself mark unbreakable bricks.
  const int needed = static_cast<int>(src.palette.size()) + 1;
  if (w < needed)
    err.At(src.gridLine, "the grid is " + std::to_string(w) + " columns wide but the palette row needs " +
                             std::to_string(needed) + ": " + std::to_string(src.palette.size()) +
                             " colours and the top-right pixel, kept for the unbreakable colour");
  // CheckSize stands first so that its message is given even when the grid is also too narrow.
  // Painting must not start in either case.
  if (!CheckSize(w, h, src.gridLine, err) || w < needed) return std::nullopt;

  Canvas c(w, h);
  for (size_t i = 0; i < src.palette.size(); ++i) {
    const PaletteEntry& e = src.palette[i];
    c.Set(static_cast<int>(i), 0, e.colour, 255);
    // The value travels in the alpha of the second row, under its colour. A value of 0 needs no
    // pixel, since an untouched one already has alpha 0.
    if (alphas[i] != 0) c.Set(static_cast<int>(i), 1, e.colour, alphas[i]);
  }
  if (src.unbreakable) c.Set(w - 1, 0, src.unbreakable->colour, 255);
  for (size_t r = 0; r < src.grid.size(); ++r) {
    const Row& row = src.grid[r];
    // A ragged grid has been reported but still gets here, so x is held within the row's own cells
    // as well as the width.
    for (int x = 0; x < w && x < static_cast<int>(row.cells.size()); ++x) {
      const std::string& cell = row.cells[static_cast<size_t>(x)];
      if (cell == ".") continue;
      // Only one-character cells can match. A #rrggbb cell, which a picture may hold, ends up as
      // an unknown symbol in a grid.
      const PaletteEntry* e = nullptr;
      for (const PaletteEntry& p : src.palette)
        if (cell.size() == 1 && cell[0] == p.symbol) e = &p;
      if (src.unbreakable && cell.size() == 1 && cell[0] == src.unbreakable->symbol) e = &*src.unbreakable;
      if (e)
        c.Set(x, static_cast<int>(r) + 2, e->colour, 255);
      else
        err.At(row.line,
               "unknown symbol '" + cell + "' in column " + std::to_string(x + 1) + " ('.' is an empty cell)");
    }
  }
  BuiltLevel level;
  // Needs the width found above and compares its rows with the grid's. Its errors land in the same
  // list, so a bad movement block fails the whole level.
  level.movementMap = BuildMovement(src, w, err);
  level.levelMap = c.Take();
  return level;
}

// The picture is the map itself, one pixel per cell with no palette or value rows above it, so the
// height is just the number of rows and there is no least width. Palette symbols serve only as
// short names for colours and are not stored.
std::optional<BuiltLevel> BuildBrightness(const Source& src, Reporter& err) {
  RejectBlock(src.gridLine, "grid: is for colour levels; brightness levels draw a picture: block", err);
  RejectBlock(src.movementLine, "brightness levels never move; drop the movement: block", err);
  if (src.unbreakable) err.At(src.unbreakable->line, "brightness levels have no unbreakable bricks");
  for (const PaletteEntry& e : src.palette)
    if (e.value) err.At(e.line, "brightness levels read no values: the counter comes from the colour's brightness");
  if (src.pictureLine == 0 || src.picture.empty()) {
    err.Whole("no picture: block with rows; a brightness level needs one");
    return std::nullopt;
  }
  const int w = CheckRectangular(src.picture, "picture", err);
  const int h = static_cast<int>(src.picture.size());
  if (!CheckSize(w, h, src.pictureLine, err)) return std::nullopt;

  Canvas c(w, h);
  for (size_t r = 0; r < src.picture.size(); ++r) {
    const Row& row = src.picture[r];
    for (int x = 0; x < w && x < static_cast<int>(row.cells.size()); ++x) {
      const std::string& cell = row.cells[static_cast<size_t>(x)];
      if (cell == ".") continue;
      // A cell is either a seven-character colour or a single symbol, so at most one of the two
      // lookups can succeed.
      std::optional<Rgb> colour = ParseColour(cell);
      for (const PaletteEntry& p : src.palette)
        if (cell.size() == 1 && cell[0] == p.symbol) colour = p.colour;
      if (colour)
        c.Set(x, static_cast<int>(r), *colour, 255);
      else
        err.At(row.line,
               "'" + cell + "' in column " + std::to_string(x + 1) + " is neither #rrggbb, a palette symbol nor '.'");
    }
  }
  BuiltLevel level;
  level.levelMap = c.Take();
  return level;
}

}  // namespace

int32_t ValueFromAlpha(uint8_t alpha) {
  // As the game reads it: the channel as a float 0..1, so 26 gives 10.19.. and not 10.2.
  return maprules::PaletteValue(static_cast<float>(alpha) / 255.0f);
}

std::optional<uint8_t> AlphaForValue(int32_t value) {
  // Must come before the cast: 101 would give 258, which wraps to 2 in a byte.
  if (value < 0 || value > 100) return std::nullopt;
  // Rounds to the nearest step of 1/255: 10 gives (2550 + 50) / 100 = 26, and 50 gives 128.
  const auto alpha = static_cast<uint8_t>((value * 255 + 50) / 100);
  // Refuses a value the game would read differently. For example, 7 becomes alpha 18, which reads
  // back as 5.
  if (ValueFromAlpha(alpha) != value) return std::nullopt;
  return alpha;
}

BuildResult BuildLevel(std::string_view text, const std::string& fileName) {
  BuildResult result;
  Reporter err(fileName, result.errors);
  Source src;
  // Set before reading so that a name: line can replace it. The check further down covers a stem
  // that is no valid name, such as one with a blank in it.
  src.name = std::filesystem::path(fileName).stem().string();
  ReadLines(text, src, err);
  CheckEntriesDistinct(src, err);
  std::optional<BuiltLevel> level = src.mode == LevelMode::Colour ? BuildColour(src, err) : BuildBrightness(src, err);
  if (!IsValidName(src.name)) err.Whole("give the level a 'name:' of letters, digits, '_' or '-'");
  // All or nothing: a builder may return a level although it reported errors, and that level is
  // dropped here.
  if (!result.errors.empty() || !level) {
    // Keeps the promise that a result without a level has at least one message; callers read
    // errors.front() without looking first.
    if (result.errors.empty()) err.Whole("nothing was built");
    return result;
  }
  level->name = src.name;
  level->mode = src.mode;
  level->padding = src.padding;
  level->inverse = src.inverse;
  result.level = std::move(level);
  return result;
}

BuildResult BuildLevelFile(const std::filesystem::path& source) {
  // 1 MiB, the limit handed to ReadTextFile.
  constexpr size_t kMaxSourceBytes = size_t{1} << 20;
  std::string why;
  std::optional<std::string> text = ReadTextFile(source, kMaxSourceBytes, &why);
  if (!text) {
    BuildResult r;
    r.errors.push_back(source.string() + ": cannot be read (" + why + ")");
    return r;
  }
  // The path serves twice: as the prefix of every message and, through its stem, as the default
  // name of the level.
  return BuildLevel(*text, source.string());
}

// StageEntryJson takes its file names from this function and the next, so a catalogue entry and
// the images keep agreeing if the naming changes.
std::string LevelMapFileName(const BuiltLevel& level) { return level.name + ".png"; }
std::string MovementMapFileName(const BuiltLevel& level) { return level.name + "_move.png"; }

// Returns one line of JSON, with MovementMap left out when nothing moves. The name needs no
// escaping because BuildLevel admits only letters, digits, '_' and '-'; levelsDir is inserted as
// given, and an empty one adds no slash.
std::string StageEntryJson(const BuiltLevel& level, const std::string& levelsDir) {
  const std::string prefix = levelsDir.empty() ? "" : levelsDir + "/";
  std::string s = "{\"LevelMap\": \"" + prefix + LevelMapFileName(level) + "\"";
  if (level.movementMap) s += ", \"MovementMap\": \"" + prefix + MovementMapFileName(level) + "\"";
  s += ", \"AllSidePadding\": " + std::to_string(level.padding);
  s += std::string(", \"InverseDamage\": ") + (level.inverse ? "true" : "false") + "}";
  return s;
}

}  // namespace bv::leveltext
