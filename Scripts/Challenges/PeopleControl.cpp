/*
 * Spawns the whole set of characters on activation and again each time a game-time countdown runs
 * low. SpawnSet pairs template and spawn point by index, and both of its callers reload the
 * countdown afterwards.
 */
#include "Scripts/Challenges/PeopleControl.h"

#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

CD_REGISTER(PeopleControl);

void PeopleControl::Declare(cd::Fields<PeopleControl>& f) {
  f.Add("Position", &PeopleControl::Position)
      .Add("AIPrefab", &PeopleControl::AIPrefab)
      .Add("RespawnTime", &PeopleControl::RespawnTime);
}

void PeopleControl::OnActivate() {
  SpawnSet();
  timerCounter = RespawnTime;
}

void PeopleControl::OnFrameTick() {
  if (timerCounter > 0) timerCounter -= float(time().gameStep);
  // The limit is 1, not 0: with RespawnTime 10 the next set comes after about 9 s.
  if (timerCounter < 1) {
    SpawnSet();
    timerCounter = RespawnTime;
  }
}

void PeopleControl::SpawnSet() {
  for (size_t i = 0; i < AIPrefab.size(); ++i) {
    cd::GameObject* prefab = AIPrefab[i].get();
    cd::GameObject* at = i < Position.size() ? Position[i].get() : nullptr;
    // The flag allows one error line per component, naming the first gap found, since the same gap
    // would come up again with every set.
    if (!at && !warnedPositions_) {
      // A template without a spawn point is skipped rather than placed at a guess.
      warnedPositions_ = true;
      cd::Log::Error("PeopleControl on " + gameObject().Path() +
                     " has no spawn point for AIPrefab " + std::to_string(i) +
                     "; that character is not placed.");
    }
    if (prefab && at) engine().Spawn(*prefab, at->Position(), at->Rotation());
  }
}
