// Walking, getting into a car and out of it, and the seated start.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "platform/anim/Animator.h"
#include "platform/character/EnterExitSystem.h"
#include "platform/character/RootMotion.h"
#include "platform/character/WalkingCharacter.h"
#include "platform/core/Engine.h"
#include "platform/core/EngineRunner.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Colliders.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/VehicleController.h"

namespace {

// Frame counts below turn into seconds through this step: 50 frames make 1 s, 25 make 0.5 s.
// Changing it shifts the distances and angles the tests expect.
constexpr double kStep = 0.02;

// A flat world with one walker, one car and the system that moves the player between them. The
// tests steer through the walker's inputs or the system's enter and exit calls, run frames, then
// read back which objects are active. The two sound counters show whether a door was heard.
class CharacterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world.Install(engine);
    auto* ground = engine.CreateObject("Ground");
    // The box is 1 high and centred at -0.5, so its top lies at y = 0, the height the walker is
    // expected to stand at.
    ground->SetPosition({0, -0.5f, 0});
    ground->AddComponent<cd::BoxCollider>()->size = {400, 1, 400};
    playerObj = engine.CreateObject("TPSPlayer");
    walker = playerObj->AddComponent<cd::WalkingCharacter>();
    camera = engine.CreateObject("FollowCamera");
    walker->followCamera = camera;
    auto* carObj = engine.CreateObject("Car");
    // 3 m from the walker at the origin, which is near enough to get in. The test of a car out of
    // reach moves it to 30 m.
    carObj->SetPosition({3, 0.7f, 0});
    car = carObj->AddComponent<cd::VehicleController>();
    seat = carObj->AddComponent<cd::EnterableVehicle>();
    carCam = engine.CreateObject("CarCamera");
    // The car camera starts off and the on-foot controls start on, so a switch in either direction
    // shows on both objects.
    carCam->SetActive(false);
    seat->activeWhileDriving.push_back(carCam);
    system = engine.CreateObject("EnterExit")->AddComponent<cd::EnterExitSystem>();
    system->player = playerObj;
    footHud = engine.CreateObject("OnFootControls");
    system->activeWhileWalking.push_back(footHud);
    // The bindings hold the address of the flag, so a test can change `doorSounds` midway without
    // providing the bindings again.
    bindings.useDoorSound = &doorSounds;
    bindings.enterSound = [this] { ++enterSounds; };
    bindings.exitSound = [this] { ++exitSounds; };
    engine.Provide(&bindings);
  }
  void Run(int frames) {
    for (int i = 0; i < frames; ++i) engine.Frame(kStep);
  }

  cd::EnterExitBindings bindings;  // before the engine, which reads them until it goes
  cd::EngineRunner engine;
  cd::PhysicsWorld world;
  cd::GameObject* playerObj = nullptr;
  cd::GameObject* camera = nullptr;
  cd::GameObject* carCam = nullptr;
  cd::GameObject* footHud = nullptr;
  cd::WalkingCharacter* walker = nullptr;
  cd::VehicleController* car = nullptr;
  cd::EnterableVehicle* seat = nullptr;
  cd::EnterExitSystem* system = nullptr;
  bool doorSounds = true;
  int enterSounds = 0, exitSounds = 0;
};

TEST_F(CharacterTest, WalksRunsAndTurnsWithTheCameraBehind) {
  Run(30);
  const cd::Vec3 start = playerObj->Position();
  EXPECT_NEAR(start.y, 0, 0.05f) << "stands on the ground";
  // Half input walks and full input runs. Each is held for 1 s, so the metres covered can be
  // compared directly with the speed.
  walker->moveInput = {0, 0.5f};
  Run(50);  // 1 s walking
  const float walked = playerObj->Position().z - start.z;
  EXPECT_NEAR(walked, walker->walkSpeed, 0.3f);
  EXPECT_FALSE(walker->IsRunning());
  walker->moveInput = {0, 1};
  Run(50);
  EXPECT_TRUE(walker->IsRunning());
  // Subtracting `walked` leaves only the distance of the second leg.
  EXPECT_NEAR(playerObj->Position().z - start.z - walked, walker->runSpeed, 0.4f);
  EXPECT_NEAR(playerObj->Up().y, 1, 1e-3f) << "never tips over";
  // Only x and z are held to this point; the camera's height is checked separately, as more than 1
  // m above the walker.
  const cd::Vec3 behind = playerObj->Position() - playerObj->Forward() * walker->cameraDistance;
  EXPECT_NEAR(camera->Position().x, behind.x, 0.01f);
  EXPECT_NEAR(camera->Position().z, behind.z, 0.01f);
  EXPECT_GT(camera->Position().y, playerObj->Position().y + 1);

  walker->moveInput = {0, 0};
  walker->lookInput = {1, 0};
  Run(25);  // 0.5 s at full look
  const cd::Vec3 f = playerObj->Forward();
  // The angle is measured from +z towards +x, so a right turn is positive; 57.3 converts radians
  // to degrees. Half a second of turning gives half of `turnSpeed`.
  EXPECT_NEAR(std::atan2(f.x, f.z) * 57.3f, walker->turnSpeed * 0.5f, 5) << "turns right";
}

