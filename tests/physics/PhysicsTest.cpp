// Bodies, triggers, contacts and ray casts in small scenes stepped at the fixed step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/EngineRunner.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Colliders.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

#include <BulletDynamics/Dynamics/btActionInterface.h>

namespace {

// One frame of this length makes one physics step at normal time scale, so Run(50) covers one
// second. The distances and counts expected below are worked out from this value.
constexpr double kStep = 0.02;

// Counts what the physics world tells its object.
class Probe : public cd::Component {
  CD_COMPONENT(Probe)
 public:
  int enters = 0, stays = 0, leaves = 0, collisions = 0;
  std::vector<std::string> names, tags;  // of the other side, one per call
  void OnTriggerEnter(const cd::Contact& c) override { ++enters, Note(c); }
  // Stays are counted but not noted, so names and tags hold just enters, leaves and collisions in
  // the order they came. That lets a test read names.back() as the latest of these, even after
  // many steps of overlap.
  void OnTriggerStay(const cd::Contact&) override { ++stays; }
  void OnTriggerLeave(const cd::Contact& c) override { ++leaves, Note(c); }
  void OnCollision(const cd::Contact& c) override { ++collisions, Note(c); }

 private:
  void Note(const cd::Contact& c) {
    names.push_back(c.otherName);
    tags.push_back(c.otherTag);
  }
};

class PhysicsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world.Install(engine);
    engine.Frame(kStep);  // the first frame of a scene has no time step
  }
  // Positions are world positions, also for a child: a box placed at y = 3 under a parent at y = 3
  // sits exactly on it. The collider is filled in before the next frame runs, and nothing reaches
  // the physics world until that frame.
  cd::GameObject* Box(const char* name, cd::Vec3 at, cd::Vec3 size, bool trigger = false,
                      cd::GameObject* parent = nullptr) {
    auto* o = engine.CreateObject(name, parent);
    o->SetPosition(at);
    auto* c = o->AddComponent<cd::BoxCollider>();
    c->size = size;
    c->isTrigger = trigger;
    return o;
  }
  // The radius of 0.5 is what many expected values rest on: on ground whose top is at y = 0 the
  // centre comes to rest at y = 0.5. The body is returned rather than the object, which tests
  // reach through gameObject().
  cd::Rigidbody* Ball(const char* name, cd::Vec3 at, bool gravity = true) {
    auto* o = engine.CreateObject(name);
    o->SetPosition(at);
    o->AddComponent<cd::SphereCollider>()->radius = 0.5f;
    auto* rb = o->AddComponent<cd::Rigidbody>();
    rb->useGravity = gravity;
    return rb;
  }
  void Run(int frames) {
    for (int i = 0; i < frames; ++i) engine.Frame(kStep);
  }

  // Members are destroyed in reverse order, so the world goes first, while the engine it was
  // installed in still exists. Keep this order.
  cd::EngineRunner engine;
  cd::PhysicsWorld world;
};

TEST_F(PhysicsTest, DroppedBallFallsAndRestsOnTheGround) {
  // A box 1 m high centred at y = -0.5 has its top face at y = 0, the ground level used
  // throughout.
  Box("Ground", {0, -0.5f, 0}, {50, 1, 50});
  cd::Rigidbody* ball = Ball("Ball", {0, 10, 0});
  Run(25);  // 0.5 s (the ball is activated in the first of them and falls from then on)
  // Free fall for 0.5 s is 0.5 * 9.81 * 0.25 = 1.23 m, so about y = 8.77. The tolerance absorbs
  // the error of stepping and of a step more or less.
  EXPECT_NEAR(ball->gameObject().Position().y, 10 - 0.5f * 9.81f * 0.25f, 0.1f);
  // The 9.5 m down to contact take about 1.4 s; the rest of these 4 s is for settling.
  Run(200);
  EXPECT_NEAR(ball->gameObject().Position().y, 0.5f, 0.05f);
  EXPECT_LT(glm::length(ball->Velocity()), 0.1f);
}

