// level_tool: builds level PNGs from their text sources and draws previews of level PNGs.
// See docs/levels.md.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "tools/level_text.h"
#include "tools/level_tool_preview.h"

namespace {

namespace fs = std::filesystem;
using namespace bv::leveltext;

constexpr const char* kUsage =
    "usage:\n"
    "  level_tool build SRC.txt OUT_DIR\n"
    "      writes OUT_DIR/<name>.png (and <name>_move.png when the source has movement)\n"
    "      and prints the level's stages.json entry\n"
    "  level_tool preview LEVEL.png [MOVEMENT.png] OUT.png [options]\n"
    "      draws the level as the game reads it: colours, counters, unbreakable and moving bricks\n"
    "  level_tool --help | -h\n"
    "      prints this text\n"
    "\n"
    "preview options, as the level's stage sets them in stages.json:\n"
    "  --brightness MIN MAX  a brightness stage (DamageByBrightess) with MinMaxDamage MIN..MAX\n"
    "                        (default: a colour stage, counters from the palette)\n"
    "  --inverse             with --brightness: the level's InverseDamage (default off)\n"
    "  --damage-min N        a colour stage's DamageMin (default 0)\n"
    "  --cell PIXELS         the preview's cell size, 8 to 128 (default 32)\n"
    "\n"
    "docs/levels.md explains the source format and how to add a level.\n";

// Bad command lines exit with 2, while a level that fails to build, load or save exits with 1, so
// scripts can tell the two apart. The full usage text follows the reason on the error stream.
int Usage(const std::string& why) {
  std::cerr << "level_tool: " << why << "\n" << kUsage;
  return 2;
}

bool Save(const bv::Image& image, const fs::path& file) {
  std::string error;
  if (bv::SavePng(image, file, &error)) return true;
  std::cerr << "level_tool: " << error << "\n";
  return false;
}

// Every message from the builder is printed first, then a result without a level ends the run
// before anything is written. The stages.json entry goes to standard output only once each needed
// image is saved, so a failed run prints none. A level map already saved stays on disk if saving
// its movement map fails.
int Build(const fs::path& source, const fs::path& outDir) {
  BuildResult r = BuildLevelFile(source);
  for (const std::string& e : r.errors) std::cerr << e << "\n";
  if (!r.level) return 1;
  std::error_code ec;
  // The overload taking an error code doesn't throw. Its result isn't examined here, so a
  // directory that can't be made is left for the saves below to report.
  fs::create_directories(outDir, ec);
  if (!Save(r.level->levelMap, outDir / LevelMapFileName(*r.level))) return 1;
  if (r.level->movementMap && !Save(*r.level->movementMap, outDir / MovementMapFileName(*r.level))) return 1;
  std::cout << "wrote " << (outDir / LevelMapFileName(*r.level)).string()
            << (r.level->movementMap ? " and " + MovementMapFileName(*r.level) : "") << "\n"
            << StageEntryJson(*r.level, "levels") << "\n";
  return 0;
}

// Gives nothing for an index past the end, so callers can ask for an option's value without
// checking the length first. Text that isn't a number, or doesn't fit an int, makes stoi throw and
// also ends as nothing.
std::optional<int> IntArg(const std::vector<std::string>& args, size_t i) {
  if (i >= args.size()) return std::nullopt;
  try {
    size_t used = 0;
    int v = std::stoi(args[i], &used);
    // stoi stops at the first character it can't use, so the whole argument must have been
    // consumed: "32px" yields 32 with used at 2 of 4 characters, and is rejected.
    if (used == args[i].size()) return v;
  } catch (const std::exception&) {
  }
  return std::nullopt;
}

std::optional<bv::Image> Load(const fs::path& file) {
  bv::ImageLoadResult r = bv::LoadPng(file);
  if (!r.image) std::cerr << "level_tool: " << r.error << "\n";
  return r.image;
}

void PrintSummary(const LevelReading& level) {
  int bricks = 0, unbreakable = 0, moving = 0, off = 0, lo = 0, hi = 0;
  for (const PreviewCell& c : level.cells) {
    if (!c.brick) continue;
    if (c.unbreakable) {
      ++unbreakable;
      continue;
    }
    // The first breakable brick seeds both bounds, which is why bricks is incremented only
    // afterwards. Starting from 0 instead would report 0..40 for a level whose counters run from
    // 20 to 40.
    lo = bricks == 0 ? c.counter : std::min(lo, c.counter);
    hi = bricks == 0 ? c.counter : std::max(hi, c.counter);
    ++bricks;
    moving += c.move != MoveKind::Static;
    off += c.offPalette;
  }
  std::cout << level.width << "x" << level.rows << " grid: " << bricks << " breakable bricks (counters " << lo << ".."
            << hi << ", " << moving << " moving), " << unbreakable << " unbreakable\n";
  if (off > 0)
    std::cout << "warning: " << off
              << " bricks match no palette colour and take the first entry's value (framed in magenta)\n";
  if (bricks > 0 && lo <= 0)
    std::cout << "warning: some counters are 0 or less; raise their values above the stage's DamageMin\n";
}

// Options and file names may be mixed in any order, so the checks that relate them wait until the
// loop has seen everything. The last file name is the output; with three, the middle one is the
// movement map.
int Preview(const std::vector<std::string>& args) {
  std::vector<std::string> files;
  PreviewOptions o;
  bool inverseGiven = false;
  int cell = 32;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--brightness") {
      std::optional<int> lo = IntArg(args, i + 1), hi = IntArg(args, i + 2);
      if (!lo || !hi) return Usage("--brightness needs MIN and MAX counters");
      // Skipping both values here keeps the loop from taking them for file names.
      o.brightness = true, o.minDamage = *lo, o.maxDamage = *hi, i += 2;
    } else if (a == "--inverse") {
      inverseGiven = o.inverse = true;
    } else if (a == "--damage-min") {
      std::optional<int> n = IntArg(args, ++i);
      if (!n) return Usage("--damage-min needs a number");
      o.damageMin = *n;
    } else if (a == "--cell") {
      std::optional<int> n = IntArg(args, ++i);
      if (!n || *n < 8 || *n > 128) return Usage("--cell needs a size from 8 to 128 pixels");
      cell = *n;
    } else if (a.rfind("--", 0) == 0) {
      return Usage("unknown option " + a);
    } else {
      files.push_back(a);
    }
  }
  if (files.size() < 2 || files.size() > 3) return Usage("preview takes LEVEL.png [MOVEMENT.png] OUT.png");
  if (inverseGiven && !o.brightness) return Usage("--inverse only applies with --brightness");
  if (o.brightness && files.size() == 3) return Usage("brightness levels never move; leave out the movement map");
  std::optional<bv::Image> map = Load(files[0]);
  std::optional<bv::Image> movement = files.size() == 3 ? Load(files[1]) : std::nullopt;
  if (!map || (files.size() == 3 && !movement)) return 1;
  // A size mismatch only warns, and the preview is still drawn.
  if (movement && (movement->Width() != map->Width() || movement->Height() != map->Height()))
    std::cout << "warning: the movement map is " << movement->Width() << "x" << movement->Height() << ", the level map "
              << map->Width() << "x" << map->Height() << "; the game reads both at the same cell\n";
  LevelReading level = ReadLevel(*map, movement ? &*movement : nullptr, o);
  // A colour map of height 2 has just its palette and value rows, so it ends here too.
  if (level.rows == 0) {
    std::cerr << "level_tool: " << files[0]
              << " has no grid rows (a colour map needs a palette row, a value row and the grid)\n";
    return 1;
  }
  PrintSummary(level);
  return Save(RenderPreview(level, o, cell), files.back()) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // Help wins wherever it appears, even after a command with wrong arguments, so it is tested
  // before anything else.
  if (std::any_of(args.begin(), args.end(), [](const std::string& a) { return a == "--help" || a == "-h"; })) {
    std::cout << kUsage;
    return 0;
  }
  if (args.empty()) return Usage("say build or preview");
  if (args[0] == "build") return args.size() == 3 ? Build(args[1], args[2]) : Usage("build takes SRC.txt OUT_DIR");
  // The braces build a new vector from the iterator range, leaving out the command word.
  if (args[0] == "preview") return Preview({args.begin() + 1, args.end()});
  return Usage("unknown command " + args[0]);
}
