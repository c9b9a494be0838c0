#include "game/assembly/playfield.h"

#include <string>

#include "engine/anim/animator.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/physics/collider.h"
#include "engine/physics/layers.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/text_label.h"
#include "engine/render/trail_renderer.h"
#include "engine/scene/scene.h"
#include "game/ball/ball.h"
#include "game/brick/brick.h"
#include "game/brick/hit_pulse.h"
#include "game/generation/bricks_spawner.h"
#include "game/level/game_controller.h"
#include "game/level/launcher_counter.h"

namespace bv {

namespace {

// The field: x from -4.5 to 4.5, z from -8.5 (launcher side) to 8.5, play height 0.5.
constexpr float kHalfWidth = 4.5f;
constexpr float kHalfLength = 8.5f;
constexpr float kPlayY = 0.5f;
constexpr float kLauncherZ = -7.6f;
constexpr float kEndLineZ = -6.4f;
constexpr int kBallLayer = 8;

GameObject& Box(Scene& scene, const std::string& name, Vector3 pos, Vector3 scale, Color color, Transform* parent = nullptr) {
  GameObject& g = scene.CreateObject(name, parent);
  g.GetTransform().SetPosition(pos);
  g.GetTransform().SetLocalScale(scale);
  g.AddComponent<BoxCollider>();
  if (color.a > 0) g.AddComponent<MeshRenderer>(MeshKind::Cube, color);
  return g;
}

GameObject& BuildBallTemplate(Scene& scene) {
  GameObject& ball = scene.CreateTemplate("Ball");
  ball.AddComponent<Rigidbody>();
  SphereCollider& col = ball.AddComponent<SphereCollider>();
  col.SetLayer(kBallLayer);
  ball.AddComponent<MeshRenderer>(MeshKind::Sphere, Color(0.97f, 0.97f, 1.0f, 1));
  TrailRenderer& trail = ball.AddComponent<TrailRenderer>();
  trail.time = 0.12f;
  trail.startWidth = 0.22f;
  trail.startColor = {0.75f, 0.85f, 1.0f, 0.6f};
  trail.endColor = {0.75f, 0.85f, 1.0f, 0.0f};
  Ball& b = ball.AddComponent<Ball>();
  b.Speed = 15.0f;  // about a second to cross the field
  b.ArrivalSpeed = 0.3f;
  return ball;
}

GameObject& BuildBrickTemplate(Scene& scene, const char* name, Color body, bool label) {
  GameObject& brick = scene.CreateTemplate(name);
  brick.SetTag("Bricks");
  brick.AddComponent<BoxCollider>();
  brick.AddComponent<Brick>();
  GameObject& mesh = scene.CreateTemplateChild(brick, "Body");
  mesh.GetTransform().SetLocalScale({0.9f, 0.7f, 0.9f});
  mesh.AddComponent<MeshRenderer>(MeshKind::Cube, body);
  if (label) {
    GameObject& text = scene.CreateTemplateChild(brick, "Counter");
    text.GetTransform().SetLocalPosition({0, 0.4f, 0});
    TextLabel& t = text.AddComponent<TextLabel>();
    t.size = 0.62f;  // of a cell: the label shrinks with the grid
    t.color = {1, 1, 1, 0.95f};
    t.shadowColor = {0, 0, 0, 0.55f};
    brick.AddComponent<HitPulse>().SetEnabled(false);
  }
  return brick;
}

GameObject& BuildBurstTemplate(Scene& scene) {
  GameObject& fx = scene.CreateTemplate("BrickBurst");
  ParticleSystem& ps = fx.AddComponent<ParticleSystem>();
  ps.burstCount = 18;
  ps.startLifetime = 0.6f;
  ps.startSpeed = 4.0f;
  ps.startSize = 0.28f;
  return fx;
}

void BuildCameraAnimation(GameObject& camera, Vector3 playPos, Quaternion playRot) {
  Animator& animator = camera.AddComponent<Animator>();
  // Intro: from further back and lower into the play pose, then let the first tap in.
  AnimationClip intro("Intro", 0.9f);
  intro.localPosition = {{{0, playPos + Vector3(0, -6, -9)}, {0.9f, playPos}}, Interpolation::Smooth};
  intro.localRotation = {{{0, Quaternion::Euler(40, 0, 0)}, {0.9f, playRot}}, Interpolation::Smooth};
  intro.events = {{0.9f, "SetCameraReady"}, {0.9f, "EndAnim"}};
  // Level over: the camera stays put, so a loss's shake shows, and the next level plays the
  // intro again.
  AnimationClip outro("Outro", 0.1f);
  outro.events = {{0, "SetCameraNotReady"}};
  animator.AddState(std::move(intro));
  animator.AddState(std::move(outro));
  animator.BindTrigger("Start", "Intro");
  animator.BindTrigger("End", "Outro");
}

}  // namespace

void SetUpFieldPhysics(Scene& scene) {
  if (auto* physics = scene.GetService<PhysicsWorld>()) {
    physics->SetLayerCollision(kBallLayer, kBallLayer, false);
    // The floor's top is the aim plane, so the pointer's ray meets it at the balls' height;
    // it lies at the play plane and so takes ray casts only.
    physics->SetPlayPlaneY(kPlayY);
  }
}

GameObject& BuildCamera(Scene& scene, const GameContent& content) {
  GameObject& cam = scene.CreateObject("Main Camera");
  cam.SetTag("MainCamera");
  const Vector3 camPos{0, 21.5f, -9.5f};
  const Quaternion camRot = Quaternion::LookRotation(Vector3(0, 0, 0.6f) - camPos);
  cam.GetTransform().SetPosition(camPos);
  cam.GetTransform().SetRotation(camRot);
  Camera& camera = cam.AddComponent<Camera>();
  camera.fieldOfView = 50;
  camera.minAspect = 720.0f / 1280.0f;  // the field keeps its width on taller phones
  cam.AddComponent<GameController>();
  AudioSource& pop = cam.AddComponent<AudioSource>();
  pop.SetClip(LoadSound(content, "pop.wav"));
  BuildCameraAnimation(cam, camPos, camRot);
  return cam;
}

void BuildField(Scene& scene, GameController& gc) {
  // The floor takes the camera's pointer ray at the play height; below it, the visible floor.
  GameObject& floor = scene.CreateObject("Floor");
  floor.GetTransform().SetPosition({0, kPlayY - 0.5f, 0});
  floor.GetTransform().SetLocalScale({60, 1, 60});
  floor.AddComponent<BoxCollider>().SetLayer(kDefaultLayer);
  GameObject& ground = scene.CreateObject("Ground");
  ground.GetTransform().SetPosition({0, -0.05f, 0});
  ground.GetTransform().SetLocalScale({2 * kHalfWidth, 0.1f, 2 * kHalfLength});
  ground.AddComponent<MeshRenderer>(MeshKind::Cube, Color(0.17f, 0.19f, 0.27f, 1));

  // Walls. The ball tests its position against their centres, so the centres sit just
  // outside the field.
  const Color wall{0.36f, 0.40f, 0.55f, 1};
  GameObject& left = Box(scene, "Border Left", {-kHalfWidth - 0.25f, kPlayY, 0}, {0.5f, 1, 2 * kHalfLength + 1}, wall);
  GameObject& right = Box(scene, "Border Right", {kHalfWidth + 0.25f, kPlayY, 0}, {0.5f, 1, 2 * kHalfLength + 1}, wall);
  GameObject& top = Box(scene, "Border Top", {0, kPlayY, kHalfLength + 0.25f}, {2 * kHalfWidth + 1, 1, 0.5f}, wall);
  GameObject& bottom = Box(scene, "Border Bottom", {0, kPlayY, -kHalfLength - 0.25f}, {2 * kHalfWidth + 1, 1, 0.5f}, wall);
  gc.LeftBorder = &left;
  gc.RightBorder = &right;
  gc.TopBorder = &top;
  gc.BottomBorder = &bottom;
}

void BuildLauncher(Scene& scene, GameController& gc) {
  // The launcher: balls are its children, so its scale sets how big a ball looks.
  GameObject& launcher = scene.CreateObject(names::kLauncher);
  launcher.GetTransform().SetPosition({0, kPlayY, kLauncherZ});
  launcher.GetTransform().SetLocalScale({0.36f, 0.36f, 0.36f});
  gc.BallSpawner = &launcher;
  // The volley's ball count, under the launcher on the bottom wall's top: balls come home
  // across the strip between the launcher and the wall, and none ever flies over the wall,
  // so the count stays readable through a whole volley; the guide line never crosses it.
  GameObject& counter = scene.CreateObject("LauncherCounter");
  counter.GetTransform().SetPosition({0, kPlayY + 0.55f, -kHalfLength - 0.25f});
  TextLabel& counterLabel = counter.AddComponent<TextLabel>();
  counterLabel.size = 0.45f;
  counterLabel.color = {0.85f, 0.9f, 1.0f, 0.95f};
  counterLabel.shadowColor = {0, 0, 0, 0.5f};  // light text on the light wall
  counter.AddComponent<LauncherCounter>().Controller = &gc;
  gc.BallPrefabs = &BuildBallTemplate(scene);
}

GameObject& BuildEndLine(Scene& scene, GameController& gc) {
  // The end line: a thin strip the bricks must not cross.
  GameObject& endLine = scene.CreateObject(names::kEndLine);
  endLine.GetTransform().SetPosition({0, 0.02f, kEndLineZ});
  endLine.GetTransform().SetLocalScale({2 * kHalfWidth, 0.04f, 0.08f});
  endLine.AddComponent<MeshRenderer>(MeshKind::Cube, Color(0.95f, 0.35f, 0.35f, 1));
  gc.CubeEndLine = &endLine;
  return endLine;
}

void BuildGridBuilder(Scene& scene, GameController& gc, GameObject& endLine, const GameContent& content) {
  // The grid builder and its borders; it scales itself to fit each level.
  GameObject& spawnerObj = scene.CreateObject("BricksSpawner");
  BricksSpawner& spawner = spawnerObj.AddComponent<BricksSpawner>();
  AudioSource& destroySound = spawnerObj.AddComponent<AudioSource>();
  destroySound.SetClip(LoadSound(content, "brick_destroyed.wav"));
  GameObject& spawnLeft = scene.CreateObject("SpawnBorder_Left");
  spawnLeft.GetTransform().SetPosition({-kHalfWidth, kPlayY, kHalfLength});
  GameObject& spawnRight = scene.CreateObject("SpawnBorder_Right");
  spawnRight.GetTransform().SetPosition({kHalfWidth, kPlayY, kHalfLength});
  spawner.SpawnBorder_Left = &spawnLeft;
  spawner.SpawnBorder_Right = &spawnRight;
  spawner.CubeEndLine = &endLine;
  spawner.brick = &BuildBrickTemplate(scene, "Brick", Color::White(), true);
  spawner.UnbreakableBrick = &BuildBrickTemplate(scene, "UnbreakableBrick", Color(0.28f, 0.30f, 0.36f, 1), false);
  gc._BrickSpawner = &spawner;
  gc.BrickDestroyFX = &BuildBurstTemplate(scene);
}

void BuildGuideLine(Scene& scene, GameController& gc) {
  // The guide line starts at the launcher: its object is the aim origin.
  GameObject& guide = scene.CreateObject("ShootLine");
  guide.GetTransform().SetPosition({0, kPlayY, kLauncherZ});
  LineRenderer& line = guide.AddComponent<LineRenderer>();
  line.SetPositionCount(3);
  line.width = 0.09f;
  line.color = {1, 1, 1, 0.75f};
  gc.ShootLineRenderer = &line;
}

}  // namespace bv
