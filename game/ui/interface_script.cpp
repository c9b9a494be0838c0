#include "game/ui/interface_script.h"

#include "engine/audio/audio_source.h"
#include "engine/prefs/preference_store.h"
#include "engine/scene/scene.h"
#include "engine/ui/slider.h"
#include "game/manager/game_manager.h"

namespace bv {

void InterfaceScript::Start() {
  auto* prefs = GetScene().GetService<PreferenceStore>();
  if (!prefs) return;
  if (!prefs->HasKey("Volume")) prefs->SetFloat("Volume", 1.0f);
  if (Slider* slider = VolumeSlider.Get()) slider->SetValue(prefs->GetFloat("Volume"));
  // The slider passes the volume on only when its value changes, and a stored volume equal
  // to its start value changes nothing: every source would keep the level it was built with.
  if (auto* manager = GetScene().FindObjectOfType<Game_Manager>()) manager->UpdateAudioSourceVolume();
}

void InterfaceScript::PlayClickSound() {
  if (AudioSource* s = ClickAudio.Get()) s->Play();
}

void InterfaceScript::HideMenu(GameObject* menu) {
  if (menu) menu->SetActive(false);
}

void InterfaceScript::ShowMenu(GameObject* menu) {
  if (menu) menu->SetActive(true);
}

void InterfaceScript::SetScene(int SceneIndex) { GetScene().LoadScene(SceneIndex); }

void InterfaceScript::SetVolume(float Volume) {
  if (auto* prefs = GetScene().GetService<PreferenceStore>()) prefs->SetFloat("Volume", Volume);
  if (auto* manager = GetScene().FindObjectOfType<Game_Manager>()) manager->UpdateAudioSourceVolume();
}

}  // namespace bv
