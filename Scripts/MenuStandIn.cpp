/*
 * Writes one line to the log each time the component activates.
 */
#include "Scripts/MenuStandIn.h"

#include "platform/core/Log.h"

CD_REGISTER(MenuStandIn);

void MenuStandIn::OnActivate() { cd::Log::Info("Main menu loaded."); }
