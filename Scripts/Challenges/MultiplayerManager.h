#pragma once
// Two small duties of a driving level: the horn sounds while the on-screen horn control is held
// (the "CarHorn" axis above 0.1), and an optional cover image fades out from the start of the
// level by 0.01 × FadeTimer of opacity per frame tick, whatever the frame rate; its holder is
// switched off once the opacity is 0.01 or less.
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace cd {
class AudioSource;
class Image;
}  // namespace cd

class MultiplayerManager : public cd::Component {
  CD_COMPONENT(MultiplayerManager)

  // Settings ----------------------------------------------------------------------------------
  cd::Ref<cd::AudioSource> CarHornSound;
  bool HaveBackgroundFade = false;
  cd::Ref<cd::GameObject> BackgroundFadeObj;  // switched off when the fade ends
  cd::Ref<cd::Image> BackgroundFade;
  float FadeTimer = 0;  // opacity step per frame tick, in hundredths

  static constexpr float kHornHeld = 0.1f;  // the axis must be above this

  void OnFrameTick() override;
  static void Declare(cd::Fields<MultiplayerManager>& f);
};
