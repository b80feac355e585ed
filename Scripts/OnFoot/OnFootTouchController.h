#pragma once
// The game's part of the on-foot touch controller: it publishes the look and move inputs.
#include "platform/core/Component.h"
#include "platform/core/GameState.h"
#include "platform/core/Math.h"

class OnFootTouchController : public cd::Component {
  CD_COMPONENT(OnFootTouchController)

  // Game state --------------------------------------------------------------------------------
  CD_STATE(cd::Vec2, mouse);      // look input: the look joystick's horizontal input, and 0
  CD_STATE(cd::Vec2, move);       // move input
  CD_STATE(float, MobileInputX);  // copy of the horizontal look input
  CD_STATE(float, MobileInputY);  // always 0
};
