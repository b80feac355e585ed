// Pedestrians that can be shot (hits, cries, running, death and the money), the wanderers on the
// navigation mesh, and the straight-line walker.
#include <string>

#include "Scripts/CityManager.h"
#include "Scripts/Gun Script/AIRandomMovement.h"
#include "Scripts/Gun Script/EasyAIMove.h"
#include "Scripts/Gun Script/Gun.h"
#include "Scripts/Gun Script/PlayerShoot.h"
#include "Scripts/Gun Script/Scriptable Objects/GunData.h"
#include "Scripts/Gun Script/Target.h"
#include "WeaponsFixture.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/nav/NavAgent.h"
#include "platform/physics/Colliders.h"

namespace {

// A 40 x 40 m square of walkable ground and a pedestrian on it with its blood point, two bodies
// and its money, and the six cries (published as the level manager does on its activation).
constexpr const char* kScene = R"({
  "assets": { "Cry": { "type": "AudioClip", "synth": "cry", "seconds": 0.5 } },
  "objects": [
    { "name": "Ground", "components": [ { "type": "NavSurface", "size": [40, 0, 40] } ] },
    { "name": "Centre", "position": [5, 0, 5] },
    { "name": "Cries", "children": [
      { "name": "Hurt", "components": [ { "type": "AudioSource", "clip": "Cry" } ] },
      { "name": "Die", "components": [ { "type": "AudioSource", "clip": "Cry" } ] },
      { "name": "S1", "components": [ { "type": "AudioSource", "clip": "Cry" } ] },
      { "name": "S2", "components": [ { "type": "AudioSource", "clip": "Cry" } ] },
      { "name": "S3", "components": [ { "type": "AudioSource", "clip": "Cry" } ] },
      { "name": "S4", "components": [ { "type": "AudioSource", "clip": "Cry" } ] } ] },
    { "name": "Person", "position": [0, 0, 0],
      "components": [
        { "type": "NavAgent", "stoppingDistance": 0.5 },
        { "type": "Animator" },
        { "type": "Target", "BloodSpawnPoint": "/Person/Chest", "BloodPrefab": "/Blood",
          "ThisPersonAnimation": "/Person", "PersonBody1": "/Person/Body1",
          "PersonBody2": "/Person/Body2", "MoneySpawn": "/Person/Money",
          "UseNavMesh": true, "range": 6, "centrePoint": "/Centre" } ],
      "children": [ { "name": "Chest", "position": [0, 1.3, 0] }, { "name": "Body1" },
                    { "name": "Body2" }, { "name": "Money", "active": false } ] }
  ],
  "templates": [ { "name": "Blood" } ]
})";

// Drives a pedestrian built from JSON through frames of 0.02 s and checks what shots, waits and
// wandering leave behind. SetUp loads the scene, keeps plain pointers into it and publishes the
// six cry sources through the static fields of CityManager, so that a hit has something to play.
// The engine owns the objects behind the pointers, which hold only until the base fixture destroys
// the scene. Tests change the one shared person in place, so a test that loops over cases has to
// put its state back itself.
struct People : WeaponsFixture {
  void SetUp() override {
    Load(kScene);
    person = Get<Target>("/Person");
    anim = Get<cd::Animator>("/Person");
    agent = Get<cd::NavAgent>("/Person");
    CityManager::PersonHurt = Get<cd::AudioSource>("/Cries/Hurt");
    CityManager::PersonDie = Get<cd::AudioSource>("/Cries/Die");
    CityManager::PersonScream1 = Get<cd::AudioSource>("/Cries/S1");
    CityManager::PersonScream2 = Get<cd::AudioSource>("/Cries/S2");
    CityManager::PersonScream3 = Get<cd::AudioSource>("/Cries/S3");
    CityManager::PersonScream4 = Get<cd::AudioSource>("/Cries/S4");
    // One frame activates the components before a test touches them.
    Run(1);
  }
  bool Playing(const char* cry) { return Get<cd::AudioSource>(cry)->IsPlaying(); }
  // Adds each bool as 0 or 1, over the four screams only; the hurt and death cries are not
  // counted.
  int ScreamsPlaying() {
    int n = 0;
    for (const char* s : {"/Cries/S1", "/Cries/S2", "/Cries/S3", "/Cries/S4"}) n += Playing(s);
    return n;
  }
  // A cry lasts 0.5 s, or 25 frames, so without this one from an earlier hit would still count as
  // playing in the next check.
  void Silence() {
    for (cd::GameObject* c : At("/Cries")->Children()) c->GetComponent<cd::AudioSource>()->Stop();
  }

