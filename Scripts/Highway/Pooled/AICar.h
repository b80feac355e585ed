#pragma once
// A pooled traffic car: drives along its own backward direction at a constant speed and drops
// out of play (inactive, back to the spawner's pool) once it is 20 units behind the player.
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

class AICar : public cd::Component {
  CD_COMPONENT(AICar)

  // Settings ----------------------------------------------------------------------------------
  float speed = 10;  // units per second of game time

  // Working values ------------------------------------------------------------------------------
  cd::Ref<cd::GameObject> player;  // the player car's object, for the fall-behind test

  /// How far behind the player, along z, a car may fall before it leaves play.
  static constexpr float kFallBehind = 20;

  /// Called by TrafficSpawner each time it places this car.
  void SetPlayer(cd::GameObject* playerTransform);

  void OnFrameTick() override;
  static void Declare(cd::Fields<AICar>& f);
};
