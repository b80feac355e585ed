/*
 * Walks a person between random points until damage uses up the health, then plays out the death.
 * TakeDamage drives the blood, cries and animation flags, and at zero health sets PlayerDied,
 * which ends the wandering in OnFrameTick, and starts DeathOfPlayer to replace the bodies with
 * money.
 */
#include "Scripts/Gun Script/Target.h"

#include "Scripts/CityManager.h"
#include "Scripts/Gun Script/WanderPoint.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/nav/NavAgent.h"

CD_REGISTER(Target);

namespace {
void PlayCry(const cd::Ref<cd::AudioSource>& cry) {
  if (cry) cry->Play();
}
}  // namespace

void Target::Declare(cd::Fields<Target>& f) {
  f.Add("BloodSpawnPoint", &Target::BloodSpawnPoint)
      .Add("BloodPrefab", &Target::BloodPrefab)
      .Add("ThisPersonAnimation", &Target::ThisPersonAnimation)
      .Add("PersonBody1", &Target::PersonBody1)
      .Add("PersonBody2", &Target::PersonBody2)
      .Add("MoneySpawn", &Target::MoneySpawn)
      .Add("UseNavMesh", &Target::UseNavMesh)
      .Add("range", &Target::range)
      .Add("centrePoint", &Target::centrePoint);
}

void Target::OnActivate() {
  // Without UseNavMesh the agent stays unset, so neither wandering nor the stop at death touches
  // one.
  if (UseNavMesh) agent = gameObject().GetComponent<cd::NavAgent>();
}

void Target::OnFrameTick() {
  if (PlayerDied || !UseNavMesh) return;
  cd::NavAgent* a = agent.get();
  if (!a || !centrePoint) return;
  if (a->RemainingDistance() > a->stoppingDistance) return;
  cd::Vec3 next;
  if (RandomWanderPoint(engine(), centrePoint->Position(), range, next)) a->SetDestination(next);
}

void Target::TakeDamage(float damage) {
  health -= damage;
  if (BloodPrefab && BloodSpawnPoint)
    engine().Spawn(*BloodPrefab, BloodSpawnPoint->Position(), BloodSpawnPoint->Rotation());
  // Exactly 0 counts as dead: 10 health and a hit of 10 play PersonDie and no scream.
  if (health > 0) {
    PlayCry(CityManager::PersonHurt);
    const cd::Ref<cd::AudioSource>* screams[] = {
        &CityManager::PersonScream1, &CityManager::PersonScream2, &CityManager::PersonScream3,
        &CityManager::PersonScream4};
    // One scream picked at random plays in addition to the hurt cry.
    PlayCry(*screams[engine().random.Range(0, 4)]);
  } else {
    PlayCry(CityManager::PersonDie);
  }
  // Judged on the health left after this hit; nothing here clears the flag, so a person once
  // running keeps it.
  if (health <= kRunBelow && ThisPersonAnimation)
    ThisPersonAnimation->SetBool("RunningState", true);
  if (health <= 0) {
    if (ThisPersonAnimation) ThisPersonAnimation->SetBool("DeathState", true);
    PlayerDied = true;
    // The fallen keep their destination but no longer walk to it: a body (and later its money)
    // sliding on along the pavement would be plainly wrong.
    if (cd::NavAgent* a = agent.get()) a->Stop();
    StartRoutine(DeathOfPlayer());
  }
}

cd::Routine Target::DeathOfPlayer() {
  // Waits in game time, so a pause also holds back the vanishing and the money.
  co_await cd::WaitGame{kVanishDelay};
  if (PersonBody1) PersonBody1->SetActive(false);
  if (PersonBody2) PersonBody2->SetActive(false);
  if (MoneySpawn) MoneySpawn->SetActive(true);
}
