#pragma once
// A road plate of the endless highway.
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/GameState.h"

class PlateSpawn : public cd::Component {
  CD_COMPONENT(PlateSpawn)

  // Game state --------------------------------------------------------------------------------
  CD_STATE(cd::Ref<cd::GameObject>, CurrentCar);  // the player's car, published by the level manager
  CD_STATE(bool, Use2PlateStatic);
  CD_STATE(bool, Use2LaneStatic);                 // traffic on two lanes instead of three
  CD_STATE(int32_t, TotalDistanceTravelled);      // metres along the road, truncated
};