TEST_F(PhysicsTest, TriggerReportsEnterStaysAndLeaveToBothSides) {
  auto* gate = Box("Gate", {0, 0, 0}, {4, 4, 2}, true);
  gate->tag = "Finish";
  auto* gateProbe = gate->AddComponent<Probe>();
  cd::Rigidbody* ball = Ball("Player", {0, 0, -5}, false);
  ball->gameObject().tag = "Car";
  auto* ballProbe = ball->gameObject().AddComponent<Probe>();
  ball->SetVelocity({0, 0, 5});
  Run(100);  // 2 s: 10 m, through the 2 m gate (overlap over 3 m: 0.6 s)
  EXPECT_EQ(gateProbe->enters, 1);
  EXPECT_EQ(gateProbe->leaves, 1);
  // The ball of radius 0.5 overlaps the gate (z from -1 to 1) while its centre is between -1.5 and
  // 1.5. At 0.1 m a step that is 30 steps: the first is the enter, the other 29 are stays.
  EXPECT_NEAR(gateProbe->stays, 29, 2);
  EXPECT_EQ(gateProbe->collisions, 0) << "a trigger does not collide";
  ASSERT_FALSE(gateProbe->names.empty());
  EXPECT_EQ(gateProbe->names[0], "Player");
  EXPECT_EQ(gateProbe->tags[0], "Car");
  EXPECT_EQ(ballProbe->enters, 1);
  EXPECT_EQ(ballProbe->leaves, 1);
  EXPECT_EQ(ballProbe->tags[0], "Finish");
  EXPECT_NEAR(ball->gameObject().Position().z, 5, 0.2f) << "passed straight through";
}

TEST_F(PhysicsTest, CollisionOnceWithTagAndNameAlsoToTheBodyOfAPart) {
  auto* ground = Box("Road", {0, -0.5f, 0}, {50, 1, 50});
  ground->tag = "Ground";
  auto* groundProbe = ground->AddComponent<Probe>();
  auto* car = engine.CreateObject("Car");
  car->SetPosition({0, 3, 0});
  // The car has a body but no collider of its own; its shape comes from the child box added below.
  car->AddComponent<cd::Rigidbody>()->mass = 500;
  auto* carProbe = car->AddComponent<Probe>();
  auto* bumper = Box("Bumper", {0, 3, 0}, {2, 1, 4}, false, car);
  auto* bumperProbe = bumper->AddComponent<Probe>();
  Run(150);
  EXPECT_EQ(groundProbe->collisions, 1) << "once when the contact begins, not while resting";
  // The other side is named after the object that holds the collider, not after the one that holds
  // the body, hence "Bumper" and not "Car".
  EXPECT_EQ(groundProbe->names.at(0), "Bumper");
  EXPECT_EQ(bumperProbe->collisions, 1);
  EXPECT_EQ(bumperProbe->names.at(0), "Road");
  EXPECT_EQ(bumperProbe->tags.at(0), "Ground");
  EXPECT_EQ(carProbe->collisions, 1) << "the body's object hears about its part";
  // The bumper is 1 m high and centred on the car, so the car's origin rests half a metre above
  // the road.
  EXPECT_NEAR(car->Position().y, 0.5f, 0.05f);
}

TEST_F(PhysicsTest, Raycasts) {
  Box("Wall", {0, 0, 10}, {4, 4, 1});
  auto* ghost = Box("Ghost", {0, 0, 5}, {4, 4, 1});
  ghost->layer = cd::kIgnoreRaycastLayer;
  Box("Zone", {0, 0, 3}, {4, 4, 1}, true);
  // Colliders enter the world during a frame, so one must run before the first ray.
  Run(1);
  struct Case {
    const char* what;
    // The direction need not have unit length: the first case passes (0, 0, 2) and still expects
    // 9.5 m, the distance to the wall's near face (10 - 0.5). A zero direction is a miss.
    cd::Vec3 origin, dir;
    float maxDistance;
    const char* hitName;  // nullptr: a miss
    float distance;
  } cases[] = {
      {"through trigger and ignored layer to the wall", {0, 0, 0}, {0, 0, 2}, 100, "Wall", 9.5f},
      {"pointing away", {0, 0, 0}, {0, 0, -1}, 100, nullptr, 0},
      {"too short", {0, 0, 0}, {0, 0, 1}, 9.4f, nullptr, 0},
      {"just long enough", {0, 0, 0}, {0, 0, 1}, 9.6f, "Wall", 9.5f},
      {"from the side", {-10, 1, 10}, {1, 0, 0}, 100, "Wall", 8},
      {"zero direction", {0, 0, 0}, {0, 0, 0}, 100, nullptr, 0},
  };
  for (const Case& c : cases) {
    cd::RaycastHit hit;
    const bool got = world.Raycast(c.origin, c.dir, c.maxDistance, hit);
    EXPECT_EQ(got, c.hitName != nullptr) << c.what;
    // A miss has no hit to look at, and a wrong result has already been reported by the check
    // above.
    if (!got || !c.hitName) continue;
    EXPECT_EQ(hit.object->name, c.hitName) << c.what;
    EXPECT_NEAR(hit.distance, c.distance, 0.01f) << c.what;
    EXPECT_NEAR(glm::length(hit.point - c.origin), c.distance, 0.01f) << c.what;
    EXPECT_NEAR(glm::length(hit.normal), 1, 1e-4f) << c.what;
  }
  cd::RaycastHit hit;
  ASSERT_TRUE(world.Raycast({0, 0, 0}, {0, 0, 1}, 100, hit));
  EXPECT_NEAR(hit.normal.z, -1, 1e-4f) << "the normal faces the ray";
}

