/*
 * Cars circulate between two lists: trafficPool holds those out of play, activeCars those on the
 * road. Activation fills the pool with inactive copies. Each frame makes sure there is a player
 * car, tries a placement when the interval has passed, and then collects the cars that have been
 * switched off. A placement takes the car at the front of the pool and returned cars join the
 * back, so the cars take turns.
 */
#include "Scripts/Highway/Pooled/TrafficSpawner.h"

#include <glm/geometric.hpp>

#include "Scripts/Highway/Pooled/AICar.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/vehicle/VehicleController.h"

CD_REGISTER(TrafficSpawner);

void TrafficSpawner::Declare(cd::Fields<TrafficSpawner>& f) {
  f.Enum("selectedLaneMode", &TrafficSpawner::selectedLaneMode,
         {{"SixLanes", 0}, {"FourLanes", 1}, {"TwoLanes", 2}})
      .Add("carPrefabs", &TrafficSpawner::carPrefabs)
      .Add("maxCars", &TrafficSpawner::maxCars)
      .Add("spawnZ", &TrafficSpawner::spawnZ)
      .Add("spawnInterval", &TrafficSpawner::spawnInterval)
      .Add("laneWidth", &TrafficSpawner::laneWidth)
      .Add("outerLaneOffset", &TrafficSpawner::outerLaneOffset);
}

void TrafficSpawner::OnActivate() {
  FindActiveCar();
  if (carPrefabs.empty()) return;
  for (int32_t i = 0; i < maxCars; ++i) {
    // The upper bound is exclusive, so the pick is a valid index. An unset entry uses up its turn,
    // which leaves the pool smaller than maxCars.
    const int pick = engine().random.Range(0, int(carPrefabs.size()));
    cd::GameObject* prefab = carPrefabs[pick].get();
    if (!prefab) continue;
    cd::GameObject* car = engine().Spawn(*prefab);
    if (!car) break;  // refused (too many): the pool is as large as it got
    car->SetActive(false);
    trafficPool.push_back(car);
  }
}

void TrafficSpawner::FindActiveCar() {
  playerCar = engine().FindInActiveScene<cd::VehicleController>();
  if (!playerCar)
    cd::Log::Error(
        "TrafficSpawner: no active VehicleController found in the scene; traffic spawning will "
        "not work.");
}

void TrafficSpawner::OnFrameTick() {
  // Looked up again whenever the reference is empty, so traffic can start late or resume with
  // another player car.
  if (!playerCar) FindActiveCar();
  if (!playerCar) return;
  timer += float(time().gameStep);
  if (timer > spawnInterval) {
    SpawnCar();
    // Reset even when nothing was placed: a blocked attempt waits a full interval instead of
    // retrying on the next frame.
    timer = 0;
  }
  DespawnCars();
}

void TrafficSpawner::SpawnCar() {
  if (!playerCar || trafficPool.empty()) return;
  const float v = engine().random.Range(0.f, 1.f);
  const int lane = engine().random.Range(0, GetLaneCount());
  SpawnCarAt(v, lane);
}

void TrafficSpawner::SpawnCarAt(float v, int lane) {
  cd::VehicleController* player = playerCar.get();
  if (!player) return;
  // A car destroyed behind the pool's back is dropped rather than handed out.
  while (!trafficPool.empty() && !trafficPool.front()) trafficPool.pop_front();
  if (trafficPool.empty()) return;
  // Exactly 0.5 still goes the player's way.
  const bool oncoming = v > 0.5f;
  const float x = GetLaneOffset(oncoming, lane) + roadCenterX;
  const float z = player->gameObject().Position().z + spawnZ;
  const cd::Vec3 place{x, 0, z};
  // Tested before a car leaves the pool, so a blocked attempt returns with both lists unchanged.
  if (IsPositionOccupied(place)) return;
  cd::GameObject* car = trafficPool.front().get();
  trafficPool.pop_front();
  car->SetActive(true);
  car->SetPositionAndRotation(place,
                              oncoming ? cd::EulerDegrees({0, 180, 0}) : cd::Quat{1, 0, 0, 0});
  // The car needs the player for its fall-behind test, which is what later switches it off and
  // lets DespawnCars reclaim it.
  if (AICar* ai = car->GetComponent<AICar>()) ai->SetPlayer(&player->gameObject());
  activeCars.push_back(car);
}

bool TrafficSpawner::IsPositionOccupied(cd::Vec3 position) const {
  for (const cd::Ref<cd::GameObject>& ref : activeCars) {
    const cd::GameObject* car = ref.get();
    // Cars already switched off but not yet collected do not block a place.
    if (car && car->ActiveInScene() && glm::distance(car->Position(), position) < minSpawnDistance)
      return true;
  }
  return false;
}

void TrafficSpawner::DespawnCars() {
  // Runs from the back because erase shifts later entries down; going forward would skip the one
  // after each removal.
  for (size_t i = activeCars.size(); i-- > 0;) {
    // A copy, not a reference: the element is erased before the car is put back in the pool.
    const cd::Ref<cd::GameObject> car = activeCars[i];
    if (car && car->ActiveInScene()) continue;
    activeCars.erase(activeCars.begin() + std::ptrdiff_t(i));
    // A destroyed car leaves activeCars too but is not pooled, so the pool shrinks for good.
    if (car) trafficPool.push_back(car);
  }
}

int TrafficSpawner::GetLaneCount() const {
  switch (selectedLaneMode) {
    case LaneMode::SixLanes:
      return 3;
    case LaneMode::FourLanes:
      return 2;
    case LaneMode::TwoLanes:
      return 1;
  }
  return 3;  // a value outside the enumeration from the level data: the widest road
}

float TrafficSpawner::GetLaneOffset(bool isOncoming, int laneIndex) const {
  // With laneWidth 3.5, lanes 0 to 2 lie at 3.5, 7 and 10.5. FourLanes with an offset of 1.5 puts
  // its two lanes at 2 and 8.5. Oncoming lanes mirror these values.
  float x = laneWidth * float(laneIndex + 1);
  if (selectedLaneMode == LaneMode::FourLanes) {
    if (laneIndex == 0) x -= outerLaneOffset;
    if (laneIndex == 1) x += outerLaneOffset;
  }
  return isOncoming ? -x : x;
}