TEST_F(CharacterTest, EnteringAndLeavingSwitchesTheWalkerAndTheCar) {
  Run(30);
  EXPECT_FALSE(car->playerControl) << "an empty car is nobody's";
  EXPECT_TRUE(playerObj->ActiveInScene());
  system->EnterCar();
  EXPECT_FALSE(playerObj->ActiveInScene()) << "the walker is off while driving";
  EXPECT_TRUE(system->IsDriving());
  EXPECT_TRUE(car->playerControl);
  EXPECT_TRUE(carCam->ActiveSelf());
  EXPECT_FALSE(footHud->ActiveSelf()) << "the on-foot controls go with the walker";
  EXPECT_EQ(enterSounds, 1);
  Run(10);
  system->EnterExitToggle();  // out again
  EXPECT_TRUE(playerObj->ActiveInScene());
  EXPECT_FALSE(system->IsDriving());
  EXPECT_FALSE(car->playerControl);
  EXPECT_EQ(car->handbrakeInput, 1.f) << "the car is left braked";
  EXPECT_FALSE(carCam->ActiveSelf());
  EXPECT_TRUE(footHud->ActiveSelf());
  EXPECT_EQ(exitSounds, 1);
  EXPECT_GT(glm::length(playerObj->Position() - car->gameObject().Position()), 1.2f)
      << "put beside the car, not inside it";
  doorSounds = false;
  // The first toggle gets in and the second gets out, so both sounds have a chance to play and
  // both counts must stay at 1.
  system->EnterExitToggle();
  system->EnterExitToggle();
  EXPECT_EQ(enterSounds, 1) << "no door sounds while they are off";
  EXPECT_EQ(exitSounds, 1);
}

TEST_F(CharacterTest, CannotEnterACarFarAway) {
  Run(5);
  car->gameObject().SetPosition({30, 0.7f, 0});
  Run(5);
  system->EnterCar();
  EXPECT_FALSE(system->IsDriving());
  EXPECT_TRUE(playerObj->ActiveInScene());
}

TEST_F(CharacterTest, SeatedStartAfterOnePhysicsTick) {
  // The bindings keep a pointer to this local reference, so it must outlive every frame run below.
  cd::Ref<cd::EnterableVehicle> start = seat;
  bindings.startVehicle = &start;
  // Set before the first frame, because the scene is activated during that frame.
  walker->startInVehicle = true;
  engine.Frame(kStep);  // first frame of the scene: activation, no physics tick yet
  EXPECT_TRUE(playerObj->ActiveInScene());
  engine.Frame(kStep);  // first physics tick: the walker is seen active
  EXPECT_TRUE(playerObj->ActiveInScene());
  engine.Frame(kStep);  // one tick later: seated
  EXPECT_FALSE(playerObj->ActiveInScene());
  EXPECT_TRUE(car->playerControl);
  EXPECT_EQ(enterSounds, 0) << "a seated start is not a door opening";
  Run(20);
  EXPECT_TRUE(system->IsDriving()) << "seated once, not again and again";
}

TEST_F(CharacterTest, NoSeatedStartWithoutTheSetting) {
  cd::Ref<cd::EnterableVehicle> start = seat;
  // A start vehicle is bound here but `startInVehicle` is left alone: the binding by itself must
  // seat nobody.
  bindings.startVehicle = &start;
  Run(10);
  EXPECT_TRUE(playerObj->ActiveInScene());
  EXPECT_FALSE(system->IsDriving());
}

}  // namespace

