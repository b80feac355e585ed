#pragma once
// The pooled highway's traffic: a fixed pool of cars made at start-up. At a fixed interval one of
// them is placed spawnZ ahead of the player's car on a random lane, going the player's way or
// oncoming; cars that dropped out of play (AICar switches them off) go back to the pool.
//
// Lanes lie at x = ±laneWidth × (lane + 1) about the road's centre line, positive x for the
// player's direction and negative x for oncoming traffic; FourLanes pulls its inner lane in and
// pushes its outer lane out by outerLaneOffset.
#include <cstdint>
#include <deque>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"

namespace cd {
class VehicleController;
}

/// The lane layout; stored as an integer in the level data.
enum class LaneMode : int32_t { SixLanes = 0, FourLanes = 1, TwoLanes = 2 };

class TrafficSpawner : public cd::Component {
  CD_COMPONENT(TrafficSpawner)

  // Settings ----------------------------------------------------------------------------------
  LaneMode selectedLaneMode = LaneMode::SixLanes;
  std::vector<cd::Ref<cd::GameObject>> carPrefabs;  // traffic car templates
  int32_t maxCars = 10;                             // the pool's size, made at start-up
  float spawnZ = 50;                                // ahead of the player car, along z
  float spawnInterval = 2;                          // seconds of game time between attempts
  float laneWidth = 3.5f;
  float outerLaneOffset = 1.5f;  // FourLanes only

  // Working values ------------------------------------------------------------------------------
  cd::Ref<cd::VehicleController> playerCar;
  float roadCenterX = 0;
  float minSpawnDistance = 10;                      // free radius a new car needs around its place
  float timer = 0;                                  // game time since the last attempt
  std::deque<cd::Ref<cd::GameObject>> trafficPool;  // out of play, first in first out
  std::vector<cd::Ref<cd::GameObject>> activeCars;  // handed out and not yet returned

  // Operations --------------------------------------------------------------------------------
  /// playerCar ← the first vehicle controller on an active object; logs an error line if none.
  void FindActiveCar();
  /// One placement attempt: draws the direction, then the lane, and places the car.
  void SpawnCar();
  /// SpawnCar with its two draws given: `v` in 0..1 (oncoming when v > 0.5) and `lane` in
  /// 0..GetLaneCount()-1. Does nothing without a player car or with an empty pool, or when the
  /// place is occupied.
  void SpawnCarAt(float v, int lane);
  /// True if an active car in activeCars lies closer than minSpawnDistance to `position`.
  bool IsPositionOccupied(cd::Vec3 position) const;
  /// Returns every car of activeCars that is no longer active in the scene to the pool.
  void DespawnCars();
  /// Lanes per direction: 3, 2 or 1.
  int GetLaneCount() const;
  /// The lane's x offset from the centre line; negative for oncoming lanes.
  float GetLaneOffset(bool isOncoming, int laneIndex) const;

  void OnActivate() override;
  void OnFrameTick() override;
  static void Declare(cd::Fields<TrafficSpawner>& f);
};
