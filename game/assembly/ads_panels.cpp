/*
 * Builds five hidden advert panels under the canvas and hands them to the manager. Each starts in
 * MakePanel, which makes the backdrop, the card and a Menu component; lambdas then add buttons at
 * the foot of the card and store the panel in one of the manager's fields. Only when those fields
 * are filled are they appended to AllMenu, since that list takes copies. Last comes the object
 * with the advertising adapter, given its ids from the settings.
 */
#include "game/assembly/ads_panels.h"

#include <string>

#include "engine/scene/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/ads/advertisment.h"
#include "game/assembly/game_settings.h"
#include "game/assembly/ui_kit.h"
#include "game/browser/browser_marks.h"
#include "game/level/game_controller.h"
#include "game/manager/game_manager.h"
#include "game/ui/menu.h"

namespace bv {

namespace {

constexpr Color kDim{0, 0, 0, 0.6f};
constexpr Color kQuiet{0.35f, 0.38f, 0.48f, 1};
constexpr Color kWatch{0.25f, 0.72f, 0.45f, 1};

struct AdvertPanel {
  GameObject* root;
  Transform* card;
};

// A full-screen dimmed panel with a card of a title and a message; Escape fires `close`
// once the caller has set it.
AdvertPanel MakePanel(Scene& scene, Transform& canvas, const char* name, const char* title, const char* message) {
  GameObject& root = ui::Panel(scene, canvas, name, kDim);
  // The names of the card, title and message start with `name`, so StageLockedMenu gets
  // StageLockedMenuCard. TitleRow and MessageRow repeat in each panel, so a search by name can't
  // tell them apart.
  GameObject& card = ui::Panel(scene, root.GetTransform(), std::string(name) + "Card", ui::kPanel, true, 32);
  ui::CentredPanel(card, {580, 360});
  GameObject& titleRow = scene.CreateObject("TitleRow", &card.GetTransform());
  ui::Pinned(titleRow, {0.5f, 0}, {540, 80}, {0, 36});
  ui::Label(scene, titleRow.GetTransform(), std::string(name) + "Title", title, 46, ui::kAccent);
  GameObject& messageRow = scene.CreateObject("MessageRow", &card.GetTransform());
  ui::Pinned(messageRow, {0.5f, 0}, {540, 60}, {0, 140});
  ui::Label(scene, messageRow.GetTransform(), std::string(name) + "Message", message, 30);
  root.AddComponent<Menu>();
  root.SetActive(false);
  return {&root, &card.GetTransform()};
}

// A button at the foot of a card: `x` moves it off the centre.
Button& FootButton(Scene& scene, Transform& card, const std::string& name, const char* caption, Color color, float x) {
  Button& b = ui::MakeButton(scene, card, name, caption, color);
  ui::Pinned(b.GetGameObject(), {0.5f, 1}, {230, 88}, {x, -36});
  return b;
}

// Needs a root that already has a Menu, as MakePanel gives it, because the result of GetComponent
// is used without a check.
void MakeClosing(AdvertPanel& panel, Button& close) {
  panel.root->GetComponent<Menu>()->CloseButton = &close;
}

}  // namespace

void BuildAdvertPanels(Scene& scene, Transform& canvas, Game_Manager& manager, GameController&,
                       const GameSettings& settings) {
  // The same button serves the pointer and, as the Menu's CloseButton, Escape, so both ways out
  // reach CancelUnlock.
  auto cancelButton = [&](AdvertPanel& panel, const std::string& name, float x) {
    Button& cancel = FootButton(scene, *panel.card, name, "Cancel", kQuiet, x);
    cancel.onClick.Bind(&manager, [](Game_Manager& m) { m.CancelUnlock(); });
    MakeClosing(panel, cancel);
  };
  auto offer = [&](const char* name, const char* title, const char* message, ObjectRef<GameObject>& menuField,
                   ObjectRef<Button>& watchField) {
    AdvertPanel panel = MakePanel(scene, canvas, name, title, message);
    // No listener is bound to Watch here; the manager reaches the button through `watchField`. The
    // two buttons sit at 130 and -130, 260 apart, and are 230 wide, which leaves 30 between them.
    watchField = &FootButton(scene, *panel.card, std::string(name) + "WatchButton", "Watch", kWatch, 130);
    cancelButton(panel, std::string(name) + "CancelButton", -130);
    menuField = panel.root;
  };
  offer("StageLockedMenu", "Stage locked", "Watch a video to open this stage", manager.StageLockedMenu,
        manager.WatchAdsToUnlockStageBtn);
  // Relies on the offer above having filled StageLockedMenu. Child 0 is the card, the first object
  // MakePanel puts under the root; anything placed before it would be resized in its stead.
  if (GameObject* stagePanel = manager.StageLockedMenu.Get()) {
    Transform& card = stagePanel->ChildObject(0)->GetTransform();
    ui::CentredPanel(card.GetGameObject(), {580, 400});  // room for the extra line above the buttons
    GameObject& wayRow = scene.CreateObject("WayRow", &card);
    ui::Pinned(wayRow, {0.5f, 0}, {540, 40}, {0, 188});
    LockedStageWay& way = stagePanel->AddComponent<LockedStageWay>();
    way.Manager = &manager;
    way.WayText = &ui::Label(scene, wayRow.GetTransform(), "StageLockedWay", "", 28, {0.8f, 0.84f, 0.95f, 1});
  }
  offer("LevelLockedMenu", "Level locked", "Watch a video to open this level", manager.LevelLockedMenu,
        manager.WatchAdsToUnlockLevelBtn);

  AdvertPanel loading = MakePanel(scene, canvas, "AdsLoadingMenu", "Loading video", "One moment...");
  cancelButton(loading, "AdsLoadingCancelButton", 0);
  manager.AdsLoadingMenu = loading.root;

  // After a failure or an early close the player goes back to the stage they were on.
  auto notice = [&](const char* name, const char* title, const char* message, ObjectRef<GameObject>& menuField) {
    AdvertPanel panel = MakePanel(scene, canvas, name, title, message);
    Button& ok = FootButton(scene, *panel.card, std::string(name) + "OkButton", "OK", ui::kButton, 0);
    // The listener outlives the local `panel`, so it captures an ObjectRef by value and tests it
    // before use.
    ok.onClick.Bind(&manager, [panel = ObjectRef<GameObject>(panel.root)](Game_Manager& m) {
      if (panel) panel->SetActive(false);
      m.OpenLevelsMenu(m.CurrentShowedStageId);
    });
    MakeClosing(panel, ok);
    menuField = panel.root;
  };
  notice("AdsFailedToLoadMenu", "No video", "No video could be loaded; try later", manager.AdsFailedToLoadMenu);
  notice("AdsClosedMenu", "Video closed", "Watch it to the end to unlock", manager.AdsClosedMenu);

  // Appending keeps the menus already in the list. A field pushed before its panel was built would
  // leave an empty reference there.
  for (const ObjectRef<GameObject>* p : {&manager.StageLockedMenu, &manager.LevelLockedMenu, &manager.AdsLoadingMenu,
                                         &manager.AdsFailedToLoadMenu, &manager.AdsClosedMenu})
    manager.AllMenu.push_back(*p);

  // The adapter: on a reload of the scene this copy removes itself and the first one stays.
  GameObject& adsObj = scene.CreateObject("Advertisment");
  Advertisment& ads = adsObj.AddComponent<Advertisment>();
  ads.IntId = settings.interstitialUnit;
  ads.VidId = settings.rewardedVideoUnit;
  ads.AppId = settings.applicationId;
}

}  // namespace bv
