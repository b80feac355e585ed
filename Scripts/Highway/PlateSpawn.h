#pragma once
// The plate highway's road: lays the first plate (or two) and shows how far the car has come.
// The plates then copy themselves ahead as the car drives into them (PlateControl).
#include <string>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/GameState.h"

namespace cd {
class Label;
}

class PlateSpawn : public cd::Component {
  CD_COMPONENT(PlateSpawn)

  // Settings ----------------------------------------------------------------------------------
  cd::Ref<cd::GameObject> PlateOBJ;  // the plate template; the road is made of its copies
  float PlateDistance = 0;           // along z from the first plate to the second
  bool Use2Plates = false;
  bool Use2Lane = false;  // plate traffic keeps to the first two lanes of each set
  cd::Ref<cd::Label> CarDistance;
  float CarStartPos = 0;  // added to the car's z to give the distance

  /// The distance label for a distance `d` (world units, shown as they are):
  /// 12.6 reads "Total Distance: 13 KM".
  static std::string DistanceText(float d);
  /// `d` truncated toward zero, held to the 32-bit range: 12.6 gives 12, -0.7 gives 0.
  static int32_t Truncated(float d);

  void OnActivate() override;
  void OnFrameTick() override;
  static void Declare(cd::Fields<PlateSpawn>& f);

  // Game state --------------------------------------------------------------------------------
  CD_STATE(cd::Ref<cd::GameObject>,
           CurrentCar);  // the player's car, published by the level manager
  CD_STATE(bool, Use2PlateStatic);
  CD_STATE(bool, Use2LaneStatic);             // traffic on two lanes instead of three
  CD_STATE(int32_t, TotalDistanceTravelled);  // metres along the road, truncated
};