  Target* person = nullptr;
  cd::Animator* anim = nullptr;
  cd::NavAgent* agent = nullptr;
};

TEST_F(People, AHitBleedsAndCriesAndFromNinetyDownTheyRunAtZeroTheyFall) {
  // One flag covers the hurt cry and the scream, since a hit is expected to bring both or neither.
  struct Case {
    const char* name;
    float damage;
    float health;
    bool hurtAndScream, dieCry, running, dead;
  };
  const Case cases[] = {
      {"a graze", 5, 95, true, false, false, false},
      {"exactly 10: runs and screams", 10, 90, true, false, true, false},
      {"exactly to 0: dies without a scream", 100, 0, false, true, true, true},
      {"far past 0", 150, -50, false, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The same person serves each case, so health, the death flag and both animator states are put
    // back by hand. The four cases take one frame each, 0.08 s together, so no wait of 6.5 s begun
    // by a death ends during the loop.
    person->health = 100;
    person->PlayerDied = false;
    anim->SetBool("RunningState", false);
    anim->SetBool("DeathState", false);
    Silence();
    // Blood from earlier cases can still be in the scene, so the check is on the increase and not
    // on the total.
    const int blood = CountRoots("Blood");

    person->TakeDamage(c.damage);
    EXPECT_FLOAT_EQ(person->health, c.health);
    Run(1);
    EXPECT_EQ(CountRoots("Blood"), blood + 1);
    EXPECT_EQ(Playing("/Cries/Hurt"), c.hurtAndScream);
    EXPECT_EQ(ScreamsPlaying(), c.hurtAndScream ? 1 : 0);
    EXPECT_EQ(Playing("/Cries/Die"), c.dieCry);
    EXPECT_EQ(anim->GetBool("RunningState"), c.running);
    EXPECT_EQ(anim->GetBool("DeathState"), c.dead);
    EXPECT_EQ(person->PlayerDied, c.dead);
  }
}

TEST_F(People, AllFourScreamsAreHeard) {
  bool heard[4] = {};
  const char* screams[] = {"/Cries/S1", "/Cries/S2", "/Cries/S3", "/Cries/S4"};
  // No frame runs in this loop, so each scream is read straight after its hit. With an even random
  // pick, one given scream would be missed by all 60 hits with a chance of 0.75^60, about 3 in 100
  // million.
  for (int hit = 0; hit < 60; ++hit) {
    Silence();
    // Without the refill 60 hits would wear health down to 40; with it each one leaves 99, a
    // graze.
    person->health = 100;
    person->TakeDamage(1);
    for (int s = 0; s < 4; ++s) heard[s] = heard[s] || Playing(screams[s]);
  }
  for (int s = 0; s < 4; ++s) EXPECT_TRUE(heard[s]) << screams[s];
}

TEST_F(People, SixAndAHalfSecondsAfterDeathTheBodiesGoAndTheMoneyShows) {
  person->TakeDamage(100);
  const double died = engine.time.levelTime;
  cd::GameObject* money = At("/Person/Money");
  // 324 frames of 0.02 s end one frame short of 6.5 s, so a wait that is too short shows up here.
  Run(324);  // 6.48 s
  ASSERT_NEAR(engine.time.levelTime, died + 6.48, 1e-9);
  EXPECT_FALSE(money->ActiveSelf());
  EXPECT_TRUE(At("/Person/Body1")->ActiveSelf());
  // Paused, the wait stands still.
  engine.time.timeScale = 0;
  // These 100 frames are 2 s of real time, enough to end the wait if it ignored the time scale.
  Run(100);
  EXPECT_FALSE(money->ActiveSelf());
  engine.time.timeScale = 1;
  // Game time reaches 326 frames, or 6.52 s; the second frame leaves room for rounding at the 6.5
  // s mark.
  Run(2);
  EXPECT_TRUE(money->ActiveSelf());
  EXPECT_FALSE(At("/Person/Body1")->ActiveSelf());
  EXPECT_FALSE(At("/Person/Body2")->ActiveSelf());
  EXPECT_TRUE(At("/Person")->ActiveSelf()) << "the character itself stays";

  // A hit on the dead still bleeds and cries, and its own wait ends the same way.
  money->SetActive(false);
  Silence();
  // Health is already 0, so this hit takes it to -10 and the death cry is expected again.
  person->TakeDamage(10);
  EXPECT_TRUE(Playing("/Cries/Die"));
  Run(330);
  EXPECT_TRUE(money->ActiveSelf());
}

TEST_F(People, WanderersPickAPointNearTheCentreWhenArrivedAndTheDeadStopWhereTheyFell) {
  // Arrived (no path yet): a destination on the next frame tick, inside the wander ball.
  Run(1);
  ASSERT_TRUE(agent->HasPath());
  const cd::Vec3 first = agent->Destination();
  // The range is 6; the extra metre allows for a destination that is not exactly the drawn point.
  EXPECT_LE(glm::length(first - cd::Vec3(5, 0, 5)), 6.0f + 1.0f);
  // Walking on, it keeps that destination.
  Run(10);
  EXPECT_EQ(agent->Destination(), first);

  person->TakeDamage(100);
  // The resting place is read only after a second of slowing down, as the exact comparison below
  // allows no drift at all.
  Run(50);  // braking
  const cd::Vec3 fell = At("/Person")->Position();
  // 1000 frames are 20 s, which also spans the moment 6.5 s after death when the bodies are
  // swapped for the money.
  for (int i = 0; i < 1000; ++i) {
    Run(1);
    // An assertion that ends the test, so a failure is reported once and not up to 1000 times.
    ASSERT_EQ(agent->Destination(), first) << "the dead never pick a new destination";
  }
  EXPECT_TRUE(agent->IsStopped());
  EXPECT_EQ(At("/Person")->Position(), fell) << "the fallen lie where they fell";
}

TEST_F(People, AWalkingPedestrianIsHitWhereItIsNotWhereItStarted) {
  // Centred 1 m up, the height at which the eye is placed below.
  At("/Person")->AddComponent<cd::CapsuleCollider>()->center = {0, 1, 0};
  agent->speed = 2;
  agent->SetDestination({10, 0, 0});
  // At 2 m/s the walker covers just under 6 m, so it is still about 4 m from its goal, too far to
  // count as arrived and pick another.
  Run(150);  // 3 s: past x = 5
  const cd::Vec3 at = At("/Person")->Position();
  ASSERT_GT(at.x, 5);

  // A gun in front of where it is now, aiming across its path.
  auto data = std::make_shared<GunData>();
  data->damage = 10;
  // The eye stands 8 m away, well within this reach.
  data->maxDistance = 20;
  data->magSize = 5;
  data->fireRate = 600;
  cd::GameObject* cam = engine.CreateObject("Eye");
  cam->SetPosition(at + cd::Vec3(0, 1, -8));
  Gun* gun = engine.CreateObject("Gun")->AddComponent<Gun>();
  gun->gunData = data;
  gun->cam = cam;
  // The person walks on during these ten frames, hence the stop and the second placing of the eye.
  Run(10);
  agent->Stop();
  cam->SetPosition(At("/Person")->Position() + cd::Vec3(0, 1, -8));
  Run(1);
  PlayerShoot::shootInput.Raise();
  // Read with no frame in between, so the shot has to land within Raise itself: 100 - 10 = 90.
  EXPECT_FLOAT_EQ(person->health, 90);
}

TEST_F(People, ArrivedWanderersOfBothKindsGetANewDestinationEachTimeAndNoneOffTheMesh) {
  struct Case {
    const char* name;
    bool target;  // a Target, else an AIRandomMovement
    cd::Vec3 centre;
    bool expectPath;
  };
  // The ground reaches 20 m from the origin each way, so x = 60 lies off it. The last centre is a
  // finite float whose square overflows to infinity, which puts distance arithmetic to the test.
  const Case cases[] = {
      {"target on the ground", true, {-8, 0, 3}, true},
      {"plain wanderer on the ground", false, {-8, 0, 3}, true},
      {"target, centre 5 m over the ground", true, {0, 5, 0}, false},
      {"plain wanderer, centre off the square", false, {60, 0, 0}, false},
      {"target, centre out of all measure", true, {1e38f, 0, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cd::GameObject* centre = engine.CreateObject("C");
    centre->SetPosition(c.centre);
    cd::GameObject* w = engine.CreateObject("Walker");
    w->SetPosition({-5, 0, -5});
    auto* a = w->AddComponent<cd::NavAgent>();
    a->stoppingDistance = 0.5f;
    if (c.target) {
      auto* t = w->AddComponent<Target>();
      t->UseNavMesh = true;
      t->range = 0;  // the drawn point is the centre itself
      t->centrePoint = centre;
    } else {
      auto* m = w->AddComponent<AIRandomMovement>();
      m->range = 0;
      m->centrePoint = centre;
    }
    Run(1);
    EXPECT_EQ(a->HasPath(), c.expectPath);
    if (!c.expectPath) {
      // Retried on every tick: it gets one as soon as the centre comes near the mesh.
      centre->SetPosition({-8, 0.5f, 3});
      Run(1);
      EXPECT_TRUE(a->HasPath());
    }
    // Holds for all cases, because those without a path had their centre moved to x = -8 above.
    EXPECT_NEAR(a->Destination().x, -8, 0.1f);
    // Arrived, it asks again: a new path from where it stands.
    w->GetComponent<cd::NavAgent>()->Warp({-8, 0, 3});
    centre->SetPosition({8, 0, -3});
    Run(1);
    EXPECT_NEAR(a->Destination().x, 8, 0.1f);
    engine.Destroy(w);
    engine.Destroy(centre);
    Run(1);
  }
}

TEST_F(People, StraightWalkersMoveAlongWorldXWhateverWayTheyFace) {
  struct Case {
    const char* name;
    bool forward;
    float angle;
    cd::Vec3 expect;  // after 1 s at 2 m/s from the origin
  };
  // Drift is a share of the speed along z and turns with the direction: 0.5 at 2 m/s for 1 s gives
  // z = 1 forward and z = -1 backward.
  const Case cases[] = {
      {"forward, no drift", true, 0, {2, 0, 0}},
      {"backward, no drift", false, 0, {-2, 0, 0}},
      {"forward with drift", true, 0.5f, {2, 0, 1}},
      {"backward with drift", false, 0.5f, {-2, 0, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cd::GameObject* o = engine.CreateObject("Walker");
    // Turned a quarter, a walker that followed its own axes would swap x and z and fail.
    o->SetRotation(cd::EulerDegrees({0, 90, 0}));
    auto* m = o->AddComponent<EasyAIMove>();
    m->MoveForward = c.forward;
    m->speed = 2;
    m->MoveAngle = c.angle;
    Run(1);  // activation
    // Put back to the origin so that any step taken in the activation frame does not count; the 50
    // frames after it make exactly 1 s.
    o->SetPosition({0, 0, 0});
    Run(50);
    EXPECT_NEAR(o->Position().x, c.expect.x, 1e-4f);
    EXPECT_NEAR(o->Position().y, 0, 1e-6f);
    EXPECT_NEAR(o->Position().z, c.expect.z, 1e-4f);
    engine.Destroy(o);
  }
}

}  // namespace
