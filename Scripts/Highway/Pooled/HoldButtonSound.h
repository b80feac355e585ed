#pragma once
// Plays a looping sound for as long as an on-screen button is held down.
//
// Buttons tell other components about a press only through their operation lists, so the
// button on the same object names these operations:
//   "onPress":   ["/Hud/HornButton:HoldButtonSound.OnPress"]
//   "onRelease": ["/Hud/HornButton:HoldButtonSound.OnRelease"]
#include "platform/core/Component.h"

namespace cd {
class AudioSource;
}

class HoldButtonSound : public cd::Component {
  CD_COMPONENT(HoldButtonSound)

  // Settings ----------------------------------------------------------------------------------
  cd::Ref<cd::AudioSource> soundEffect;  // optional: without it the button stays silent

  // Button operations -----------------------------------------------------------------------
  /// The pointer went down on the button: loop the sound from its start.
  void OnPress();
  /// The pointer came up: stop the sound.
  void OnRelease();

  static void Declare(cd::Fields<HoldButtonSound>& f);
};
