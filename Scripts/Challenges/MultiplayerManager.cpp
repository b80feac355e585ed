/*
 * Does two independent jobs on each frame tick: it matches the horn clip to the horn axis and
 * lowers the cover image's opacity. Either job is skipped when its reference is empty.
 */
#include "Scripts/Challenges/MultiplayerManager.h"

#include "platform/audio/AudioSource.h"
#include "platform/input/Input.h"
#include "platform/ui/Image.h"

CD_REGISTER(MultiplayerManager);

void MultiplayerManager::Declare(cd::Fields<MultiplayerManager>& f) {
  f.Add("CarHornSound", &MultiplayerManager::CarHornSound)
      .Add("HaveBackgroundFade", &MultiplayerManager::HaveBackgroundFade)
      .Add("BackgroundFadeObj", &MultiplayerManager::BackgroundFadeObj)
      .Add("BackgroundFade", &MultiplayerManager::BackgroundFade)
      .Add("FadeTimer", &MultiplayerManager::FadeTimer);
}

void MultiplayerManager::OnFrameTick() {
  if (CarHornSound) {
    // One uninterrupted sound while held: restarted only when the clip has ended.
    if (cd::Input::Of(engine()).Axis("CarHorn") > kHornHeld) {
      if (!CarHornSound->IsPlaying()) CarHornSound->Play();
    } else {
      CarHornSound->Stop();
    }
  }
  if (HaveBackgroundFade && BackgroundFade) {
    // The image's own alpha holds the progress of the fade. With FadeTimer 2 a tick takes off
    // 0.02, so a fully opaque cover reaches the cutoff after about 50 ticks.
    const float a = BackgroundFade->Alpha() - 0.01f * FadeTimer;
    BackgroundFade->SetAlpha(a);
    if (a <= 0.01f && BackgroundFadeObj) BackgroundFadeObj->SetActive(false);
  }
}
