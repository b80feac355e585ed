#pragma once
// A gang spawn zone, on the zone's trigger volume. When the player arrives (on foot: a collider
// tagged "TPSPerson"; by car, or while a batch is pending: one tagged "Car") it spawns a batch of
// gang members, and a fresh batch every 60 s while the player stays; the player leaving (on foot
// "TPSPerson", by car the collider named "Collider") stops the respawning after the pending wait.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/GameState.h"

class AreaControl : public cd::Component {
  CD_COMPONENT(AreaControl)

  // Game state --------------------------------------------------------------------------------
  CD_STATE(cd::Ref<cd::GameObject>, OnFootStatic);  // active exactly while the player walks

  // Settings ----------------------------------------------------------------------------------
  std::vector<cd::Ref<cd::GameObject>> Position;  // spawn points; only their positions count
  std::vector<float> Rotation;                    // heading of each, degrees about the vertical
  /// Gang-member templates. A batch spawns all but the last: N templates give N - 1 members.
  std::vector<cd::Ref<cd::GameObject>> AIPrefab;
  cd::Ref<cd::GameObject> OnFoot;  // the walking character's object

  // Working values ------------------------------------------------------------------------------
  bool PlayerEnter = false;    // the player is inside
  float RespawnTime = 0;       // 60 at each arrival, 0 at each departure
  bool SpawnerCalled = false;  // a batch was spawned and its respawn wait has not ended

  static constexpr float kRespawnTime = 60;  // seconds of game time between batches

  void OnFrameTick() override;
  void OnTriggerEnter(const cd::Contact& c) override;
  void OnTriggerLeave(const cd::Contact& c) override;
  static void Declare(cd::Fields<AreaControl>& f);

 private:
  bool Walking() const;  // the walking character's object is active
  void SpawnBatch();
  cd::Routine ResetPlayers();
};
