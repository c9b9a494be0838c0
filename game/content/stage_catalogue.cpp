#include "game/content/stage_catalogue.h"

#include <nlohmann/json.hpp>

#include "engine/core/json_read.h"
#include "engine/core/log.h"
#include "engine/core/text_file.h"
#include "game/content/map_rules.h"
#include "game/content/stars.h"

namespace bv {
namespace {

// What authored numbers may be. Counters (palette values less DamageMin, the brightness
// range) stay far inside 32 bits; a volley's balls are made at once; a level's padding is
// added to its width in cells.
constexpr long long kCounterLimit = 1000000;
constexpr long long kMinBallCountAdd = -49;  // a volley keeps at least one ball
constexpr long long kMaxBallCountAdd = 10000;
constexpr long long kMaxPadding = 1000;

// Reads an optional member of the expected kind; a wrong kind is a problem, not a crash.
class EntryReader {
 public:
  EntryReader(JsonValue j, std::string where, std::vector<std::string>& problems)
      : j_(j), where_(std::move(where)), problems_(problems) {}

  // Integers must also lie within [lo, hi]: counts and counters far outside what a level
  // uses would overflow the game's 32-bit arithmetic on them.
  template <class T>
  void Read(const char* key, T& out, long long lo = INT32_MIN, long long hi = INT32_MAX) {
    const std::optional<JsonValue> found = j_.Find(key);
    if (!found || found->IsNull()) return;
    const JsonValue v = *found;
    bool ok = false;
    if constexpr (std::is_same_v<T, bool>) {
      ok = v.IsBool();
    } else if constexpr (std::is_integral_v<T>) {
      if (v.IsInteger() && !InRange(v, lo, hi)) {
        Problem(std::string("\"") + key + "\" is outside " + std::to_string(lo) + ".." + std::to_string(hi) +
                "; the default is used");
        return;
      }
      ok = v.IsInteger();
    } else {
      ok = v.IsString();
    }
    if (!ok)
      Problem(std::string("\"") + key + "\" has the wrong type; the default is used");
    else if constexpr (std::is_same_v<T, bool>)
      out = v.Bool();
    else if constexpr (std::is_integral_v<T>)
      out = T(v.Int64());
    else
      out = T(v.String());
  }

  // An integer beyond the signed 64-bit range reads as unsigned; it is out of any range here.
  static bool InRange(JsonValue v, long long lo, long long hi) {
    if (v.IsUnsigned()) return v.Uint64() <= static_cast<unsigned long long>(hi);
    return v.Int64() >= lo && v.Int64() <= hi;
  }

  void Problem(const std::string& what) { problems_.push_back(where_ + ": " + what); }
  const std::string& Where() const { return where_; }

