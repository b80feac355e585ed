#pragma once
// Stands in for the main menu until the showroom is built: it only says that the menu loaded.
#include "platform/core/Component.h"

class MenuStandIn : public cd::Component {
  CD_COMPONENT(MenuStandIn)
  void OnActivate() override;
};
