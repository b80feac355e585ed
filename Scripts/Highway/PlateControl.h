#pragma once
// One road plate of the plate highway, on the object with the plate's trigger volume. When the
// player's car drives in, the plate lays its successor PlateIncrement further along +z and puts
// four traffic vehicles on random lanes; once the car has left, the plate removes itself.
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"

class PlateControl : public cd::Component {
  CD_COMPONENT(PlateControl)

  // Settings ----------------------------------------------------------------------------------
  /// The object copied ahead. It names the plate itself, so that each copy lays its own
  /// successor relative to where it lies.
  cd::Ref<cd::GameObject> PlateOBJ;
  float PlateIncrement = 0;  // along z from PlateOBJ to the new copy
  // Lane markers: lanes 1, 2, 3 of lane set 1 (pos1..pos3) and set 2 (pos4..pos6), each with a
  // second marker further forward.
  cd::Ref<cd::GameObject> pos1, pos2, pos3;
  cd::Ref<cd::GameObject> pos1forward, pos2forward, pos3forward;
  cd::Ref<cd::GameObject> pos4, pos5, pos6;
  cd::Ref<cd::GameObject> pos4forward, pos5forward, pos6forward;
  // The car and the bike of each row; one of the two is placed per row.
  cd::Ref<cd::GameObject> TrafficCar1, TrafficBike1;
  cd::Ref<cd::GameObject> TrafficCar1forward, TrafficBike1forward;
  cd::Ref<cd::GameObject> TrafficCar2, TrafficBike2;
  cd::Ref<cd::GameObject> TrafficCar2forward, TrafficBike2forward;

  // Working values ------------------------------------------------------------------------------
  cd::Vec3 PlatePOS{0};  // where the last copy went

  /// The delay, in seconds of game time, between the car leaving the plate and its removal.
  static constexpr double kRemoveDelay = 1.5;

  void OnTriggerEnter(const cd::Contact& c) override;
  void OnTriggerLeave(const cd::Contact& c) override;
  static void Declare(cd::Fields<PlateControl>& f);

 private:
  void PlaceTraffic();
};
