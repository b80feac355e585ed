/*
 * Maps the car's rpm and throttle to the pitch and volume of the audio source on the same object.
 * Activation looks up both ends, and the tick does nothing unless both were found.
 */
#include "Scripts/Misc/EngineSound.h"

#include <algorithm>

#include "platform/audio/AudioSource.h"
#include "platform/vehicle/VehicleController.h"

CD_REGISTER(EngineSound);

void EngineSound::Declare(cd::Fields<EngineSound>& f) {
  f.Add("car", &EngineSound::car)
      .Add("idlePitch", &EngineSound::idlePitch)
      .Add("maxPitch", &EngineSound::maxPitch)
      .Add("idleVolume", &EngineSound::idleVolume)
      .Add("fullVolume", &EngineSound::fullVolume);
}

void EngineSound::OnActivate() {
  source_ = gameObject().GetComponent<cd::AudioSource>();
  // The search starts at the direct parent and stops at the nearest controller.
  if (!car)
    for (cd::GameObject* p = gameObject().Parent(); p && !car; p = p->Parent())
      car = p->GetComponent<cd::VehicleController>();
}

void EngineSound::OnFrameTick() {
  cd::VehicleController* vc = car.get();
  if (!source_ || !vc) return;
  // At least 1, so equal idle and maximum rpm cannot divide by zero.
  const float span = std::max(1.0f, vc->maxRpm - vc->idleRpm);
  const float revs = std::clamp((vc->Rpm() - vc->idleRpm) / span, 0.0f, 1.0f);
  source_->pitch = idlePitch + (maxPitch - idlePitch) * revs;
  const float load = std::clamp(vc->throttleInput, 0.0f, 1.0f);
  // Revs count half: full revs off the throttle give 0.35 + 0.45 * 0.5 = 0.575 with the default
  // volumes.
  source_->volume = idleVolume + (fullVolume - idleVolume) * std::max(load, revs * 0.5f);
}
