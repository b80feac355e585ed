#pragma once
// A gang spawn zone.
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/GameState.h"

class AreaControl : public cd::Component {
  CD_COMPONENT(AreaControl)

  // Game state --------------------------------------------------------------------------------
  CD_STATE(cd::Ref<cd::GameObject>, OnFootStatic);  // active exactly while the player walks
};
