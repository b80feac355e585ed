/*
 * The two button operations drive one audio source: a press starts it looping and a release stops
 * it.
 */
#include "Scripts/Highway/Pooled/HoldButtonSound.h"

#include "platform/audio/AudioSource.h"

CD_REGISTER(HoldButtonSound);

void HoldButtonSound::Declare(cd::Fields<HoldButtonSound>& f) {
  f.Add("soundEffect", &HoldButtonSound::soundEffect)
      .Op("OnPress", &HoldButtonSound::OnPress)
      .Op("OnRelease", &HoldButtonSound::OnRelease);
}

void HoldButtonSound::OnPress() {
  cd::AudioSource* s = soundEffect.get();
  if (!s) return;
  // Set before Play so that the sound repeats until OnRelease.
  s->loop = true;
  s->Play();
}

void HoldButtonSound::OnRelease() {
  if (cd::AudioSource* s = soundEffect.get()) s->Stop();
}