namespace {

// Tries the exit in three situations in turn: door side blocked, no side free, door side free
// again. Each builds on the walls left by the one before.
TEST_F(CharacterTest, GettingOutNeverStepsIntoAWall) {
  Run(30);
  system->EnterCar();
  Run(10);
  const cd::GameObject& c = car->gameObject();
  auto wall = [&](const char* name, cd::Vec3 at, cd::Vec3 size) {
    auto* w = engine.CreateObject(name);
    w->SetPosition(at);
    w->AddComponent<cd::BoxCollider>()->size = size;
    return w;
  };
  // A wall along the door side: out on the other side.
  const cd::Vec3 door = seat->ExitPosition(), p0 = c.Position();
  // The wall stands on the exit point itself. It is 2 high and raised by 1, so it starts at the
  // height of that point, and it runs 6 m along the car.
  cd::GameObject* left = wall("Left", door + cd::Vec3(0, 1, 0), {0.4f, 2, 6});
  Run(2);
  system->ExitCar();
  ASSERT_FALSE(system->IsDriving());
  const cd::Vec3 out = door - p0;
  // The product is minus the squared length of `out` when the player stands at the mirrored point.
  // With `out` = (-2, 0, 0) and the player 2 m to the other side, it is -4.
  EXPECT_NEAR(glm::dot(playerObj->Position() - p0, out), -glm::dot(out, out), 0.3f)
      << "out on the far side, as far from the car as the door side would be";
  // Walled in on both sides and behind: stays in the car.
  system->EnterCar();
  // Without this check, a failed entry would make the next exit test meaningless.
  ASSERT_TRUE(system->IsDriving());
  // `p0 - (door - p0)` mirrors the door point through the car: a door 2 m to one side puts this
  // wall 2 m to the other.
  wall("Right", p0 - (door - p0) + cd::Vec3(0, 1, 0), {0.4f, 2, 6});
  wall("Back", p0 - c.Forward() * 3.0f + cd::Vec3(0, 1, 0), {6, 2, 0.4f});
  Run(2);
  system->ExitCar();
  EXPECT_TRUE(system->IsDriving()) << "no way out";
  EXPECT_FALSE(playerObj->ActiveInScene());
  // The refused exit must leave the system able to try again, so the same call now succeeds.
  left->SetActive(false);
  Run(2);
  system->ExitCar();
  EXPECT_FALSE(system->IsDriving()) << "the door side is free again";
}

TEST_F(CharacterTest, TheWalkingAnimationCarriesABodyWhileItsPoseShows) {
  auto* walker = engine.CreateObject("Gang");
  // Yaw 90 makes forward +x, so progress is read from x while z must stay at 0. This local
  // `walker` hides the fixture's member of the same name.
  walker->SetPositionAndRotation({-20, 0.1f, 0}, cd::EulerDegrees({0, 90, 0}));  // facing +x
  walker->AddComponent<cd::CapsuleCollider>()->center = {0, 0.9f, 0};
  auto* body = walker->AddComponent<cd::Rigidbody>();
  body->mass = 250;
  body->freezeRotation = true;
  body->friction = 0;  // as a character's body is: steered by velocity
  auto* anim = walker->AddComponent<cd::Animator>();
  auto* motion = walker->AddComponent<cd::RootMotion>();
  motion->speedAtForward1 = 2;
  cd::GameObject* pose = engine.CreateObject("WalkingPos", walker);
  motion->whileActive = pose;
  Run(10);
  anim->SetFloat("Forward", 0.5f);
  const float x0 = walker->Position().x;
  Run(50);  // 1 s
  EXPECT_NEAR(walker->Position().x - x0, 1.0f, 0.05f) << "Forward 0.5 at 2 m/s";
  EXPECT_NEAR(walker->Position().z, 0, 0.01f);

  struct Case {
    const char* what;
    std::function<void()> make;
  };
  // "Forward" stays at 0.5 in both cases, so the body stops only because of what each case
  // changes.
  const Case stands[] = {
      {"the walking pose hidden", [&] { pose->SetActive(false); }},
      {"the body frozen",
       [&] {
         // Shows the pose again after the case before, leaving the frozen body as the only reason
         // to stand still.
         pose->SetActive(true);
         body->freeze = true;
       }},
  };
  for (const Case& c : stands) {
    c.make();
    // Lets the change take effect before the position is noted. In the 25 frames after that, a
    // body still walking at 1 m/s would cover 0.5 m, far beyond the 0.02 allowed.
    Run(5);
    const float x = walker->Position().x;
    Run(25);
    EXPECT_NEAR(walker->Position().x, x, 0.02f) << c.what;
  }
}

}  // namespace
