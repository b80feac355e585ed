#pragma once
// A pedestrian that can be shot. Each hit takes health, bleeds and cries out (hurt and one of
// four screams while alive, the death cry at zero); from 90 health down it runs, at zero it
// falls, and 6.5 s of game time after death its bodies vanish and its money shows. While alive
// it may wander the walkable mesh around a centre point like AIRandomMovement. The cries are the
// level's shared voices that the level manager publishes.
//
// A hit on a dead pedestrian still bleeds, cries and starts a further 6.5 s wait, which ends the
// same way; the object itself stays in the scene. Death stops the wandering: no new destination
// is picked, and the agent brakes to a halt where the pedestrian fell, keeping its destination.
#include "Scripts/Gun Script/Interfaces/IDamageable.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace cd {
class Animator;
class NavAgent;
}  // namespace cd

class Target : public cd::Component, public IDamageable {
  CD_COMPONENT(Target)

  // Settings ----------------------------------------------------------------------------------
  cd::Ref<cd::GameObject> BloodSpawnPoint;
  cd::Ref<cd::GameObject> BloodPrefab;        // copied on each hit; removes itself
  cd::Ref<cd::Animator> ThisPersonAnimation;  // bools "RunningState" and "DeathState"
  cd::Ref<cd::GameObject> PersonBody1, PersonBody2;
  cd::Ref<cd::GameObject> MoneySpawn;
  bool UseNavMesh = false;
  float range = 0;  // wander radius, metres
  cd::Ref<cd::GameObject> centrePoint;

  // Working values ------------------------------------------------------------------------------
  float health = 100;
  bool PlayerDied = false;
  cd::Ref<cd::NavAgent> agent;  // taken on activation when UseNavMesh is set

  static constexpr float kRunBelow = 90;       // health at or under which it runs
  static constexpr double kVanishDelay = 6.5;  // seconds of game time from death

  /// One hit of `damage` health points (from a gun's shot).
  void TakeDamage(float damage) override;

  void OnActivate() override;
  void OnFrameTick() override;
  static void Declare(cd::Fields<Target>& f);

 private:
  cd::Routine DeathOfPlayer();
};