 private:
  JsonValue j_;
  std::string where_;
  std::vector<std::string>& problems_;
};

// `base / rel` as a path joins them (a relative name goes under the folder, an absolute one
// stands alone), kept a string: a path object splits its name into parts each time one is
// made, and the catalogue names every level's images at start.
std::string JoinPath(const std::string& base, const std::string& rel) {
  if (rel.starts_with('/')) return rel;
  if (base.empty() || base.ends_with('/')) return base + rel;
  return base + '/' + rel;
}

// A movement map that is missing, not a PNG or larger than a level can be is reported now,
// from its header; its decoding waits for the level's build (a bad one only leaves the
// bricks static).
LevelImage LoadMovementMap(const std::string& base, const std::string& rel, EntryReader& r) {
  std::string file = JoinPath(base, rel);
  if (std::string bad = CheckPngFileHeader(file, maprules::kMaxMapSide); !bad.empty()) {
    r.Problem(std::string("MovementMap: ") + bad);
    return nullptr;
  }
  return LevelImage::FromFile(std::move(file), r.Where() + ": MovementMap");
}

// The level map is read whole now, so that a level nobody could play (no brick to break, a
// map cut short) is said at load and never met in play. Empty with `why` set when it cannot
// serve.
LevelImage LoadLevelMap(const std::string& base, const std::string& rel, bool brightness, std::string& why) {
  const std::string file = JoinPath(base, rel);
  ImageLoadResult loaded = LoadPngFile(file, maprules::kMaxMapSide);
  if (!loaded.image) {
    why = "LevelMap: " + loaded.error;
    return nullptr;
  }
  const Image& map = *loaded.image;
  const std::string size = std::to_string(map.Width()) + "x" + std::to_string(map.Height());
  if (map.Width() * map.Height() > maprules::kMaxMapCells) {
    why = "LevelMap: " + file + ": the map is " + size + " pixels, more than the " +
          std::to_string(maprules::kMaxMapCells) + " cells a level may have; make it smaller";
    return nullptr;
  }
  if (!maprules::BuildsBreakableBrick(map, brightness)) {
    why = "LevelMap: " + file + ": the " + size + " map builds no brick to break (" +
          (brightness ? "every pixel is transparent" : "no opaque pixel below its palette and value rows but the unbreakable colour") +
          ")";
    return nullptr;
  }
  return LevelImage(std::make_shared<const Image>(std::move(*loaded.image)));
}

// `why` is set when the level cannot be played.
GameLevel ReadLevel(JsonValue j, const std::string& base, bool brightness, EntryReader& r, std::string& why) {
  GameLevel level;
  if (!j.IsObject()) {
    why = "is not an object";
    return level;
  }
  std::string map, movement;
  r.Read("LevelMap", map);
  r.Read("MovementMap", movement);
  r.Read("AllSidePadding", level.AllSidePadding, INT32_MIN, kMaxPadding);
  r.Read("InverseDamage", level.InverseDamage);
  level.LevelMapPath = map;
  if (map.empty())
    why = "has no \"LevelMap\"";
  else
    level.LevelMap = LoadLevelMap(base, map, brightness, why);
  if (!movement.empty()) level.MovementMap = LoadMovementMap(base, movement, r);
  if (level.AllSidePadding < 0) {
    r.Problem("\"AllSidePadding\" is negative; 0 is used");
    level.AllSidePadding = 0;
  }
  return level;
}

GameStage ReadStage(JsonValue j, const std::string& base, EntryReader&& r,
                    std::vector<std::string>& problems) {
  GameStage s;
  if (!j.IsObject()) {
    // With the built-in level, as a stage without levels gets: a stage of none could only
    // be entered to find nothing to play.
    r.Problem("is not an object; a default stage of the built-in level is used");
    s.Levels = BuiltInCatalogue()[0].Levels;
    return s;
  }
  r.Read("StageName", s.StageName);
  r.Read("DamageMin", s.DamageMin, -kCounterLimit, kCounterLimit);
  r.Read("BallCountAdd", s.BallCountAdd, kMinBallCountAdd, kMaxBallCountAdd);
  r.Read("Locked", s.Locked);
  r.Read("UnlockedLevels", s.UnlockedLevels);
  std::string type = "DamageByPixel";
  r.Read("GenerateType", type);
  if (type == "DamageByPixel") {
    s.GenerateType = GameStageGeneratorType::DamageByPixel;
  } else if (type == "DamageByBrightess") {
    s.GenerateType = GameStageGeneratorType::DamageByBrightess;
  } else {
    // A stage whose levels built nothing could never be cleared.
    r.Problem("\"GenerateType\" '" + Printable(type, 60) +
              "' is unknown (DamageByPixel or DamageByBrightess); DamageByPixel is used");
    s.GenerateType = GameStageGeneratorType::DamageByPixel;
  }
  if (const std::optional<JsonValue> m = j.Find("MinMaxDamage")) {
    const auto inRange = [](JsonValue v) { return v.IsInteger() && EntryReader::InRange(v, -kCounterLimit, kCounterLimit); };
    bool ok = m->IsArray() && m->Size() == 2;
    int32_t pair[2] = {};
    size_t k = 0;
    for (JsonValue v : *m) {
      ok = ok && inRange(v);
      if (ok) pair[k++] = int32_t(v.Int64());
    }
    if (ok)
      s.MinMaxDamage = {pair[0], pair[1]};
    else
      r.Problem("\"MinMaxDamage\" is not a pair of integers within " + std::to_string(kCounterLimit) +
                " either way; (10, 30) is used");
  }
  if (const std::optional<JsonValue> a = j.Find("AdsUnlockedLevels")) {
    bool ok = a->IsArray();
    for (JsonValue v : *a) ok = ok && v.IsInteger();
    if (ok)
      for (JsonValue v : *a) s.AdsUnlockedLevels.push_back(int32_t(v.Int64()));
    else
      r.Problem("\"AdsUnlockedLevels\" is not a list of integers; it is left empty");
  }
  if (const std::optional<JsonValue> levels = j.Find("Levels"); levels && levels->IsArray()) {
    const bool brightness = s.GenerateType == GameStageGeneratorType::DamageByBrightess;
    size_t i = 0;
    for (JsonValue entry : *levels) {
      EntryReader lr(entry, r.Where() + ", level " + std::to_string(++i), problems);
      std::string why;
      GameLevel level = ReadLevel(entry, base, brightness, lr, why);
      if (!why.empty()) {
        // Kept in its place, so that the levels after it keep their numbers and the stored
        // progress that counts them.
        lr.Problem(why + "; the level cannot be played, so the built-in level stands in for it");
        level = BuiltInCatalogue()[0].Levels[0];
      }
      s.Levels.push_back(std::move(level));
    }
  }
  if (s.Levels.empty()) {
    r.Problem("has no levels; a built-in level is used so the stage stays playable");
    s.Levels = BuiltInCatalogue()[0].Levels;
  }
  return s;
}

}  // namespace

std::vector<GameStage> BuiltInCatalogue() {
  // A 7x6 pixel-mode map: palette red=10, blue=20 over the value row, three rows of bricks.
  const int w = 7, h = 6;
  std::vector<uint8_t> px(static_cast<size_t>(w * h * 4), 0);
  auto set = [&](int x, int yFromBottom, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    size_t i = static_cast<size_t>(((h - 1 - yFromBottom) * w + x) * 4);
    px[i] = r, px[i + 1] = g, px[i + 2] = b, px[i + 3] = a;
  };
  set(0, h - 1, 230, 80, 80, 255);   // palette: red
  set(1, h - 1, 80, 120, 230, 255);  // palette: blue
  set(0, h - 2, 0, 0, 0, 26);        // value 10
  set(1, h - 2, 0, 0, 0, 51);        // value 20
  for (int y = 1; y <= 3; ++y)
    for (int x = 0; x < w; ++x)
      if ((x + y) % 2 == 0) set(x, y, y == 3 ? 80 : 230, y == 3 ? 120 : 80, y == 3 ? 230 : 80, 255);
  GameLevel level;
  level.LevelMap = std::make_shared<const Image>(Image::FromRgba8(w, h, std::move(px)));
  level.AllSidePadding = 2;
  level.LevelMapPath = "(built in)";
  GameStage stage;
  stage.StageName = "Practice";
  stage.Locked = false;
  stage.UnlockedLevels = 1;
  stage.Levels.push_back(std::move(level));
  return {stage};
}

StageCatalogue ParseStageCatalogue(std::string_view text, const std::filesystem::path& baseDir,
                                   const std::string& name) {
  StageCatalogue c;
  const std::optional<JsonDocument> doc = JsonDocument::Parse(text);
  if (!doc) {
    // nlohmann/json, which refuses exactly what the lean reader refuses, says where ("at
    // line 3, column 14") and what it met there; its tag in brackets means nothing to an
    // author.
    std::string why = "refused";
    try {
      const nlohmann::json unused = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
      why = e.what();
    }
    if (const size_t at = why.find("] "); why.starts_with("[json.exception") && at != std::string::npos)
      why = why.substr(at + 2);
    c.problems.push_back(name + ": not valid JSON (" + Printable(why, 160) + "); the built-in stage is used");
    c.stages = BuiltInCatalogue();
    return c;
  }
  const JsonValue j = doc->Root();
  const std::optional<JsonValue> stages = j.Find("stages");
  if (!stages || !stages->IsArray()) {
    c.problems.push_back(name + ": not a stage catalogue (a JSON object with a \"stages\" list); the built-in stage is used");
    c.stages = BuiltInCatalogue();
    return c;
  }
  const std::string base = baseDir.string();
  size_t i = 0;
  for (JsonValue stage : *stages)
    c.stages.push_back(ReadStage(stage, base, EntryReader(stage, name + ": stage " + std::to_string(++i), c.problems),
                                 c.problems));
  if (c.stages.empty()) {
    c.problems.push_back(name + ": the \"stages\" list is empty; the built-in stage is used");
    c.stages = BuiltInCatalogue();
  }
  return c;
}

StageCatalogue LoadStageCatalogue(const std::filesystem::path& file) {
  // The shipped catalogue is a few KiB; this leaves room for hundreds of stages.
  constexpr size_t kMaxCatalogueBytes = size_t{4} << 20;
  std::string why;
  std::optional<std::string> text = ReadTextFile(file, kMaxCatalogueBytes, &why);
  if (!text) {
    StageCatalogue c;
    c.problems.push_back(file.string() + ": cannot be read (" + why + "); the built-in stage is used (check --content)");
    c.stages = BuiltInCatalogue();
    return c;
  }
  StageCatalogue c = ParseStageCatalogue(*text, file.parent_path(), file.string());
  LoadStarBars(c.stages, file.parent_path() / "stars.json", c.problems);
  return c;
}

}  // namespace bv