TEST_F(PhysicsTest, RaycastHitsSpheresAndSkipsTheIgnoredBody) {
  cd::Rigidbody* ball = Ball("Ball", {0, 0, 5}, false);
  Run(1);
  cd::RaycastHit hit;
  ASSERT_TRUE(world.Raycast({0, 0, 0}, {0, 0, 1}, 10, hit));
  EXPECT_EQ(hit.object, &ball->gameObject());
  EXPECT_NEAR(hit.distance, 4.5f, 0.02f);
  // The ball is the only thing in the scene, so with its body ignored the same ray must find
  // nothing.
  EXPECT_FALSE(world.Raycast({0, 0, 0}, {0, 0, 1}, 10, hit, ball));
}

TEST_F(PhysicsTest, FrozenBodyNeitherFallsNorIsPushed) {
  cd::Rigidbody* frozen = Ball("Frozen", {0, 5, 0});
  frozen->freeze = true;
  cd::Rigidbody* hitter = Ball("Hitter", {-5, 5, 0}, false);
  // The balls touch when their centres are 1 m apart, at x = -1, after 4 m or 0.4 s. Unhindered,
  // the hitter would be at x = 7 after the 60 steps.
  hitter->SetVelocity({10, 0, 0});
  Run(60);
  EXPECT_NEAR(frozen->gameObject().Position().y, 5, 1e-3f);
  EXPECT_NEAR(frozen->gameObject().Position().x, 0, 1e-3f);
  EXPECT_LT(hitter->gameObject().Position().x, -0.9f) << "bounced off the frozen ball";
  frozen->freeze = false;
  // In 0.4 s a free fall covers about 0.78 m, which takes the ball to roughly y = 4.2.
  Run(20);
  EXPECT_LT(frozen->gameObject().Position().y, 4.5f) << "falls once unfrozen";
}

TEST_F(PhysicsTest, LeavingTheWorldInsideATriggerEndsItsStay) {
  auto* zone = Box("Zone", {0, 0, 0}, {6, 6, 6}, true);
  auto* probe = zone->AddComponent<Probe>();
  cd::Rigidbody* a = Ball("A", {0, 0, 0}, false);
  // Both balls lie within the zone's 3 m half size, and 2 m between centres keeps them from
  // touching each other.
  cd::Rigidbody* b = Ball("B", {2, 0, 0}, false);
  Run(3);
  EXPECT_EQ(probe->enters, 2);
  a->gameObject().SetActive(false);
  Run(1);
  EXPECT_EQ(probe->leaves, 1) << "deactivation ends the contact with a leave";
  EXPECT_EQ(probe->names.back(), "A");
  const int stays = probe->stays;
  Run(5);
  // One stay per step for B alone; if A still counted, the difference would be 10.
  EXPECT_EQ(probe->stays - stays, 5) << "only B stays";
  a->gameObject().SetActive(true);
  Run(2);
  EXPECT_EQ(probe->enters, 3) << "back in the world, back in the zone";
  engine.Destroy(&b->gameObject());
  Run(2);
  EXPECT_EQ(probe->leaves, 2) << "destruction too";
  EXPECT_EQ(probe->names.back(), "B");
  // A is still inside at this point, so an unchanged leave count shows that the zone's own
  // deactivation does not report to itself.
  zone->SetActive(false);
  Run(1);
  EXPECT_EQ(probe->leaves, 2) << "the side that left hears nothing";
}

