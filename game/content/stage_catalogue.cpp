#include "game/content/stage_catalogue.h"

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/text_file.h"
#include "game/content/map_rules.h"
#include "game/content/stars.h"

namespace bv {
namespace {

using nlohmann::json;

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
  EntryReader(const json& j, std::string where, std::vector<std::string>& problems)
      : j_(j), where_(std::move(where)), problems_(problems) {}

  // Integers must also lie within [lo, hi]: counts and counters far outside what a level
  // uses would overflow the game's 32-bit arithmetic on them.
  template <class T>
  void Read(const char* key, T& out, long long lo = INT32_MIN, long long hi = INT32_MAX) {
    if (!j_.contains(key) || j_[key].is_null()) return;
    const json& v = j_[key];
    bool ok = false;
    if constexpr (std::is_same_v<T, bool>) {
      ok = v.is_boolean();
    } else if constexpr (std::is_integral_v<T>) {
      if (v.is_number_integer() && !InRange(v, lo, hi)) {
        Problem(std::string("\"") + key + "\" is outside " + std::to_string(lo) + ".." + std::to_string(hi) +
                "; the default is used");
        return;
      }
      ok = v.is_number_integer();
    } else {
      ok = v.is_string();
    }
    if (ok)
      out = v.get<T>();
    else
      Problem(std::string("\"") + key + "\" has the wrong type; the default is used");
  }

  // An integer beyond the signed 64-bit range reads as unsigned; it is out of any range here.
  static bool InRange(const json& v, long long lo, long long hi) {
    if (v.is_number_unsigned()) return v.get<unsigned long long>() <= static_cast<unsigned long long>(hi);
    return v.get<long long>() >= lo && v.get<long long>() <= hi;
  }

  void Problem(const std::string& what) { problems_.push_back(where_ + ": " + what); }
  const json& Json() const { return j_; }
  const std::string& Where() const { return where_; }

 private:
  const json& j_;
  std::string where_;
  std::vector<std::string>& problems_;
};

// A movement map that is missing, not a PNG or larger than a level can be is reported now,
// from its header; its decoding waits for the level's build (a bad one only leaves the
// bricks static).
LevelImage LoadMovementMap(const std::filesystem::path& base, const std::string& rel, EntryReader& r) {
  const std::filesystem::path file = base / rel;
  if (std::string bad = CheckPngHeader(file, maprules::kMaxMapSide); !bad.empty()) {
    r.Problem(std::string("MovementMap: ") + bad);
    return nullptr;
  }
  return LevelImage::FromFile(file, r.Where() + ": MovementMap");
}

// The level map is read whole now, so that a level nobody could play (no brick to break, a
// map cut short) is said at load and never met in play. Empty with `why` set when it cannot
// serve.
LevelImage LoadLevelMap(const std::filesystem::path& base, const std::string& rel, bool brightness, std::string& why) {
  const std::filesystem::path file = base / rel;
  ImageLoadResult loaded = LoadPng(file, maprules::kMaxMapSide);
  if (!loaded.image) {
    why = "LevelMap: " + loaded.error;
    return nullptr;
  }
  const Image& map = *loaded.image;
  const std::string size = std::to_string(map.Width()) + "x" + std::to_string(map.Height());
  if (map.Width() * map.Height() > maprules::kMaxMapCells) {
    why = "LevelMap: " + file.string() + ": the map is " + size + " pixels, more than the " +
          std::to_string(maprules::kMaxMapCells) + " cells a level may have; make it smaller";
    return nullptr;
  }
  if (!maprules::BuildsBreakableBrick(map, brightness)) {
    why = "LevelMap: " + file.string() + ": the " + size + " map builds no brick to break (" +
          (brightness ? "every pixel is transparent" : "no opaque pixel below its palette and value rows but the unbreakable colour") +
          ")";
    return nullptr;
  }
  return LevelImage(std::make_shared<const Image>(std::move(*loaded.image)));
}

// `why` is set when the level cannot be played.
GameLevel ReadLevel(const json& j, const std::filesystem::path& base, bool brightness, EntryReader& r, std::string& why) {
  GameLevel level;
  if (!j.is_object()) {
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

GameStage ReadStage(const json& j, const std::filesystem::path& base, EntryReader&& r,
                    std::vector<std::string>& problems) {
  GameStage s;
  if (!j.is_object()) {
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
  if (j.contains("MinMaxDamage")) {
    const json& m = j["MinMaxDamage"];
    if (m.is_array() && m.size() == 2 && m[0].is_number_integer() && m[1].is_number_integer() &&
        EntryReader::InRange(m[0], -kCounterLimit, kCounterLimit) && EntryReader::InRange(m[1], -kCounterLimit, kCounterLimit))
      s.MinMaxDamage = {m[0].get<int32_t>(), m[1].get<int32_t>()};
    else
      r.Problem("\"MinMaxDamage\" is not a pair of integers within " + std::to_string(kCounterLimit) +
                " either way; (10, 30) is used");
  }
  if (j.contains("AdsUnlockedLevels")) {
    const json& a = j["AdsUnlockedLevels"];
    bool ok = a.is_array();
    if (ok)
      for (const json& v : a) ok = ok && v.is_number_integer();
    if (ok)
      s.AdsUnlockedLevels = a.get<std::vector<int32_t>>();
    else
      r.Problem("\"AdsUnlockedLevels\" is not a list of integers; it is left empty");
  }
  if (j.contains("Levels") && j["Levels"].is_array()) {
    const json& levels = j["Levels"];
    const bool brightness = s.GenerateType == GameStageGeneratorType::DamageByBrightess;
    for (size_t i = 0; i < levels.size(); ++i) {
      EntryReader lr(levels[i], r.Where() + ", level " + std::to_string(i + 1), problems);
      std::string why;
      GameLevel level = ReadLevel(levels[i], base, brightness, lr, why);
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
  json j;
  try {
    j = json::parse(text);
  } catch (const json::exception& e) {
    // The reader's own words give the place ("at line 3, column 14") and what it met there;
    // its tag in brackets means nothing to an author.
    std::string why = e.what();
    if (const size_t at = why.find("] "); why.starts_with("[json.exception") && at != std::string::npos)
      why = why.substr(at + 2);
    c.problems.push_back(name + ": not valid JSON (" + Printable(why, 160) + "); the built-in stage is used");
    c.stages = BuiltInCatalogue();
    return c;
  }
  if (!j.is_object() || !j.contains("stages") || !j["stages"].is_array()) {
    c.problems.push_back(name + ": not a stage catalogue (a JSON object with a \"stages\" list); the built-in stage is used");
    c.stages = BuiltInCatalogue();
    return c;
  }
  const json& stages = j["stages"];
  for (size_t i = 0; i < stages.size(); ++i)
    c.stages.push_back(ReadStage(stages[i], baseDir, EntryReader(stages[i], name + ": stage " + std::to_string(i + 1), c.problems),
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
