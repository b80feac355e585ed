#pragma once
// A gun pick-up, on its trigger volume: plays its sound each time the walking character walks in.
#include "platform/core/Component.h"

namespace cd {
class AudioSource;
}

class GunSelect : public cd::Component {
  CD_COMPONENT(GunSelect)

  // Settings ----------------------------------------------------------------------------------
  cd::Ref<cd::AudioSource> GunPickup;

  void OnTriggerEnter(const cd::Contact& c) override;
  static void Declare(cd::Fields<GunSelect>& f);
};
