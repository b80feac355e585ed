/*
 * Sends the agent found at activation to a fresh random point each time it comes within its
 * stopping distance.
 */
#include "Scripts/Gun Script/AIRandomMovement.h"

#include "Scripts/Gun Script/WanderPoint.h"
#include "platform/core/Engine.h"
#include "platform/nav/NavAgent.h"

CD_REGISTER(AIRandomMovement);

void AIRandomMovement::Declare(cd::Fields<AIRandomMovement>& f) {
  f.Add("range", &AIRandomMovement::range).Add("centrePoint", &AIRandomMovement::centrePoint);
}

void AIRandomMovement::OnActivate() {
  agent = gameObject().GetComponent<cd::NavAgent>();
}

void AIRandomMovement::OnFrameTick() {
  cd::NavAgent* a = agent.get();
  if (!a || !centrePoint) return;
  if (a->RemainingDistance() > a->stoppingDistance) return;
  cd::Vec3 next;
  // If no point is found, the old destination stands and a later tick can try again.
  if (RandomWanderPoint(engine(), centrePoint->Position(), range, next)) a->SetDestination(next);
}
