#pragma once
// Fills the level with characters: one copy of each template at its spawn point on activation,
// and a fresh set whenever the countdown from RespawnTime falls under 1 s of game time, so a set
// comes every RespawnTime - 1 seconds (on every frame tick with RespawnTime 1 or less). The
// countdown stands still while the game is paused. Copies are never removed here: the templates
// bound the crowd by removing themselves (a DestroyObject on each).
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

class PeopleControl : public cd::Component {
  CD_COMPONENT(PeopleControl)

  // Settings ----------------------------------------------------------------------------------
  std::vector<cd::Ref<cd::GameObject>> Position;  // spawn point of AIPrefab[i] at [i]
  std::vector<cd::Ref<cd::GameObject>> AIPrefab;  // character templates
  float RespawnTime = 0;                          // seconds

  // Working values ------------------------------------------------------------------------------
  float timerCounter = 0;  // seconds of game time to the next set, plus 1

  void OnActivate() override;
  void OnFrameTick() override;
  static void Declare(cd::Fields<PeopleControl>& f);

 private:
  void SpawnSet();
  bool warnedPositions_ = false;
};
