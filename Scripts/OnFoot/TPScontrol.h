#pragma once
// The walking player's actions.
#include "platform/core/Component.h"
#include "platform/core/GameState.h"
#include "platform/core/Math.h"

namespace cd {
class AudioSource;
}

class TPScontrol : public cd::Component {
  CD_COMPONENT(TPScontrol)

  // Game state --------------------------------------------------------------------------------
  CD_STATE(int32_t, Coins);  // the level's working copy of the wallet
  CD_STATE(cd::Vec3, PlayerPosStatic);
  CD_STATE(cd::Ref<cd::AudioSource>, AIHurtStatic);
  CD_STATE(cd::Ref<cd::AudioSource>, MoneyEarnedSoundStatic);
};
