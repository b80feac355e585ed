#pragma once
// The pooled highway's road: a fixed row of road pieces along +z. Whenever the main camera has
// passed the far end of the rearmost piece, that piece jumps to the front of the row, so the road
// never ends and nothing is made or destroyed after start-up.
#include <cstdint>
#include <deque>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"

class RoadSpawner : public cd::Component {
  CD_COMPONENT(RoadSpawner)

  // Settings ----------------------------------------------------------------------------------
  cd::Ref<cd::GameObject> roadPrefab;
  int32_t roadPoolSize = 5;
  float roadLength = 30;  // along z, one piece

  // Working values ------------------------------------------------------------------------------
  std::deque<cd::Ref<cd::GameObject>> roadPool;  // rearmost first
  cd::Vec3 nextSpawnPosition{0};                 // where the next recycled piece goes

  void OnActivate() override;
  /// Moves at most one piece per frame tick.
  void OnFrameTick() override;
  static void Declare(cd::Fields<RoadSpawner>& f);
};