TEST_F(PhysicsTest, ScriptMovesTeleportDynamicAndDriveKinematicBodies) {
  cd::Rigidbody* ball = Ball("Ball", {0, 0, 0}, false);
  Run(2);
  ball->gameObject().SetPosition({20, 0, 0});
  Run(1);
  EXPECT_NEAR(ball->gameObject().Position().x, 20, 0.01f);

  auto* pusher = engine.CreateObject("Pusher");
  pusher->SetPosition({20, 0, -3});
  pusher->AddComponent<cd::BoxCollider>()->size = {2, 2, 1};
  pusher->AddComponent<cd::Rigidbody>()->kinematic = true;
  // Lets the pusher enter the world where it stands before the script starts moving it.
  Run(1);
  for (int i = 0; i < 50; ++i) {
    pusher->SetPosition(pusher->Position() + cd::Vec3(0, 0, 0.1f));  // 5 m/s
    engine.Frame(kStep);
  }
  EXPECT_NEAR(pusher->Position().z, 2, 1e-3f) << "a kinematic body goes where it is put";
  // The pusher ends at z = 2 with its front face at 2.5, so a ball it has pushed must have its
  // centre beyond that.
  EXPECT_GT(ball->gameObject().Position().z, 2.5f) << "and pushes what is in the way";
}

// A step action runs once inside each step, sees what scripts moved before the step, and stops
// when removed; a step at time scale 0 does not happen, so neither does the action.
TEST_F(PhysicsTest, StepActionsRunOncePerStepOnTheSyncedWorld) {
  struct Action : btActionInterface {
    cd::PhysicsWorld* world = nullptr;
    int runs = 0;
    std::vector<float> seen;  // how far down the ray hit, each run
    void updateAction(btCollisionWorld*, btScalar) override {
      ++runs;
      cd::RaycastHit hit;
      // Casting from inside the step shows the world as the action finds it; -1 marks a miss,
      // which no real distance can equal.
      seen.push_back(world->Raycast({0, 10, 0}, {0, -1, 0}, 20, hit) ? hit.distance : -1);
    }
    void debugDraw(btIDebugDraw*) override {}
  } action;
  action.world = &world;
  cd::GameObject* box = Box("Box", {0, 0, 0}, {2, 2, 2});
  world.AddStepAction(&action);
  world.AddStepAction(&action);  // once is enough
  Run(2);
  EXPECT_EQ(action.runs, 2);
  box->SetPosition({0, 4, 0});  // top face from y = 1 to y = 5
  Run(1);
  ASSERT_EQ(action.seen.size(), 3u);
  EXPECT_NEAR(action.seen[1], 9, 1e-3);
  // From y = 10 the ray meets the top at y = 5 after 5 m. Had the move been applied only after the
  // action, this run would still read 9.
  EXPECT_NEAR(action.seen[2], 5, 1e-3);
  engine.time.timeScale = 0;
  Run(3);
  EXPECT_EQ(action.runs, 3);
  engine.time.timeScale = 1;
  // The world holds a pointer to an action that lives on this test's stack, while the world itself
  // lives on in the fixture, so it must be removed before the test returns.
  world.RemoveStepAction(&action);
  Run(2);
  EXPECT_EQ(action.runs, 3);
}

// Gravity is handed to the bodies once; a change later reaches every body that uses it, asleep
// or awake, and not the ones that do not.
TEST_F(PhysicsTest, ChangedGravityReachesTheBodiesThatUseIt) {
  Box("Ground", {0, -0.5f, 0}, {50, 1, 50});
  cd::Rigidbody* resting = Ball("Resting", {0, 0.5f, 0});
  cd::Rigidbody* floating = Ball("Floating", {5, 5, 0}, /*gravity=*/false);
  Run(150);  // the resting ball may fall asleep meanwhile
  world.gravity = {0, 9.81f, 0};
  Run(25);
  // Half a second of upward gravity lifts the ball about 1.23 m, from 0.5 to roughly 1.73. A body
  // left asleep would stay at 0.5.
  EXPECT_GT(resting->gameObject().Position().y, 1.5f);
  EXPECT_NEAR(floating->gameObject().Position().y, 5, 1e-3);
}

