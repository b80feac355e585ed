#pragma once
// Fades an image's alpha in up to a stop value, or out until its object goes off, or both. The
// steps are per frame tick, not per second, so they go on while the game is paused.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace cd {
class Image;
}

class ObjectFadeIn : public cd::Component {
  CD_COMPONENT(ObjectFadeIn)

  void OnFrameTick() override;
  static void Declare(cd::Fields<ObjectFadeIn>& f);

  // Settings ----------------------------------------------------------------------------------
  cd::Ref<cd::GameObject> BackgroundFadeObj;  // switched off once the fade-out is done
  cd::Ref<cd::Image> BackgroundFade;
  float FadeTimer = 0;  // alpha per frame tick
  /// The fade-in is not clamped: its last step may go past FadeStop.
  bool FadeIn = false;
  float FadeStop = 0;
  /// Applied after the fade-in on the same tick when both are set. No lower bound: the alpha
  /// keeps falling and the object is switched off again on every tick.
  bool FadeOut = false;
  /// Switches ObjectSetActiveAfterFadeIn on, on every tick, once the alpha has reached FadeStop.
  bool HaveObjectActiveAfterFadeIn = false;
  std::vector<cd::Ref<cd::GameObject>> ObjectSetActiveAfterFadeIn;
};
