/*
 * Turns the running scene into one JSON text and supplies the script commands that act on it.
 * GameSnapshot only reads: it gathers the state of the controller, the objects in play, the
 * interface, the preferences and the console, partly through small helpers that each return a JSON
 * value. GameScriptHooks passes that function on with two pointer verbs, which find their targets
 * in the same scene and answer with an empty string on success or a message on failure. Keys keep
 * the order in which they are added.
 */
#include "game/assembly/game_snapshot.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/input/script.h"
#include "engine/prefs/preference_store.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/text_label.h"
#include "engine/scene/scene.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_layout.h"
#include "game/assembly/main_scene.h"
#include "game/ball/ball.h"
#include "game/brick/brick.h"
#include "game/content/stars.h"
#include "game/level/end_panel.h"
#include "game/level/game_controller.h"

namespace bv {
namespace {

using Json = nlohmann::ordered_json;

Json Vec(Vector3 v) { return Json::array({v.x, v.y, v.z}); }
Json Col(Color c) { return Json::array({c.r, c.g, c.b, c.a}); }

Json BrickJson(Brick& b) {
  Json j;
  j["BrickPosition"] = Json::array({b.BrickPosition.x, b.BrickPosition.y});
  j["Damage"] = b.Properties.Damage;
  j["BrickType"] = static_cast<int>(b.Properties.BrickType);
  j["MovementType"] = static_cast<int>(b.Properties.MovementType);
  j["MoveDistance"] = b.Properties.MoveDistance;
  j["ConnectedWithUnbreakable"] = b.ConnectedWithUnbreakable;
  j["canMove"] = b.canMove;
  j["position"] = Vec(b.GetTransform().Position());
  // A brick with no mesh is written in the clear colour, and one with no label gets an empty text,
  // so both keys are there for each brick.
  Color c = Color::Clear();
  if (auto* mesh = b.GetGameObject().GetComponentInChildren<MeshRenderer>(true)) c = mesh->DrawnColor();
  j["color"] = Col(c);
  auto* label = b.GetGameObject().GetComponentInChildren<TextLabel>();
  j["label"] = label ? label->text : "";
  return j;
}

Json PrefsJson(const PreferenceStore& prefs) {
  // Made an object from the start, so an empty store is written as {}; a plain Json would come out
  // as null. The switch keeps each value's own type, so numbers don't turn into strings.
  Json j = Json::object();
  for (const auto& e : prefs.Entries()) {
    switch (e.kind) {
      case PreferenceStore::Entry::Kind::Int: j[e.key] = e.i; break;
      case PreferenceStore::Entry::Kind::Float: j[e.key] = e.f; break;
      case PreferenceStore::Entry::Kind::String: j[e.key] = e.s; break;
    }
  }
  return j;
}

// Where every shown interface element is, by name, in screen pixels from the top-left: the
// first of a name in the scene's order, the one `click` presses.
Json RectsJson(Scene& scene) {
  const Input& in = scene.GetInput();
  auto round = [](float v) { return std::round(v * 100.0f) / 100.0f; };
  Json rects = Json::object();
  for (GameObject* g : scene.Objects()) {
    if (!g || !g->ActiveInHierarchy() || rects.contains(g->Name())) continue;
    const Canvas* canvas = FindCanvas(*g);
    if (!canvas || !canvas->IsEnabled()) continue;
    const Rect r = ScreenRect(*g, in.ScreenWidth(), in.ScreenHeight());
    rects[g->Name()] = Json::array({round(r.x), round(r.y), round(r.width), round(r.height)});
  }
  return rects;
}

}  // namespace

std::string GameSnapshot(Engine& engine) {
  Scene& scene = engine.GetScene();
  Json j;
  j["frame"] = scene.GetTime().frame;
  // With no controller in the scene all these keys, `stages` included, are left out, so a reader
  // must not count on them.
  if (GameController* gc = GameController::Find(scene)) {
    j["CurrentStage"] = gc->CurrentStage;
    j["CurrentLevel"] = gc->CurrentLevel;
    j["Paused"] = gc->Paused;
    j["WaitForBalls"] = gc->WaitForBalls;
    j["WaitForBricks"] = gc->WaitForBricks;
    j["isControlling"] = gc->isControlling;
    j["CanShootBalls"] = gc->CanShootBalls;
    j["isPlayerReady"] = gc->isPlayerReady;
    j["PlayerCanClick"] = gc->PlayerCanClick;
    j["TakeAllBallClicked"] = gc->TakeAllBallClicked;
    j["BallStartCount"] = gc->BallStartCount;
    j["ArrivedBallCount"] = gc->ArrivedBallCount;
    j["BallSize"] = gc->BallSize;
    j["ShootTarget"] = Vec(gc->ShootTarget);
    j["RemainingBricks"] = gc->RemainingBricks.Count();
    j["RemainingSpecialBricks"] = gc->RemainingSpecialBricks.Count();
    // 0 stands for no end line as well as for one that is really at z 0.
    j["endLineZ"] = gc->CubeEndLine ? gc->CubeEndLine->GetTransform().Position().z : 0.0f;
    const PreferenceStore* store = scene.GetService<PreferenceStore>();
    const std::map<std::string, int> stars = store ? ReadStars(*store) : std::map<std::string, int>{};
    Json stages = Json::array();
    for (const GameStage& s : gc->Stages) {
      // The array's size before this stage is added is the stage's own index: 0 for the first, 1
      // for the second. It keys the star entries, so each pass must add exactly one element, after
      // this line.
      const int stage = static_cast<int>(stages.size());
      Json st;
      st["StageName"] = s.StageName;
      st["Locked"] = s.Locked;
      st["UnlockedLevels"] = s.UnlockedLevels;
      st["AdsUnlockedLevels"] = s.AdsUnlockedLevels;
      st["Levels"] = s.Levels.size();
      Json earned = Json::array();  // each level's best stars, 0 for none yet
      for (int l = 0; l < static_cast<int>(s.Levels.size()); ++l) {
        const auto it = stars.find(BestVolleysEntry(stage, l));
        earned.push_back(it == stars.end() ? 0 : it->second);
      }
      st["Stars"] = std::move(earned);
      stages.push_back(std::move(st));
    }
    j["stages"] = std::move(stages);
  }
  Json bricks = Json::array();
  // This search, like those for balls and texts below, returns active objects alone.
  for (Brick* b : scene.FindObjectsOfType<Brick>()) bricks.push_back(BrickJson(*b));
  j["bricks"] = std::move(bricks);
  Json balls = Json::array();
  for (Ball* b : scene.FindObjectsOfType<Ball>()) {
    Json bj;
    bj["position"] = Vec(b->GetTransform().Position());
    bj["Shooted"] = b->Shooted;
    bj["MovingToSpawner"] = b->MovingToSpawner;
    bj["ForceBack"] = b->ForceBack;
    balls.push_back(std::move(bj));
  }
  j["balls"] = std::move(balls);
  Json panels;
  for (const char* name : {names::kInGameMenu, names::kGameEndMenu, names::kOptionsMenu, names::kBeforePlaying,
                           names::kOnPlaying}) {
    // Find sees active objects alone, so finding a panel means it is shown.
    panels[name] = scene.Find(name) != nullptr;
  }
  j["panels"] = std::move(panels);
  Json texts = Json::object();
  // Texts that share a name share a key, and the later one overwrites the earlier, unlike the
  // rectangles, where the first stays.
  for (Text* t : scene.FindObjectsOfType<Text>()) texts[t->GetGameObject().Name()] = t->text;
  j["texts"] = std::move(texts);
  j["rects"] = RectsJson(scene);
  if (auto* prefs = scene.GetService<PreferenceStore>()) j["prefs"] = PrefsJson(*prefs);
  j["console"] = ConsoleLines();
  return j.dump();
}

ScriptHooks GameScriptHooks() {
  ScriptHooks hooks;
  hooks.snapshot = GameSnapshot;
  // The leading 1 matches the one argument the body reads. The press goes through the pointer at a
  // screen position, not straight to the button's onClick.
  hooks.verbs["click"] = {1, [](Engine& engine, const ScriptCommand& c, ScriptFrame& frame) -> std::string {
    Scene& scene = engine.GetScene();
    GameObject* g = scene.Find(c.args[0]);
    if (!g) return "no active UI element named '" + Printable(c.args[0], 60) + "'";
    Input& in = scene.GetInput();
    Rect r = ScreenRect(*g, in.ScreenWidth(), in.ScreenHeight());
    if (r.width <= 0 || r.height <= 0) return "'" + Printable(c.args[0], 60) + "' is not a UI element on a canvas";
    // A rectangle at x 100 that is 80 wide is pressed at 100 + 80 / 2 = 140.
    float x = r.x + r.width / 2, y = r.y + r.height / 2;
    frame.Down(x, y);
    frame.UpNextFrame(x, y);
    return "";
  }};
  hooks.verbs["aim"] = {2, [](Engine& engine, const ScriptCommand& c, ScriptFrame& frame) -> std::string {
    Scene& scene = engine.GetScene();
    float x = 0, z = 0;
    if (!ParseScriptNumber(c.args[0], x) || !ParseScriptNumber(c.args[1], z))
      return "'aim' takes two finite numbers: X Z in world units";
    Camera* cam = Camera::Main(scene);
    GameObject* launcher = scene.Find(names::kLauncher);
    if (!cam || !launcher) return "'aim' needs the main scene's camera and launcher";
    Input& in = scene.GetInput();
    // Taking the launcher's own height turns X and Z into a full point; its projection gives the
    // pointer position in x and y and the depth in z.
    Vector3 s = cam->WorldToScreenPoint({x, launcher->GetTransform().Position().y, z}, in.ScreenWidth(), in.ScreenHeight());
    // A point at zero or negative depth has no meaningful screen position, so the verb fails
    // before the pointer is moved.
    if (s.z <= 0) return "the point is behind the camera";
    frame.Move(s.x, s.y);
    return "";
  }};
  return hooks;
}

}  // namespace bv
