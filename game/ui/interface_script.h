#pragma once
// The interface's helper behaviour: the click sound, showing and hiding panels, switching
// scenes and the volume setting; every operation but the creation step is bound to controls.
#include "engine/scene/behaviour.h"

namespace bv {

class AudioSource;
class Slider;

class InterfaceScript : public Cloneable<InterfaceScript, Behaviour> {
 public:
  ObjectRef<AudioSource> ClickAudio;
  ObjectRef<Slider> VolumeSlider;

  void Start() override;
  void PlayClickSound();
  void HideMenu(GameObject* menu);
  void ShowMenu(GameObject* menu);
  void SetScene(int SceneIndex);
  void SetVolume(float Volume);
};

}  // namespace bv
