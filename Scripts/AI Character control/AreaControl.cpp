/*
 * Spawns gang members in batches when the player enters the zone, then repeats from a routine
 * while PlayerEnter holds. The enter and leave handlers set PlayerEnter and RespawnTime, and
 * ResetPlayers reads them around its waits. Each tick also publishes OnFoot in the static that
 * AICharacter reads to choose its mass.
 */
#include "Scripts/AI Character control/AreaControl.h"

#include <string>

#include "Scripts/AI Character control/DestroyAIChar.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

CD_REGISTER(AreaControl);

namespace {
constexpr const char* kWalkerTag = "TPSPerson";
constexpr const char* kCarTag = "Car";
constexpr const char* kCarBodyName = "Collider";
}  // namespace

void AreaControl::Declare(cd::Fields<AreaControl>& f) {
  f.Add("Position", &AreaControl::Position)
      .Add("Rotation", &AreaControl::Rotation)
      .Add("AIPrefab", &AreaControl::AIPrefab)
      .Add("OnFoot", &AreaControl::OnFoot);
}

void AreaControl::OnFrameTick() {
  OnFootStatic = OnFoot;
}

bool AreaControl::Walking() const {
  return OnFoot && OnFoot->ActiveInScene();
}

void AreaControl::SpawnBatch() {
  // Adding 1 to i, instead of taking 1 from the unsigned size, keeps an empty list from wrapping
  // round to a huge count.
  for (size_t i = 0; i + 1 < AIPrefab.size(); ++i) {
    if (!AIPrefab[i]) continue;
    // A spawn point or heading left out of the level data skips its member rather than reading
    // past the list.
    if (i >= Position.size() || i >= Rotation.size() || !Position[i]) {
      cd::Log::Error("AreaControl on " + gameObject().Path() + ": no spawn point for AIPrefab " +
                     std::to_string(i) + ".");
      continue;
    }
    engine().Spawn(*AIPrefab[i], Position[i]->Position(), cd::EulerDegrees({0, Rotation[i], 0}));
  }
}

void AreaControl::OnTriggerEnter(const cd::Contact& c) {
  if (Walking() && !SpawnerCalled) {
    if (c.otherTag != kWalkerTag) return;
    cd::Log::Info("Person Spawn");
  } else {
    if (c.otherTag != kCarTag) return;
    cd::Log::Info("Car Spawn");
  }
  PlayerEnter = true;
  SpawnBatch();
  SpawnerCalled = true;
  // Set before the routine starts, because ResetPlayers takes its wait from this field and a
  // departure leaves it at 0.
  RespawnTime = kRespawnTime;
  DestroyAIChar::Timer = kRespawnTime;
  StartRoutine(ResetPlayers());
}

void AreaControl::OnTriggerLeave(const cd::Contact& c) {
  if (Walking()) {
    if (c.otherTag != kWalkerTag) return;
    cd::Log::Info("Player Left");
  } else {
    if (c.otherName != kCarBodyName) return;
    cd::Log::Info("Car Left");
  }
  PlayerEnter = false;
  RespawnTime = 0;
  DestroyAIChar::Timer = 1;
}

cd::Routine AreaControl::ResetPlayers() {
  for (;;) {
    co_await cd::WaitGame{RespawnTime};
    // Cleared before the exit test, so a walking player can trigger the zone again even when the
    // routine ends here.
    SpawnerCalled = false;
    // A departure does not cut short a wait already running; it takes effect here, once that wait
    // is over.
    if (!PlayerEnter) co_return;
    DestroyAIChar::Timer = kRespawnTime;
    SpawnBatch();
  }
}
