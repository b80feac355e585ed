/*
 * Activation lays copies of the prefab end to end from z 0 and queues them rearmost first. Each
 * frame then looks only at the front of the queue. A piece the camera has passed moves to
 * nextSpawnPosition and rejoins at the back, which keeps queue order and z order the same.
 */
#include "Scripts/Highway/Pooled/RoadSpawner.h"

#include "platform/core/Engine.h"
#include "platform/render/Camera.h"

CD_REGISTER(RoadSpawner);

void RoadSpawner::Declare(cd::Fields<RoadSpawner>& f) {
  f.Add("roadPrefab", &RoadSpawner::roadPrefab)
      .Add("roadPoolSize", &RoadSpawner::roadPoolSize)
      .Add("roadLength", &RoadSpawner::roadLength);
}

void RoadSpawner::OnActivate() {
  const cd::Quat none{1, 0, 0, 0};
  if (cd::GameObject* prefab = roadPrefab.get())
    for (int32_t i = 0; i < roadPoolSize; ++i) {
      cd::GameObject* piece = engine().Spawn(*prefab, {0, 0, roadLength * float(i)}, none);
      if (!piece) break;  // refused (too many): the row is as long as it got
      roadPool.push_back(piece);
    }
  // Counts the pieces really made: five of length 30 start at 0 to 120, so the next place is 150.
  nextSpawnPosition = {0, 0, roadLength * float(roadPool.size())};
}

void RoadSpawner::OnFrameTick() {
  if (roadPool.empty()) return;
  const cd::Camera* camera = engine().FindComponent<cd::Camera>();
  if (!camera) return;
  cd::GameObject* rear = roadPool.front().get();
  if (!rear) {
    // Something else destroyed a piece: the row goes on without it.
    roadPool.pop_front();
    return;
  }
  // A rear piece at z 0 with length 30 moves once the camera is beyond z 30.
  if (!(camera->gameObject().Position().z > rear->Position().z + roadLength)) return;
  roadPool.pop_front();
  rear->SetPosition(nextSpawnPosition);
  nextSpawnPosition += cd::Vec3(0, 0, roadLength);
  roadPool.push_back(rear);
}
