#pragma once
// The random wander point that pedestrians walk to: a point drawn uniformly in the ball of
// `range` around `centre`, moved onto the walkable navigation mesh if the mesh lies within
// kWanderSnap of it. The walker that gets none simply tries again on its next frame tick.
#include "platform/core/Math.h"

namespace cd {
class Engine;
}

inline constexpr float kWanderSnap = 1.0f;  // metres

/// True, with `point` set, when the drawn point is near enough to the scene's mesh; false when
/// it is not, or the scene has no navigation.
bool RandomWanderPoint(cd::Engine& engine, cd::Vec3 centre, float range, cd::Vec3& point);