// A static piece moved like a pooled road piece (now and then, far) is where it was put for
// rays and for bodies, also after standing still for many steps between moves.
TEST_F(PhysicsTest, MovedStaticPiecesAreWhereTheyWerePut) {
  cd::GameObject* piece = Box("Piece", {0, -0.5f, 0}, {10, 1, 10});
  for (float z : {100.f, -40.f, 300.f}) {
    piece->SetPosition({0, -0.5f, z});
    Run(1);
    cd::RaycastHit hit;
    ASSERT_TRUE(world.Raycast({0, 5, z}, {0, -1, 0}, 10, hit)) << z;
    EXPECT_NEAR(hit.distance, 5, 1e-3) << z;
    EXPECT_FALSE(world.Raycast({0, 5, z + 20}, {0, -1, 0}, 10, hit)) << "nothing left behind";
    cd::Rigidbody* ball = Ball("Ball", {0, 3, z});
    Run(120);  // falls, lands, rests; the piece stands still meanwhile
    EXPECT_NEAR(ball->gameObject().Position().y, 0.5f, 0.05f) << z;
    engine.Destroy(&ball->gameObject());
    // Gives the destroyed ball a frame to leave before the piece jumps to its next place.
    Run(1);
  }
}

TEST_F(PhysicsTest, MeshColliderIsStaticGroundAndBadIndicesAreDropped) {
  auto* ground = engine.CreateObject("Terrain");
  auto* mesh = ground->AddComponent<cd::MeshCollider>();
  mesh->vertices = {{-20, 0, -20}, {20, 0, -20}, {20, 0, 20}, {-20, 0, 20}};
  // The first two triangles form a 40 m square at y = 0. The third names vertex 9 of a mesh with
  // four vertices, so it must be dropped without spoiling the others.
  mesh->indices = {0, 2, 1, 0, 3, 2, 0, 1, 9};
  cd::Rigidbody* ball = Ball("Ball", {0, 3, 0});
  Run(150);
  EXPECT_NEAR(ball->gameObject().Position().y, 0.5f, 0.05f);
  cd::RaycastHit hit;
  ASSERT_TRUE(world.Raycast({5, 5, 5}, {0, -1, 0}, 10, hit));
  EXPECT_EQ(hit.object, ground);
}

TEST_F(PhysicsTest, NoWorldMeansAnErrorLineNotACrash) {
  cd::EngineRunner bare;
  auto* o = bare.CreateObject("Lonely");
  o->AddComponent<cd::BoxCollider>();
  auto* rb = o->AddComponent<cd::Rigidbody>();
  bare.Frame(kStep);
  // The first frame has no time step, so a second one is needed for the body to meet a real step
  // without a world.
  bare.Frame(kStep);
  EXPECT_EQ(rb->Velocity(), cd::Vec3(0));
}

TEST_F(PhysicsTest, ObjectsLeaveTheWorldWhenDestroyed) {
  // Counts are compared with this starting value, so the test does not depend on what the world
  // holds by itself. The ball's collider and body together count as one object.
  const int before = world.ObjectCount();
  Ball("Ball", {0, 0, 0});
  Box("Wall", {5, 0, 0}, {1, 1, 1});
  Run(1);
  EXPECT_EQ(world.ObjectCount(), before + 2);
  engine.Destroy(engine.Find("Ball"));
  engine.Destroy(engine.Find("Wall"));
  Run(1);
  EXPECT_EQ(world.ObjectCount(), before);
}

// More touching pairs than Bullet's pools are made for: the extra ones come from the heap and
// every ball still rests on the ground.
TEST_F(PhysicsTest, MoreRestingPairsThanThePoolsHoldAllRest) {
  Box("Ground", {0, -0.5f, 0}, {100, 1, 100});
  std::vector<cd::Rigidbody*> balls;
  // Twenty balls to a row and fifteen rows, 2 m apart, so neighbours never touch: each ball adds
  // its own pair with the ground, 300 in all. They start 0.1 m above their resting height and
  // settle quickly.
  for (int i = 0; i < 300; ++i)
    balls.push_back(Ball("Ball", {float(i % 20) * 2.f - 19.f, 0.6f, float(i / 20) * 2.f - 15.f}));
  Run(60);
  for (cd::Rigidbody* b : balls) ASSERT_NEAR(b->gameObject().Position().y, 0.5f, 0.05f);
}

}  // namespace
