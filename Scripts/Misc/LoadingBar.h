#pragma once
// What the two loading screens share: the bar that fills one segment a second, and the removal
// of the car package's networking object, which only belongs in online play.
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Routine.h"

class Engine;

/// Name of the car package's networking-scripts object that the loading screens remove.
inline constexpr const char* kNetworkingObjectName = "NetworkingScripts";

void DestroyNetworkingObject(cd::Engine& engine);

/// Switches entries 0 to 4 on, one per second of game time. The list is copied: the routine must
/// not read its owner's setting after a scene change.
cd::Routine LoadingBarChange(std::vector<cd::Ref<cd::GameObject>> bar);
