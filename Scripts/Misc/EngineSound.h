#pragma once
// The engine's tone follows the revs of the car it sits in: the pitch rises with the rpm and the
// loop gets louder on the throttle.
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace cd {
class VehicleController;
class AudioSource;
}  // namespace cd

class EngineSound : public cd::Component {
  CD_COMPONENT(EngineSound)

  cd::Ref<cd::VehicleController> car;  // empty: the controller on a parent object
  float idlePitch = 0.55f;
  float maxPitch = 1.9f;
  float idleVolume = 0.35f;
  float fullVolume = 0.8f;

  void OnActivate() override;
  void OnFrameTick() override;
  static void Declare(cd::Fields<EngineSound>& f);

 private:
  cd::AudioSource* source_ = nullptr;
};
