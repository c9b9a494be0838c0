/*
 * Builds a full-screen advert card out of ordinary UI objects and ties its life to the returned
 * view. The constructor creates the whole tree under one root object and keeps handles to the
 * parts needed later. Progress calls then rewrite the countdown and the bar width through those
 * handles. A click on the close button only calls the callback given at opening; the tree goes
 * when the view is destroyed. The view holds the scene by reference, so the scene must outlive it.
 */
#include "game/ads/advert_overlay.h"

#include <cmath>
#include <string>

#include "engine/scene/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_rect.h"

namespace bv {

namespace {

// Shared by the bar's track and the progress calculation, so a full share exactly fills the track.
constexpr float kBarWidth = 480;
constexpr Color kBackdrop{0.03f, 0.04f, 0.07f, 0.97f};
constexpr Color kCard{0.94f, 0.95f, 0.98f, 1};
constexpr Color kInk{0.10f, 0.11f, 0.16f, 1};
constexpr Color kMuted{0.38f, 0.41f, 0.50f, 1};
constexpr Color kBright{0.98f, 0.72f, 0.25f, 1};

// Adds the UiRect here, which is why callers dereference GetComponent<UiRect>() without a check.
GameObject& Element(Scene& scene, Transform& parent, const char* name) {
  GameObject& g = scene.CreateObject(name, &parent);
  g.AddComponent<UiRect>();
  return g;
}

UiImage& Fill(GameObject& g, Color color, float cornerRadius = 0) {
  UiImage& img = g.AddComponent<UiImage>();
  img.color = color;
  img.cornerRadius = cornerRadius;
  return img;
}

// `y` is the distance from the card's top edge to the row's top. The row is 1.6 times the font
// size high, so size 48 takes 76.8 units.
Text& Line(Scene& scene, Transform& card, const char* name, const std::string& text, float y, float size, Color color) {
  GameObject& row = Element(scene, card, name);
  row.GetComponent<UiRect>()->Pinned({0.5f, 0}, {560, size * 1.6f}, {0, y});
  Text& t = row.AddComponent<Text>();
  t.text = text;
  t.fontSize = size;
  t.color = color;
  t.bold = true;
  return t;
}

class Card final : public AdvertView {
 public:
  Card(Scene& scene, AdvertKind kind, int sortOrder, std::function<void()> requestClose);
  ~Card() override;

  void ShowProgress(double secondsLeft, double shareWatched) override {
    // Rounds up, so 4.2 shows 5 and 0 appears only at the end. The small subtraction keeps a
    // rounding error such as 5.0000001 from showing 6. A plain advert never sets these handles, so
    // both updates are skipped for it.
    if (Text* t = countdown_.Get()) t->text = "Reward in " + std::to_string(static_cast<int>(std::ceil(secondsLeft - 1e-6)));
    // Half watched gives 240 units. The zero height adds nothing to the vertical stretch set by
    // the anchors.
    if (UiRect* r = bar_.Get()) r->sizeDelta = {static_cast<float>(shareWatched) * kBarWidth, 0};
  }

