/*
 * Moves progress between the stage catalogue and the preference store, and applies the stored
 * volume, vibration and privacy settings to the scene. Loading overwrites the catalogue's fields
 * in place and saving reads the same fields back; both do nothing without a store or a catalogue
 * from StagesOf. Loading has to come before the first save, because it sets an unreadable record
 * aside, while a save's merge simply replaces such a text.
 */
#include "game/manager/game_manager.h"

#include <algorithm>

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/platform/device.h"
#include "engine/prefs/preference_store.h"
#include "engine/render/camera.h"
#include "engine/scene/scene.h"
#include "engine/scene/systems.h"
#include "engine/ui/toggle.h"
#include "game/progress/game_stages_data.h"
#include "game/progress/level_records.h"

namespace bv {

namespace {
constexpr const char* kStageDataKey = "StageData";

// Copies the value under `key`, whatever its kind, to `aside`, so that saving fresh progress
// over the key does not lose it. Returns what the value was, for the message.
std::string KeepAside(PreferenceStore& prefs, std::string_view key, const std::string& aside) {
  // An empty result means the value was a text or the key was not found, and the caller then keeps
  // the parser's own message. Each case returns right after its write, so the walk never goes on
  // over a store it has just changed.
  for (const PreferenceStore::Entry& e : prefs.Entries()) {
    if (e.key != key) continue;
    switch (e.kind) {
      case PreferenceStore::Entry::Kind::Int: prefs.SetInt(aside, e.i); return "a whole number, not a text";
      case PreferenceStore::Entry::Kind::Float: prefs.SetFloat(aside, e.f); return "a number, not a text";
      case PreferenceStore::Entry::Kind::String: prefs.SetString(aside, e.s); return {};
    }
  }
  return {};
}
}  // namespace

// ShowAds schedules these two by name, so the strings here and there must stay the same; an
// unknown name returns false.
bool Game_Manager::CallMethod(std::string_view m) {
  if (m == "ShowInt") ShowInt();
  else if (m == "ShowVid") ShowVid();
  else return false;
  return true;
}

// --- Progress record ------------------------------------------------------------------

void Game_Manager::LoadStageData() {
  auto* prefs = GetScene().GetService<PreferenceStore>();
  std::vector<GameStage>* catalogue = StagesOf ? StagesOf() : nullptr;
  if (!prefs || !catalogue || !prefs->HasKey(kStageDataKey)) return;
  std::string error;
  auto data = GameStagesDataFromJson(prefs->GetString(kStageDataKey), &error);
  if (!data) {
    const std::string aside = kStageDataKey + std::string(PreferenceStore::kUnreadableSuffix);
    if (std::string kind = KeepAside(*prefs, kStageDataKey, aside); !kind.empty()) error = "it holds " + kind;
    LogEngine("progress", "the stored progress cannot be read (" + error + "); it was kept under \"" + aside +
                              "\" and the game starts from the shipped progress");
    return;
  }
  std::vector<GameStage>& stages = *catalogue;
  // The levels list sets how far the loop goes. With 3 level entries, 2 lock flags and 5 stages,
  // stages 0 to 2 get UnlockedLevels, stage 2 keeps its shipped Locked, and stages 3 and 4 stay
  // wholly as shipped.
  const size_t n = data->UnlockedStageLevels.size();
  if (data->UnlockedStages.size() != n || data->AdsUnlockedLevels.size() != n)
    LogEngine("progress", "the stored progress lists differ in length (" + std::to_string(n) + ", " +
                              std::to_string(data->UnlockedStages.size()) + ", " +
                              std::to_string(data->AdsUnlockedLevels.size()) +
                              "); only the entries present are used");
  // Entries are stages by position; an entry missing from a shorter list leaves that
  // field as shipped, and entries past the catalogue are ignored.
  for (size_t i = 0; i < n && i < stages.size(); ++i) {
    stages[i].UnlockedLevels = data->UnlockedStageLevels[i];
    if (i < data->UnlockedStages.size()) stages[i].Locked = data->UnlockedStages[i];
    if (i < data->AdsUnlockedLevels.size()) stages[i].AdsUnlockedLevels = data->AdsUnlockedLevels[i].AdsUnlockedLevels;
  }
}

void Game_Manager::SaveStageData() { Save({}); }
void Game_Manager::SaveStageData(std::span<const PreferenceStore::StringMergeWrite> earned) { Save(earned); }

void Game_Manager::Save(std::span<const PreferenceStore::StringMergeWrite> earned) {
  auto* prefs = GetScene().GetService<PreferenceStore>();
  const std::vector<GameStage>* catalogue = StagesOf ? StagesOf() : nullptr;
  if (!prefs || !catalogue) return;
  GameStagesData data;
  for (const GameStage& s : *catalogue) {
    data.UnlockedStageLevels.push_back(s.UnlockedLevels);
    data.UnlockedStages.push_back(s.Locked);
    data.AdsUnlockedLevels.push_back({s.AdsUnlockedLevels});
  }
  // Another copy of the game may have saved more progress since this one loaded; the save
  // keeps the better of both, so that no copy moves stored progress backwards. The records
  // per level go in the same write, so progress and what it earned never part.
  std::vector<PreferenceStore::StringMergeWrite> writes{{kStageDataKey, ToJson(data), MergeStageDataText}};
  writes.insert(writes.end(), earned.begin(), earned.end());
  // A kind in earned is skipped so that its older text does not follow the new one in the list. A
  // kind held but not earned is sent again with its own merge, and one with no key is not created.
  for (const LevelRecordKind& r : kLevelRecords) {
    const bool isEarned = std::any_of(earned.begin(), earned.end(), [&](const auto& e) { return e.key == r.key; });
    if (!isEarned && prefs->HasKey(r.key)) writes.push_back({r.key, prefs->GetString(r.key), r.merge});
  }
  prefs->MergeStrings(writes);
}

// --- Settings -------------------------------------------------------------------------

void Game_Manager::Start() {
  auto* prefs = GetScene().GetService<PreferenceStore>();
  if (!prefs) return;
  if (!prefs->HasKey("Volume")) prefs->SetFloat("Volume", 1.0f);
  // Only 1 counts as on. On a first run the toggle stays as the scene has it and 1 is stored.
  if (prefs->HasKey("Vibrate")) {
    if (Toggle* t = VibrateToggle.Get()) t->SetIsOn(prefs->GetInt("Vibrate") == 1);
  } else {
    prefs->SetInt("Vibrate", 1);
  }
  // Read before the key is written below, so the menu opens only when no earlier run has stored
  // it. The key's presence counts, not its text.
  PrivacyPolicyShown = prefs->HasKey("Privacy Policy");
  if (GameObject* menu = PrivacyPolicyMenu.Get()) menu->SetActive(!PrivacyPolicyShown);
  if (!PrivacyPolicyShown) prefs->SetString("Privacy Policy", "SET");
}

// No store gives 0, which silences the sources, while a store without the key gives full volume.
float StoredVolume(const PreferenceStore* prefs) {
  if (!prefs) return 0.0f;
  return prefs->HasKey("Volume") ? prefs->GetFloat("Volume") : 1.0f;
}

void Game_Manager::UpdateAudioSourceVolume() {
  const float volume = StoredVolume(GetScene().GetService<PreferenceStore>());
  for (AudioSource* s : FindAudioSources(GetScene())) s->SetVolume(volume);
  for (const auto& ref : HidedSource)
    if (AudioSource* s = ref.Get()) s->SetVolume(volume);
}

void Game_Manager::SaveVibrationData(bool isOn) {
  if (auto* prefs = GetScene().GetService<PreferenceStore>()) prefs->SetInt("Vibrate", isOn ? 1 : 0);
}

void Game_Manager::Vibrate(int64_t Milliseconds) {
  Toggle* t = VibrateToggle.Get();
  if (!t || !t->IsOn()) return;
  if (auto* device = GetScene().GetService<Device>()) device->Vibrate(Milliseconds);
}

void Game_Manager::ShakeCamera() { StartRoutine(DoCameraShake()); }

Routine Game_Manager::DoCameraShake() {
  Camera* cam = Camera::Main(GetScene());
  if (!cam) co_return;
  // The camera can be destroyed while the routine waits, and t refers into it, so this reference
  // is tested after each wait before t is used again.
  ObjectRef<Camera> camRef(cam);
  Transform& t = cam->GetTransform();
  const Vector3 P0 = t.LocalPosition();
  const Vector3 E0 = t.LocalEulerAngles();
  // Each offset is -1 or 0 times its magnitude, never positive. A fixed generator keeps
  // replays of a recorded game identical.
  auto draw = [this] {
    // Unsigned arithmetic wraps at 32 bits: the starting seed 12345 becomes 87628868, whose bit 16
    // is set, so the first draw is -1. A higher bit is used because the lowest bits of such a
    // generator repeat after very few steps. The seed is a member, so a second shake carries the
    // sequence on.
    shakeSeed_ = shakeSeed_ * 1664525u + 1013904223u;
    return (shakeSeed_ >> 16) & 1u ? -1.0f : 0.0f;
  };
  float tick = 0;
  while (tick < CameraShakeDuration) {
    Vector3 pos(draw() * CameraShakePosMagnitude, draw() * CameraShakePosMagnitude,
                draw() * CameraShakePosMagnitude);
    Vector3 rot(draw() * CameraShakeRotMagnitude, draw() * CameraShakeRotMagnitude,
                draw() * CameraShakeRotMagnitude);
    t.SetPosition(P0 + pos);
    t.SetLocalEulerAngles(E0 + rot);
    tick += DeltaTime();
    co_await NextFrame();
    if (!camRef) co_return;
  }
  t.SetPosition(P0);
  t.SetLocalEulerAngles(E0);
}

void Game_Manager::OpenURL(const std::string& URL) {
  if (auto* device = GetScene().GetService<Device>()) device->OpenUrl(URL);
}

void Game_Manager::QuitGame() {
  if (auto* device = GetScene().GetService<Device>()) device->Quit();
  else if (auto* app = GetScene().GetService<Application>()) app->Quit();
}

}  // namespace bv
