#pragma once
// The main menu and car showroom.
#include "platform/core/Component.h"
#include "platform/core/GameState.h"

class MenuManager : public cd::Component {
  CD_COMPONENT(MenuManager)

  // Game state --------------------------------------------------------------------------------
  CD_STATE(int32_t, HowManyTimesMenuLoaded);  // from the second start on, the start screen is skipped
};