 private:
  Scene& scene_;
  ObjectRef<GameObject> root_;
  ObjectRef<Text> countdown_;
  ObjectRef<UiRect> bar_;
  ObjectRef<Button> close_;
};

Card::Card(Scene& scene, AdvertKind kind, int sortOrder, std::function<void()> requestClose) : scene_(scene) {
  const bool video = kind == AdvertKind::RewardedVideo;
  GameObject& root = scene_.CreateObject("AdvertOverlay");
  // The root stays across scene loads, so the destructor is what removes it.
  scene_.KeepOnLoad(root);
  root.AddComponent<Canvas>().sortOrder = sortOrder;
  root_ = &root;

  GameObject& backdrop = Element(scene_, root.GetTransform(), "AdvertBackdrop");
  backdrop.GetComponent<UiRect>()->Stretch();
  Fill(backdrop, kBackdrop);

  // A clean card that says plainly what it is: the desktop has no advertising network, so
  // this stands in where the phone shows a real advert.
  GameObject& card = Element(scene_, backdrop.GetTransform(), "AdvertCard");
  card.GetComponent<UiRect>()->Centered({600, 700});
  Fill(card, kCard, 30);
  Transform& c = card.GetTransform();
  GameObject& badge = Element(scene_, c, "AdvertBadge");
  badge.GetComponent<UiRect>()->Pinned({0, 0}, {64, 36}, {28, 28});
  Fill(badge, kBright, 10);
  GameObject& badgeText = Element(scene_, badge.GetTransform(), "AdvertBadgeText");
  badgeText.GetComponent<UiRect>()->Stretch();
  Text& bt = badgeText.AddComponent<Text>();
  bt.text = "Ad";
  bt.fontSize = 24;
  bt.bold = true;
  bt.color = kInk;
  Line(scene_, c, "AdvertKind", video ? "Video advert" : "Advert", 86, 48, kInk);
  Line(scene_, c, "AdvertStandIn", "This space stands in for an advert", 168, 26, kMuted);
  // The art: a row of bricks in the game's colours on a calm panel.
  GameObject& art = Element(scene_, c, "AdvertArt");
  art.GetComponent<UiRect>()->Pinned({0.5f, 0}, {520, 220}, {0, 226});
  Fill(art, video ? Color(0.20f, 0.27f, 0.45f, 1) : Color(0.18f, 0.36f, 0.32f, 1), 22);
  const Color bricks[] = {{0.95f, 0.42f, 0.40f, 1}, {0.98f, 0.72f, 0.25f, 1}, {0.36f, 0.86f, 0.52f, 1},
                          {0.30f, 0.56f, 0.95f, 1}};
  for (int i = 0; i < 4; ++i) {
    GameObject& b = Element(scene_, art.GetTransform(), "AdvertArtBrick");
    // Centres fall at -165, -55, 55 and 165: a symmetric row with 26 units between the 84-wide
    // bricks.
    b.GetComponent<UiRect>()->Pinned({0.5f, 0.5f}, {84, 84}, {-165.0f + 110.0f * static_cast<float>(i), 0});
    Fill(b, bricks[i], 16);
  }
  if (video) {
    countdown_ = &Line(scene_, c, "AdvertCountdown", "", 486, 36, kInk);
    GameObject& back = Element(scene_, c, "AdvertBarBack");
    back.GetComponent<UiRect>()->Pinned({0.5f, 0}, {kBarWidth, 20}, {0, 560});
    Fill(back, {0.80f, 0.83f, 0.90f, 1}, 10);
    GameObject& bar = Element(scene_, back.GetTransform(), "AdvertBar");
    UiRect& r = *bar.GetComponent<UiRect>();
    // Both anchors sit on the track's left edge but span its full height, and the pivot is on the
    // left too, so a growing width extends the bar to the right only.
    r.anchorMin = {0, 0};
    r.anchorMax = {0, 1};
    r.pivot = {0, 0.5f};
    r.sizeDelta = {0, 0};
    Fill(bar, kBright, 10);
    bar_ = &r;
    Line(scene_, c, "AdvertHint", "Watch to the end for the reward", 612, 24, kMuted);
  } else {
    Line(scene_, c, "AdvertHint", "Close it to go back to the game", 520, 26, kMuted);
  }

  // The close button sits on the card's corner, where it stays beside the advert on any screen;
  // finger-sized (88 units: 44 CSS px on a 360 px wide phone).
  GameObject& close = Element(scene_, c, "AdvertCloseButton");
  close.GetComponent<UiRect>()->Pinned({1, 0}, {88, 88}, {-12, 12});
  // A radius of 44, half the button's side, makes it round.
  Fill(close, {0.22f, 0.24f, 0.32f, 1}, 44);
  Button& button = close.AddComponent<Button>();
  button.onClick.AddListener(std::move(requestClose));
  close_ = &button;
  GameObject& x = Element(scene_, close.GetTransform(), "AdvertCloseLabel");
  x.GetComponent<UiRect>()->Stretch();
  Text& t = x.AddComponent<Text>();
  t.text = "X";
  t.fontSize = 34;
  t.color = Color::White();
  t.bold = true;
}

Card::~Card() {
  // The close must not reach a service that has let this advert go.
  if (Button* b = close_.Get()) b->onClick.RemoveAllListeners();
  // The handle is empty if the scene has already removed the root, and then there is nothing to
  // destroy.
  if (GameObject* g = root_.Get()) scene_.Destroy(g);
}

}  // namespace

std::unique_ptr<AdvertView> AdvertOverlays::Open(AdvertKind kind, int sortOrder, std::function<void()> requestClose) {
  return std::make_unique<Card>(scene_, kind, sortOrder, std::move(requestClose));
}

}  // namespace bv
