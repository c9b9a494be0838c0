/*
 * Exercises the scene's object model: lifecycle callbacks, update order, destruction, templates
 * and their copies, transforms and scene loads. Most tests build a few objects, drive whole frames
 * with Tick and compare the journal that Recorder components write, so the order of calls is
 * checked as well as their presence. Objects made with CreateTemplate stay dormant; Instantiate
 * copies them into the live scene. Several tests set kept answers, such as sibling lookups, finds
 * by name and world placements, against a fresh one after each change. Tests often clear the
 * journal after a first Tick so that Awake, OnEnable and Start do not blur the result.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "engine/core/event.h"
#include "engine/core/versioned_list.h"
#include "scene_fixture.h"

namespace bv {
namespace {
using test::Recorder;
using test::Tick;

class SceneTest : public ::testing::Test {
 protected:
  std::vector<std::string> journal;  // outlives the scene, whose teardown still reports
  Scene scene;

  // The journal is set after AddComponent, and Note drops calls while it is null, so callbacks
  // made inside AddComponent are not recorded. Tests that check Awake use a template or an
  // inactive object instead.
  Recorder& Spawn(const std::string& tag, Transform* parent = nullptr) {
    GameObject& g = scene.CreateObject(tag, parent);
    Recorder& r = g.AddComponent<Recorder>();
    r.journal = &journal;
    r.tag = tag;
    return r;
  }
};

TEST_F(SceneTest, LifecycleRunsAwakeAtCreationAndStartBeforeTheFirstUpdate) {
  GameObject& tmpl = scene.CreateTemplate("brick");
  Recorder& proto = tmpl.AddComponent<Recorder>();
  proto.journal = &journal;
  proto.tag = "b";
  EXPECT_TRUE(journal.empty()) << "templates get no lifecycle calls";

  // The copy takes over the template's journal and tag, so its Awake and OnEnable, which run
  // inside this call, are written down.
  GameObject& copy = scene.Instantiate(tmpl);
  EXPECT_EQ(journal, (std::vector<std::string>{"b:Awake", "b:OnEnable"}));
  copy.GetComponent<Recorder>()->field = 42;  // filled by the creator before Start

  Tick(scene);
  EXPECT_EQ(journal, (std::vector<std::string>{"b:Awake", "b:OnEnable", "b:Start", "b:Update"}));
  EXPECT_EQ(copy.GetComponent<Recorder>()->seenInStart, 42);
  EXPECT_EQ(proto.seenInStart, -1) << "the template itself never starts";
}

TEST_F(SceneTest, DestroyTakesEffectAtTheEndOfTheFrame) {
  Recorder& parent = Spawn("p");
  Recorder& child = Spawn("c", &parent.GetTransform());
  // An ObjectRef turns false once its object is gone, so these can be asked after the flush, when
  // the plain references above must not be touched.
  ObjectRef<GameObject> parentRef(&parent.GetGameObject());
  ObjectRef<Recorder> childRef(&child);
  Tick(scene);
  journal.clear();

  scene.Destroy(&parent.GetGameObject());
  EXPECT_TRUE(parentRef) << "still there until the frame ends";
  EXPECT_EQ(scene.FindObjectsOfType<Recorder>().size(), 2u);
  EXPECT_EQ(parent.GetTransform().ChildCount(), 1u);
  scene.FlushDestroys();
  EXPECT_FALSE(parentRef);
  EXPECT_FALSE(childRef) << "children go with their parent";
  // The child is torn down completely before its parent, and each gets OnDisable before OnDestroy.
  EXPECT_EQ(journal, (std::vector<std::string>{"c:OnDisable", "c:OnDestroy", "p:OnDisable", "p:OnDestroy"}));
  EXPECT_TRUE(scene.FindObjectsOfType<Recorder>().empty());
}

TEST_F(SceneTest, DestroyWithADelayWaitsThatMuchGameTime) {
  Recorder& r = Spawn("r");
  ObjectRef<GameObject> ref(&r.GetGameObject());
  Tick(scene);
  scene.Destroy(&r.GetGameObject(), 2.0f);
  int frames = 0;
  // The limit keeps the test from hanging if the object is never destroyed.
  while (ref && frames < 1000) {
    Tick(scene);
    ++frames;
  }
  // 2 s at 1/60 s per tick; the Tick before Destroy does not count.
  EXPECT_EQ(frames, 120);
}

TEST_F(SceneTest, ActivationRunsEnableAndDisableOnTheWholeSubtree) {
  Recorder& root = Spawn("root");
  Recorder& kid = Spawn("kid", &root.GetTransform());
  Tick(scene);
  journal.clear();

  root.GetGameObject().SetActive(false);
  EXPECT_FALSE(kid.GetGameObject().ActiveInHierarchy());
  EXPECT_TRUE(kid.GetGameObject().ActiveSelf());
  EXPECT_EQ(scene.FindObjectOfType<Recorder>(), nullptr) << "searches skip inactive objects";
  Tick(scene);
  root.GetGameObject().SetActive(true);
  // Both directions go parent first. The Tick between them added no Update, and Start does not run
  // a second time.
  EXPECT_EQ(journal, (std::vector<std::string>{"root:OnDisable", "kid:OnDisable", "root:OnEnable", "kid:OnEnable"}));

  // An object created inactive wakes only when it is first activated.
  journal.clear();
  // The object is hidden before the recorder joins it, which holds back Awake; the journal can
  // then be set in time to catch it.
  GameObject& late = scene.CreateObject("late", &root.GetTransform());
  late.SetActive(false);
  Recorder& lr = late.AddComponent<Recorder>();
  lr.journal = &journal;
  lr.tag = "late";
  EXPECT_TRUE(journal.empty());
  late.SetActive(true);
  EXPECT_EQ(journal, (std::vector<std::string>{"late:Awake", "late:OnEnable"}));
}

// Opens a panel from its own Update, as the level controller opens the options on Escape.
class Opener : public Cloneable<Opener, Behaviour> {
 public:
  ObjectRef<GameObject> panel;
  void Update() override {
    if (panel) panel->SetActive(true);
  }
};

TEST_F(SceneTest, AComponentEnabledDuringTheUpdatesWaitsForTheNextFrame) {
  Opener& opener = scene.CreateObject("opener").AddComponent<Opener>();
  // Created after the opener, so the panel's Update comes later in the same pass.
  Recorder& panel = Spawn("panel");
  Tick(scene);  // both started
  panel.GetGameObject().SetActive(false);
  // Set only now, so in the first Tick the opener had nothing to open and the panel could start
  // normally.
  opener.panel = &panel.GetGameObject();
  journal.clear();
  Tick(scene);  // the opener's update activates the panel
  EXPECT_EQ(journal, (std::vector<std::string>{"panel:OnEnable"})) << "no Update in the frame it was enabled";
  Tick(scene);
  EXPECT_EQ(journal.back(), "panel:Update");
}

TEST_F(SceneTest, UpdatesFollowCreationOrderHoweverComponentsJoinAndLeave) {
  Recorder& a = Spawn("a");
  Recorder& b = Spawn("b");
  Spawn("c");
  Tick(scene);
  scene.Destroy(&b.GetGameObject());
  Tick(scene);
  Spawn("d");
  // Joins the first object after later objects exist: still updated before them.
  Recorder& late = a.GetGameObject().AddComponent<Recorder>();
  // This recorder is newer than c and d but sits on the oldest object, so the order expected below
  // is by object first, then by component within the object.
  late.journal = &journal;
  late.tag = "a2";
  GameObject& tmpl = scene.CreateTemplate("e");
  tmpl.AddComponent<Recorder>().journal = &journal;
  // The child goes with its template into the copy; the parent's Update is expected before the
  // child's.
  scene.CreateTemplateChild(tmpl, "e child").AddComponent<Recorder>().journal = &journal;
  GameObject& e = scene.Instantiate(tmpl);
  e.GetComponent<Recorder>()->tag = "e";
  e.ChildObject(0)->GetComponent<Recorder>()->tag = "e child";
  Tick(scene);
  // Drops the Awake, OnEnable and Start entries of the newcomers, leaving one plain frame of
  // updates to compare.
  journal.clear();
  Tick(scene);
  EXPECT_EQ(journal, (std::vector<std::string>{"a:Update", "a2:Update", "c:Update", "d:Update", "e:Update",
                                               "e child:Update"}));
}

// Leaves the update pass in its creation step when told it will never move, as a static brick does.
class Settler : public Cloneable<Settler, Recorder> {
 public:
  bool still = true;
  void Start() override {
    // The base call keeps the "Start" entry in the journal and fills seenInStart. StopUpdates
    // comes during Start, which runs before the frame's updates, so not even the first Update
    // happens.
    Recorder::Start();
    if (still) StopUpdates();
  }
};

TEST_F(SceneTest, AComponentThatStopsUpdatesStaysOutOfThePassButItsCopiesDoNot) {
  Recorder& a = Spawn("a");
  Settler& settled = scene.CreateObject("s").AddComponent<Settler>();
  settled.journal = &journal;
  settled.tag = "s";
  Spawn("c");
  Tick(scene);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "s:Update"), 0) << "not even in its first frame";
  // A component joining an older object rebuilds the list; the settled one stays out.
  Recorder& late = a.GetGameObject().AddComponent<Recorder>();
  late.journal = &journal;
  late.tag = "a2";
  // Copied from a component that has already left the pass, to show that having left is not
  // copied. Clearing still below keeps the copy's own Start from taking it out again.
  Settler& copy = *scene.Instantiate(settled.GetGameObject()).GetComponent<Settler>();
  copy.tag = "copy";
  copy.still = false;
  Tick(scene);
  journal.clear();
  Tick(scene);
  EXPECT_EQ(journal, (std::vector<std::string>{"a:Update", "a2:Update", "c:Update", "copy:Update"}));
}

// Its Update only feeds the picture, as a trail's does.
class Picture : public Cloneable<Picture, Recorder> {
 public:
  bool UpdatesOnlyWhenDrawn() const override { return true; }
};

TEST_F(SceneTest, UpdatesThatOnlyFeedThePictureLeaveThePassWhileNothingIsDrawnAndComeBackInOrder) {
  auto picture = [&](const std::string& tag) {
    Picture& p = scene.CreateObject(tag).AddComponent<Picture>();
    p.journal = &journal;
    p.tag = tag;
  };
  Spawn("a");
  picture("p");
  Spawn("c");
  Tick(scene);
  journal.clear();
  Tick(scene);
  EXPECT_EQ(journal, (std::vector<std::string>{"a:Update", "p:Update", "c:Update"}));
  // Both kinds of arrival are covered: p was already in the pass and has to leave it, while q is
  // created when nothing is drawn and must not enter it.
  scene.SetDrawsFrames(false);
  picture("q");  // made while nothing is drawn
  Spawn("d");
  Tick(scene);
  journal.clear();
  Tick(scene);
  EXPECT_EQ(journal, (std::vector<std::string>{"a:Update", "c:Update", "d:Update"}));
  scene.SetDrawsFrames(true);
  journal.clear();
  Tick(scene);
  // q stands before d, its place by creation, although d was being updated first. There is no
  // "q:Start" here, so q had already started while nothing was drawn.
  EXPECT_EQ(journal, (std::vector<std::string>{"a:Update", "p:Update", "c:Update", "q:Update", "d:Update"}));
}

// The update pass skips types that keep Component's empty Update.
class Still : public Cloneable<Still, Behaviour> {};
class Louder : public Cloneable<Louder, Recorder> {};

TEST(ComponentTest, HasUpdateTellsTypesWithTheirOwnUpdateOrAnInheritedOne) {
  // Asked of objects that belong to no scene: the answer depends on the type alone.
  EXPECT_FALSE(Still().HasUpdate());
  EXPECT_TRUE(Recorder().HasUpdate());
  EXPECT_TRUE(Louder().HasUpdate()) << "inherited from a base that has one";
}

// Keeps the recorder of its own object, as the ball keeps its body and collider.
class Keeper : public Cloneable<Keeper, Behaviour> {
 public:
  SiblingComponent<Recorder> recorder;
};

TEST_F(SceneTest, AKeptSiblingComponentIsTheCopysOwnInACopy) {
  GameObject& tmpl = scene.CreateTemplate("ball");
  Keeper& proto = tmpl.AddComponent<Keeper>();
  Recorder& protoRecorder = tmpl.AddComponent<Recorder>();
  // This first Get also makes the template's keeper remember the template's recorder. The copy
  // made next must not hand out that remembered pointer.
  ASSERT_EQ(proto.recorder.Get(proto), &protoRecorder);
  GameObject& copy = scene.Instantiate(tmpl);
  Keeper& holder = *copy.GetComponent<Keeper>();
  EXPECT_EQ(holder.recorder.Get(holder), copy.GetComponent<Recorder>());

  // Not found yet is not remembered: a component added later is found then.
  GameObject& bare = scene.CreateObject("bare");
  Keeper& lonely = bare.AddComponent<Keeper>();
  // An empty answer must not stick, or the recorder added next would stay unseen.
  EXPECT_EQ(lonely.recorder.Get(lonely), nullptr);
  Recorder& added = bare.AddComponent<Recorder>();
  EXPECT_EQ(lonely.recorder.Get(lonely), &added);
}

// Keeps a recorder on its object or below it, as a brick keeps its counter label.
class LabelKeeper : public Cloneable<LabelKeeper, Behaviour> {
 public:
  ChildComponent<Recorder> label;
};

TEST_F(SceneTest, AKeptChildComponentIsLookedForAgainOnceGoneHiddenOrMovedAway) {
  GameObject& tmpl = scene.CreateTemplate("brick");
  tmpl.AddComponent<LabelKeeper>();
  scene.CreateTemplateChild(tmpl, "label").AddComponent<Recorder>();
  GameObject& brick = scene.Instantiate(tmpl);
  LabelKeeper& keeper = *brick.GetComponent<LabelKeeper>();
  Recorder* own = brick.ChildObject(0)->GetComponent<Recorder>();
  ASSERT_EQ(keeper.label.Get(keeper), own) << "the copy's own label, not the template's";
  GameObject& spare = scene.CreateObject("spare", &brick.GetTransform());
  Recorder& second = spare.AddComponent<Recorder>();
  // A second match below the brick does not displace the one already kept.
  EXPECT_EQ(keeper.label.Get(keeper), own);

  own->GetGameObject().SetActive(false);
  // With its own label hidden, the search moves on to the recorder on the spare child.
  EXPECT_EQ(keeper.label.Get(keeper), &second) << "hidden";
  // The kept answer is now the spare's recorder, which is alive and active but no longer below the
  // brick, so it has to be given up.
  spare.GetTransform().SetParent(nullptr, true);
  own->GetGameObject().SetActive(true);
  EXPECT_EQ(keeper.label.Get(keeper), own) << "moved away";
  scene.Destroy(&own->GetGameObject());
  Tick(scene);
  // The spare recorder still exists, but outside the brick, so nothing is left to find.
  EXPECT_EQ(keeper.label.Get(keeper), nullptr) << "destroyed";
}

TEST_F(SceneTest, AKeptFindGivesWhatFindGivesThroughEveryKindOfChange) {
  KeptFind kept("notice");
  GameObject& tmpl = scene.CreateTemplate("notice");
  // Asks the kept find after each change and compares it with a fresh search. Because Get runs
  // every time, the next change always meets an answer remembered from the state before it.
  auto agrees = [&](const char* after) {
    SCOPED_TRACE(after);
    EXPECT_EQ(kept.Get(scene), scene.Find("notice"));
  };
  agrees("nothing of the name; a template is never found");
  GameObject& first = scene.CreateObject("notice");
  agrees("created");
  first.SetActive(false);
  agrees("hidden");
  GameObject& copy = scene.Instantiate(tmpl);
  agrees("a copy of a template");
  GameObject& other = scene.CreateObject("other");
  other.SetName("notice");
  agrees("renamed to the name");
  first.SetActive(true);
  agrees("shown again: the first made comes first");
  first.SetName("gone");
  agrees("renamed away");
  scene.Destroy(&copy);
  // Destroy alone leaves the object in place until the flush, so the flush is what this step
  // tests.
  scene.FlushDestroys();
  agrees("destroyed");
  other.GetTransform().SetParent(&first.GetTransform());
  first.SetActive(false);
  agrees("its parent hidden");
  // agrees would also pass if both searches wrongly gave the same object; this fixes the expected
  // answer as nothing.
  EXPECT_EQ(kept.Get(scene), nullptr);
}

TEST_F(SceneTest, TemplatesAreDeepCopiedWithFieldsAndNeverFound) {
  GameObject& tmpl = scene.CreateTemplate("brick");
  tmpl.SetTag("Bricks");
  tmpl.AddComponent<Recorder>().field = 7;
  GameObject& body = scene.CreateTemplateChild(tmpl, "body");
  body.GetTransform().SetLocalPosition({0, 1, 0});
  EXPECT_TRUE(scene.FindGameObjectsWithTag("Bricks").empty());

  GameObject& parent = scene.CreateObject("spawner");
  parent.GetTransform().SetPosition({10, 0, 0});
  GameObject& a = scene.Instantiate(tmpl, &parent.GetTransform());
  GameObject& b = scene.Instantiate(tmpl, Vector3(0, 0, 5), Quaternion::Identity());
  // Changed after both copies exist, so a field shared between copies or with the template would
  // show up in the checks below.
  a.GetComponent<Recorder>()->field = 1;

  EXPECT_EQ(b.GetComponent<Recorder>()->field, 7) << "each copy owns its own fields";
  EXPECT_EQ(tmpl.GetComponent<Recorder>()->field, 7);
  ASSERT_NE(a.ChildObject(0), nullptr);
  EXPECT_EQ(a.ChildObject(0)->Name(), "body");
  // The spawner stands at (10, 0, 0), the copy sits at its origin, and the body keeps its local
  // (0, 1, 0) from the template.
  EXPECT_EQ(a.ChildObject(0)->GetTransform().Position(), Vector3(10, 1, 0));
  EXPECT_EQ(b.GetTransform().Position(), Vector3(0, 0, 5));
  EXPECT_EQ(scene.FindGameObjectsWithTag("Bricks").size(), 2u);
}

// A behaviour holding a reference into its own tree, as a panel does to its close button.
class Holder : public Cloneable<Holder, Behaviour> {
 public:
  ObjectRef<GameObject> inner, outer;
  Event<> clicked;
  int hits = 0;
  // Runs for a copy: references to objects inside the copied tree are moved to their counterparts
  // in the copy, and those outside it stay. A component that holds such references has to list
  // them here.
  void RemapReferences(const CloneMap& m) override {
    m.RemapInPlace(inner);
    m.RemapInPlace(outer);
    clicked.RemapTargets(m);
  }
};

TEST_F(SceneTest, CopiesPointReferencesInsideTheTreeAtTheCopy) {
  GameObject& outside = scene.CreateObject("outside");
  GameObject& tmpl = scene.CreateTemplate("panel");
  GameObject& inner = scene.CreateTemplateChild(tmpl, "inner");
  Holder& h = tmpl.AddComponent<Holder>();
  h.inner = &inner;
  h.outer = &outside;
  // The listener works on the target it is given and does not capture h. Were h captured, a click
  // on the copy would still count on the template, whatever the remapping did.
  h.clicked.Bind(&h, [](Holder& self) { ++self.hits; });

  GameObject& copy = scene.Instantiate(tmpl);
  Holder& hc = *copy.GetComponent<Holder>();
  EXPECT_EQ(hc.inner.Get(), copy.ChildObject(0));
  EXPECT_EQ(hc.outer.Get(), &outside);
  hc.clicked.Invoke();
  EXPECT_EQ(hc.hits, 1);
  EXPECT_EQ(h.hits, 0);
}

TEST_F(SceneTest, WorldPlacementFollowsParentsScaleAndRotation) {
  GameObject& p = scene.CreateObject("p");
  p.GetTransform().SetPosition({1, 0.5f, 2});
  p.GetTransform().SetLocalScale({0.5f, 0.5f, 0.5f});
  p.GetTransform().SetLocalRotation(Quaternion::AngleAxis(90, Vector3::Up()));
  GameObject& c = scene.CreateObject("c", &p.GetTransform());
  c.GetTransform().SetLocalPosition({0, 0, 2});
  // Scale, then turn, then move: (0, 0, 2) is halved to (0, 0, 1), turned to (1, 0, 0), and added
  // to (1, 0.5, 2) to give (2, 0.5, 2).
  Vector3 w = c.GetTransform().Position();
  EXPECT_NEAR(w.x, 2.0f, 1e-5f);
  EXPECT_NEAR(w.z, 2.0f, 1e-5f);
  EXPECT_EQ(c.GetTransform().LossyScale(), Vector3(0.5f, 0.5f, 0.5f));

  c.GetTransform().SetPosition({1, 0.5f, 0});
  // The way back: the offset from the parent is (0, 0, -2), turned back to (2, 0, 0) and divided
  // by 0.5, so the local position is (4, 0, 0).
  Vector3 back = p.GetTransform().InverseTransformPoint({1, 0.5f, 0});
  EXPECT_NEAR(c.GetTransform().LocalPosition().x, back.x, 1e-5f);
  EXPECT_NEAR(c.GetTransform().Position().z, 0.0f, 1e-5f);

  // Reparenting keeps the world placement by default.
  c.GetTransform().SetParent(nullptr);
  EXPECT_NEAR(c.GetTransform().Position().x, 1.0f, 1e-5f);
  // The child's own local scale was 1; taking over the parent's 0.5 keeps its size in the world.
  EXPECT_NEAR(c.GetTransform().LocalScale().x, 0.5f, 1e-5f);
}

// A world rotation, once asked for, is kept: every change above or at a transform must
// show in it at once, to the bit, as if it were worked out afresh.
// World rotations, headings and positions are kept once worked out; each must be, to the bit, what
// the chain gives afresh after any change at or above it.
TEST_F(SceneTest, AWorldRotationAndPositionFollowEveryChangeAboveThem) {
  Transform& grand = scene.CreateObject("grand").GetTransform();
  Transform& parent = scene.CreateObject("parent", &grand).GetTransform();
  Transform& child = scene.CreateObject("child", &parent).GetTransform();
  Transform& other = scene.CreateObject("other").GetTransform();
  other.SetLocalRotation(Quaternion::Euler({10, 20, 30}));
  // Multiplies the local rotations up the parent chain with nothing remembered. It is a
  // std::function, not auto, because the lambda has to call itself by name.
  std::function<Quaternion(const Transform&)> afresh = [&](const Transform& t) {
    return t.Parent() ? afresh(*t.Parent()) * t.LocalRotation() : t.LocalRotation();
  };
  // Carries a point up the chain, at each level scaling, then turning, then moving it. The order
  // of operations matters here, since results are compared with EXPECT_EQ and no tolerance.
  std::function<Vector3(const Transform&, Vector3)> pointAfresh = [&](const Transform& t, Vector3 local) {
    Vector3 p = t.LocalRotation() * Scale(t.LocalScale(), local) + t.LocalPosition();
    return t.Parent() ? pointAfresh(*t.Parent(), p) : p;
  };
  // A transform's own scale and rotation do not move its own origin, so the walk starts at the
  // parent with the local position.
  auto positionAfresh = [&](const Transform& t) {
    return t.Parent() ? pointAfresh(*t.Parent(), t.LocalPosition()) : t.LocalPosition();
  };
  child.SetLocalPosition({1, 2, 3});
  parent.SetLocalPosition({-4, 0, 2});
  // The changes build on each other, so their order matters. After "parent moved under another",
  // other is at the top of the chain and grand no longer affects it; "grandparent of both moved"
  // therefore moves other.
  const std::pair<const char*, std::function<void()>> changes[] = {
      {"grandparent turned",
       [&] {
         grand.SetLocalRotation(Quaternion::Euler({0, 35, 0}));
       }},
      {"parent set in the world",
       [&] {
         parent.SetRotation(Quaternion::Euler({5, 0, 70}));
       }},
      {"child turned", [&] { child.RotateLocal(Vector3::Up(), 45); }},
      {"parent moved under another", [&] { parent.SetParent(&other, false); }},
      {"child set loose", [&] { child.SetParent(nullptr, false); }},
      {"child back under a turned parent", [&] { child.SetParent(&parent, true); }},
      {"grandparent of both moved",
       [&] {
         other.SetLocalPosition({3, 1, -7});
       }},
      {"parent rescaled",
       [&] {
         parent.SetLocalScale({2, 0.5f, 3});
       }},
      {"parent placed in the world",
       [&] {
         parent.SetPosition({9, 8, 7});
       }},
      {"child placed in the world",
       [&] {
         child.SetPosition({-1, 0, 5});
       }},
  };
  for (const auto& [what, change] : changes) {
    SCOPED_TRACE(what);
    child.Forward();  // kept from here
    parent.Forward();
    child.Position();
    parent.Position();
    change();
    // The headings are asked first, straight after the change, before Rotation or Position has
    // been called on either transform.
    EXPECT_EQ(child.Forward(), afresh(child) * Vector3::Forward());
    EXPECT_EQ(parent.Forward(), afresh(parent) * Vector3::Forward());
    EXPECT_EQ(child.Rotation(), afresh(child));
    EXPECT_EQ(parent.Rotation(), afresh(parent));
    EXPECT_EQ(child.Position(), positionAfresh(child));
    EXPECT_EQ(parent.Position(), positionAfresh(parent));
  }
}

TEST_F(SceneTest, ChangedTransformsAreTakenOnceEachAndForgottenWhenDestroyed) {
  GameObject& a = scene.CreateObject("a");
  GameObject& b = scene.CreateObject("b", &a.GetTransform());
  GameObject& c = scene.CreateObject("c");
  GameObject& d = scene.CreateObject("d");
  // Takes the list and sorts the names, so the checks do not depend on the order in which changes
  // were noted. A transform handed out twice would still show as a repeated name.
  auto taken = [&] {
    std::vector<std::string> names;
    scene.TakeChangedTransforms([&](Transform& t) { names.push_back(t.GetGameObject().Name()); });
    std::ranges::sort(names);
    return names;
  };
  // Empties what creating the objects left in the list, so that only the changes below are
  // counted.
  taken();
  a.GetTransform().SetLocalPosition({1, 0, 0});
  b.GetTransform().SetLocalScale({2, 2, 2});
  a.GetTransform().SetLocalRotation(Quaternion::Euler({0, 90, 0}));
  c.GetTransform().SetPosition({0, 0, 1});
  d.GetTransform().SetPosition({0, 0, 2});
  scene.Destroy(&c);  // listed before d: its place in the list is taken, d stays
  scene.FlushDestroys();
  // a was changed twice and appears once; c was changed too but is gone.
  EXPECT_EQ(taken(), (std::vector<std::string>{"a", "b", "d"}));
  EXPECT_TRUE(taken().empty());
  b.GetTransform().SetParent(nullptr);
  // Changing the parent alone counts as a change, even though the world placement is kept.
  EXPECT_EQ(taken(), (std::vector<std::string>{"b"}));
}

TEST_F(SceneTest, SiblingIndexPlacesAnObjectBeforeAnother) {
  GameObject& parent = scene.CreateObject("parent");
  GameObject& a = scene.CreateObject("a", &parent.GetTransform());
  GameObject& panel = scene.CreateObject("panel", &parent.GetTransform());
  GameObject& backdrop = scene.CreateObject("backdrop", &parent.GetTransform());
  // The panel's index is 1, so the backdrop moves there and pushes the panel to 2.
  backdrop.GetTransform().SetSiblingIndex(panel.GetTransform().SiblingIndex());
  EXPECT_EQ(parent.ChildObject(0), &a);
  EXPECT_EQ(parent.ChildObject(1), &backdrop);
  EXPECT_EQ(parent.ChildObject(2), &panel);
  // An index past the end puts the object last.
  backdrop.GetTransform().SetSiblingIndex(99);
  EXPECT_EQ(parent.ChildObject(2), &backdrop);
}

TEST_F(SceneTest, SceneLoadsReplaceEverythingButKeptObjects) {
  int built = 0;
  scene.SetSceneList({{"main", [&](Scene& s) { ++built; s.CreateObject("level"); }}});
  ASSERT_TRUE(scene.LoadSceneNow(0));
  GameObject& kept = scene.CreateObject("adverts");
  scene.KeepOnLoad(kept);
  ObjectRef<GameObject> keptRef(&kept);
  // Follows this one object, not the name: after the reload it is empty although a new "level"
  // exists.
  ObjectRef<GameObject> level(scene.Find("level"));

  // The result is looked at after a full Tick. The builder has then run twice, once for
  // LoadSceneNow above and once for this load.
  scene.LoadScene(0);
  Tick(scene);
  EXPECT_EQ(built, 2);
  EXPECT_TRUE(keptRef);
  EXPECT_FALSE(level);
  EXPECT_NE(scene.Find("level"), nullptr);
  // The list holds one scene, so index 3 is refused with false.
  EXPECT_FALSE(scene.LoadSceneNow(3));
}

TEST(VersionedListTest, EveryChangeMovesTheVersion) {
  VersionedList<int> list;
  auto v0 = list.GetVersion();
  list.Add(1);
  list.Add(2);
  EXPECT_TRUE(list.ChangedSince(v0));
  auto v1 = list.GetVersion();
  EXPECT_FALSE(list.ChangedSince(v1));
  EXPECT_FALSE(list.Remove(5));
  EXPECT_FALSE(list.ChangedSince(v1)) << "a removal that found nothing changes nothing";
  // The same elements in another order still count as a change, since a walk by index would
  // otherwise repeat some and miss others.
  list.Reverse();
  EXPECT_EQ(list[0], 2);
  EXPECT_TRUE(list.ChangedSince(v1));
}

}  // namespace
}  // namespace bv
