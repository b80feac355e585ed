#include "Scripts/Gun Script/WanderPoint.h"

#include "platform/core/Engine.h"
#include "platform/nav/Navigation.h"

bool RandomWanderPoint(cd::Engine& engine, cd::Vec3 centre, float range, cd::Vec3& point) {
  auto* nav = engine.Get<cd::Navigation>();
  if (!nav) return false;
  const cd::Vec3 drawn = centre + range * engine.random.InsideUnitSphere();
  return nav->SamplePosition(drawn, kWanderSnap, point);
}
