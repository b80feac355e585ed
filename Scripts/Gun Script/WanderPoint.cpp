#include "Scripts/Gun Script/WanderPoint.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/nav/Navigation.h"

bool RandomWanderPoint(cd::Engine& engine, cd::Vec3 centre, float range, cd::Vec3& point) {
  auto* nav = engine.Get<cd::Navigation>();
  if (!nav) return false;
  const cd::Vec3 drawn = centre + range * engine.random.InsideUnitSphere();
  // A radius or centre out of all measure draws no point rather than a query on infinities.
  if (!std::isfinite(drawn.x) || !std::isfinite(drawn.y) || !std::isfinite(drawn.z)) return false;
  return nav->SamplePosition(drawn, kWanderSnap, point);
}
