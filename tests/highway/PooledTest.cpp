// The pooled highway (road pieces and traffic recycled, nothing made after start-up), the
// automatic drive-off and the hold buttons.
#include <algorithm>

#include "HighwayFixture.h"
#include "Scripts/CityManager.h"
#include "Scripts/Highway/MoveForward.h"
#include "Scripts/Highway/Pooled/AICar.h"
#include "Scripts/Highway/Pooled/AutoDriveStarter.h"
#include "Scripts/Highway/Pooled/HoldButtonSound.h"
#include "Scripts/Highway/Pooled/HoldButtonToggle.h"
#include "Scripts/Highway/Pooled/RoadSpawner.h"
#include "Scripts/Highway/Pooled/TrafficSpawner.h"
#include "platform/audio/AudioSource.h"
#include "platform/render/Camera.h"
#include "platform/ui/Button.h"
#include "platform/vehicle/VehicleController.h"

namespace {

// Frames of this length add up exactly in binary, so "exactly 2 seconds" is exact.
constexpr double kExactStep = 0.0625;

// Road ------------------------------------------------------------------------------------------

struct Road : HighwayFixture {
  // The prefab is set before any frame runs, because the spawner builds its pool in the first one.
  // There is no camera here; tests that want the road to move add their own.
  Road() {
    cd::GameObject* piece = engine.CreateTemplate("RoadPiece");
    road = engine.CreateObject("Road")->AddComponent<RoadSpawner>();
    road->roadPrefab = piece;
  }
  // Lists the pieces in pool order, which is also road order: the rear piece is first, and a piece
  // that jumps ahead goes to the end of the list.
  std::vector<float> PieceZ() const {
    std::vector<float> z;
    for (const auto& p : road->roadPool) z.push_back(p->Position().z);
    return z;
  }
  RoadSpawner* road = nullptr;
};

TEST_F(Road, RearPieceJumpsAheadOnlyOnceTheCameraIsStrictlyPast) {
  cd::GameObject* eye = engine.CreateObject("Eye");
  eye->AddComponent<cd::Camera>();
  // Pieces are 30 long, so the rear one reaches from z 0 to z 30. A camera exactly at 30 is not
  // yet past it.
  eye->SetPosition({0, 2, 30});
  Run(2);
  EXPECT_EQ(PieceZ(), (std::vector<float>{0, 30, 60, 90, 120})) << "exactly at the far end";
  EXPECT_EQ(road->nextSpawnPosition, cd::Vec3(0, 0, 150));

  eye->SetPosition({0, 2, 30.01f});
  // The rear piece moves from 0 to the next free place, 150, and that place then becomes 180.
  Run(1);
  EXPECT_EQ(PieceZ(), (std::vector<float>{30, 60, 90, 120, 150}));

  // The rear piece at 30 ends at 60 and the next ends at 90, both behind the camera. The one at 90
  // ends at 120 and stays. After two moves the next place is 180 + 60 = 240, and the remaining
  // frames change nothing.
  eye->SetPosition({0, 2, 100});  // past two more pieces: one per frame
  Run(1);
  EXPECT_EQ(PieceZ(), (std::vector<float>{60, 90, 120, 150, 180}));
  Run(5);
  EXPECT_EQ(PieceZ(), (std::vector<float>{90, 120, 150, 180, 210}));
  EXPECT_EQ(road->nextSpawnPosition, cd::Vec3(0, 0, 240));
}

TEST_F(Road, NoCameraOrNoPiecesMovesNothing) {
  Run(3);
  EXPECT_EQ(PieceZ(), (std::vector<float>{0, 30, 60, 90, 120})) << "no camera";
  auto* empty = engine.CreateObject("Empty")->AddComponent<RoadSpawner>();
  // Set before the first frame, so that the pool is built empty. The tick must then cope without a
  // rear piece to look at.
  empty->roadPoolSize = 0;
  // Far past every piece, so only the empty pool can be the reason why this spawner's next
  // position stays at zero.
  engine.CreateObject("Eye")->AddComponent<cd::Camera>()->gameObject().SetPosition({0, 0, 500});
  Run(2);
  EXPECT_TRUE(empty->roadPool.empty());
  EXPECT_EQ(empty->nextSpawnPosition, cd::Vec3(0));
}

// Traffic ---------------------------------------------------------------------------------------

struct Traffic : HighwayFixture {
  Traffic() {
    player = engine.CreateObject("PlayerCar");
    player->AddComponent<cd::VehicleController>();  // inert without a physics world
    tmpl = engine.CreateTemplate("TrafficCar");
    // Far from anywhere the tests place a car, so a position ahead of the player can only come
    // from the spawner.
    tmpl->SetPosition({0, 0, -500});
    // Standing cars keep the place they were given, which keeps the positions and gaps below
    // exact.
    tmpl->AddComponent<AICar>()->speed = 0;
    spawner = engine.CreateObject("Traffic")->AddComponent<TrafficSpawner>();
    spawner->carPrefabs = {tmpl};
    spawner->maxCars = 3;
  }
  // Counts the cars in play by their active flag rather than from the spawner's lists, so the
  // tests can compare the two.
  size_t Active() const {
    size_t n = 0;
    for (cd::GameObject* r : engine.Roots())
      if (r->name == "TrafficCar" && r->ActiveSelf()) ++n;
    return n;
  }
  cd::GameObject* player = nullptr;
  cd::GameObject* tmpl = nullptr;  // the traffic car
  TrafficSpawner* spawner = nullptr;
};

TEST_F(Traffic, LaneOffsetsOfTheThreeLayouts) {
  struct Case {
    LaneMode mode;
    std::vector<float> offsets;
  };
  for (const Case& c : {Case{LaneMode::SixLanes, {3.5f, 7, 10.5f}},
                        Case{LaneMode::FourLanes, {2, 8.5f}}, Case{LaneMode::TwoLanes, {3.5f}}}) {
    // The mode is read on each call, so it can be changed without building a new spawner.
    spawner->selectedLaneMode = c.mode;
    ASSERT_EQ(spawner->GetLaneCount(), int(c.offsets.size()));
    for (int lane = 0; lane < spawner->GetLaneCount(); ++lane) {
      EXPECT_FLOAT_EQ(spawner->GetLaneOffset(false, lane), c.offsets[size_t(lane)]);
      // Both directions use the same distances, mirrored about x 0. With four lanes, lane 1 lies
      // at 8.5 and at -8.5.
      EXPECT_FLOAT_EQ(spawner->GetLaneOffset(true, lane), -c.offsets[size_t(lane)]);
    }
  }
}

TEST_F(Traffic, PlacesAheadOnTheLaneFacingTheWayOfItsDirection) {
  // Each of the four cases takes a car out of the pool, and none comes back in between because no
  // frame runs.
  spawner->maxCars = 4;
  Run(1);
  ASSERT_EQ(spawner->playerCar.get(), player->GetComponent<cd::VehicleController>());
  ASSERT_EQ(spawner->trafficPool.size(), 4u);
  EXPECT_EQ(Active(), 0u) << "the pool waits inactive";
  // The first argument picks the direction: up to and including 0.5 it is the positive side facing
  // +z, above that the negative side facing -z. The second is the lane counted from the middle.
  struct Case {
    float v;
    int lane;
    float x;
    float forwardZ;  // the car's forward direction along z
  };
  float playerZ = 0;
  for (const Case& c : {Case{0.5f, 0, 3.5f, 1}, Case{0.51f, 0, -3.5f, -1}, Case{1, 2, -10.5f, -1},
                        Case{0, 1, 7, 1}}) {
    SCOPED_TRACE(testing::Message() << "v " << c.v << ", lane " << c.lane);
    playerZ += 100;  // clear of the cars placed before
    player->SetPosition({0, 0, playerZ});
    spawner->SpawnCarAt(c.v, c.lane);
    // A newly placed car is appended to activeCars, so the last entry is the one just asked for.
    cd::GameObject* car = spawner->activeCars.back().get();
    ASSERT_NE(car, nullptr);
    EXPECT_TRUE(car->ActiveSelf());
    // The car stands 50 ahead of the player: with the player at 100 in the first case, that is z
    // 150.
    EXPECT_EQ(car->Position(), cd::Vec3(c.x, 0, playerZ + 50));
    EXPECT_NEAR(car->Forward().z, c.forwardZ, 1e-5);
    EXPECT_EQ(car->GetComponent<AICar>()->player.get(), player);
  }
}

TEST_F(Traffic, AttemptsComeWhenMoreThanTheIntervalHasGathered) {
  // The start-up frame adds nothing to the timer. If it did, the next 32 frames would bring it to
  // 2.0625 s and a car would already be there.
  Run(1, kExactStep);
  Run(32, kExactStep);  // exactly 2 s
  EXPECT_EQ(Active(), 0u);
  Run(1, kExactStep);
  EXPECT_EQ(Active(), 1u);
  // The timer goes back to zero and does not keep the 0.0625 s by which it passed the interval.
  EXPECT_EQ(spawner->timer, 0);
}

TEST_F(Traffic, OccupiedPlaceStaysEmptyAndInactiveCarsDoNotCount) {
  Run(1);
  spawner->SpawnCarAt(0.2f, 0);  // x 3.5
  spawner->SpawnCarAt(0.2f, 0);
  // The player has not moved, so every attempt aims at the same z and only x decides. A gap of 3.5
  // is too small, a gap of 14 is enough.
  spawner->SpawnCarAt(0.2f, 1);  // x 7: 3.5 from the first
  EXPECT_EQ(spawner->activeCars.size(), 1u);
  // A refused attempt must leave its car in the pool. Three refusals that each lost a car would
  // soon stop all traffic.
  EXPECT_EQ(spawner->trafficPool.size(), 2u);
  spawner->SpawnCarAt(0.9f, 2);  // x -10.5: 14 from the first
  EXPECT_EQ(spawner->activeCars.size(), 2u);
  // No frame runs after this, so the spawner has not yet taken the car back. It still counts in
  // activeCars, which is why the size reaches 3 with two cars in play.
  spawner->activeCars[0]->SetActive(false);
  spawner->SpawnCarAt(0.2f, 0);
  EXPECT_EQ(spawner->activeCars.size(), 3u) << "a switched-off car leaves its place free";
}

TEST_F(Traffic, EmptyPoolPlacesNothingUntilCarsFallBehind) {
  Run(1);
  // The cars are 20 apart, far enough not to block each other, and three of them use up the pool.
  for (float z : {0.f, 20.f, 40.f}) {  // cars at z 50, 70, 90
    player->SetPosition({0, 0, z});
    spawner->SpawnCarAt(0.2f, 0);
  }
  ASSERT_TRUE(spawner->trafficPool.empty());
  // The old cars are now far behind, but no frame has run to return them. The call must not take
  // one that is still listed as active.
  player->SetPosition({0, 0, 500});
  spawner->SpawnCarAt(0.2f, 0);
  EXPECT_EQ(spawner->activeCars.size(), 3u);

  // The cars at 50 and 70 are 60 and 40 behind and go back to the pool. Only more than 20 behind
  // counts, so the one at 90 stays.
  player->SetPosition({0, 0, 110});  // the last car is exactly 20 behind: still in play
  Run(2);
  EXPECT_EQ(Active(), 1u);
  EXPECT_EQ(spawner->trafficPool.size(), 2u);
  player->SetPosition({0, 0, 110.5f});
  Run(1);  // AICar switches them off in its tick, the spawner takes them back in the same frame
  Run(1);
  EXPECT_EQ(Active(), 0u);
  EXPECT_TRUE(spawner->activeCars.empty());
  EXPECT_EQ(spawner->trafficPool.size(), 3u);
  spawner->SpawnCarAt(0.2f, 0);
  EXPECT_EQ(Active(), 1u);
}

TEST_F(Traffic, AICarDrivesAlongItsBackwardDirection) {
  struct Case {
    float yaw, dz;
  };
  // A car moves against its own facing: at yaw 0 it faces +z and drives toward -z. In 50 frames,
  // or 1 s, it covers 10 at its default speed.
  for (const Case& c : {Case{0, -10}, Case{180, 10}}) {
    cd::GameObject* car = engine.CreateObject("Solo");
    car->SetRotation(cd::EulerDegrees({0, c.yaw, 0}));
    car->AddComponent<AICar>();
    Run(1);
    const float z0 = car->Position().z;
    Run(50);
    EXPECT_NEAR(car->Position().z - z0, c.dz, 1e-3) << "yaw " << c.yaw;
    EXPECT_TRUE(car->ActiveSelf()) << "no player: never leaves play";
    engine.Destroy(car);
  }
}

TEST_F(Traffic, WithoutAVehicleControllerEveryTickSaysSo) {
  player->SetActive(false);
  Run(1);
  const char* part = "no active VehicleController found in the scene";
  // The first frame may log more than one message, so only the growth after it is exact: one for
  // each frame.
  const int first = cd::Log::Count(cd::LogLevel::Error, part);
  EXPECT_GE(first, 1);
  Run(3);
  EXPECT_EQ(cd::Log::Count(cd::LogLevel::Error, part), first + 3);
  EXPECT_EQ(Active(), 0u);
}

TEST_F(Traffic, LongRunMakesNothingAfterStartUp) {
  spawner->maxCars = 6;
  spawner->spawnInterval = 0.5f;
  spawner->selectedLaneMode = LaneMode::FourLanes;
  tmpl->GetComponent<AICar>()->speed = 10;
  player->AddComponent<MoveForward>()->speed = 30;
  // A child of the player, so the camera travels with the car and the road has to follow.
  cd::GameObject* eye = engine.CreateObject("Eye", player);
  eye->AddComponent<cd::Camera>();
  auto* road = engine.CreateObject("Road")->AddComponent<RoadSpawner>();
  road->roadPrefab = engine.CreateTemplate("RoadPiece");
  Run(1);
  // Taken after the first frame, when both pools have been built. From here on the number must not
  // change.
  const size_t objects = engine.ObjectCount();
  size_t mostActive = 0;
  // The player moves 0.6 a frame against pieces 30 long, so one jump per frame easily keeps up.
  for (int i = 0; i < 3000; ++i) {  // 60 s, 1.8 km
    engine.Frame(0.02);
    mostActive = std::max(mostActive, spawner->activeCars.size());
    ASSERT_EQ(engine.ObjectCount(), objects) << "frame " << i;
    // Each of the six cars is either in play or in the pool. A larger sum would mean a car in both
    // lists, a smaller one a lost car.
    ASSERT_EQ(spawner->activeCars.size() + spawner->trafficPool.size(), 6u) << "frame " << i;
  }
  EXPECT_GE(mostActive, 2u);
  EXPECT_GT(road->nextSpawnPosition.z, 1700) << "the road kept up with the car";
}

// Drive-off -------------------------------------------------------------------------------------

struct DriveOff : HighwayFixture {
  DriveOff() {
    starter = engine.CreateObject("AutoDrive")->AddComponent<AutoDriveStarter>();
    for (int i = 0; i < 3; ++i) {
      auto* vc =
          engine.CreateObject("Car" + std::to_string(i))->AddComponent<cd::VehicleController>();
      // Every car starts braked and with its gas cut, so the tests can see which car was released
      // and that the others were not touched.
      vc->brakeInput = 1;
      vc->handbrakeInput = 1;
      vc->gasCut = true;
      cars.push_back(vc);
      starter->CarsEngine.push_back(vc);
    }
  }
  std::vector<cd::VehicleController*> cars;
  AutoDriveStarter* starter = nullptr;
};

TEST_F(DriveOff, HoldsTheThrottleForFiveSecondsOfGameTimeThenHandsOver) {
  CityManager::CarSelect = 1;
  cd::VehicleController* car = cars[1];
  Run(1, kExactStep);
  EXPECT_EQ(starter->carController.get(), car);
  EXPECT_TRUE(car->EngineRunning());
  EXPECT_FALSE(car->playerControl);
  EXPECT_EQ(car->brakeInput, 0);
  EXPECT_EQ(car->handbrakeInput, 0);
  EXPECT_FALSE(car->gasCut);
  EXPECT_EQ(car->throttleInput, 1);
  // The activation frame counts no time, so frame 80 falls on exactly 5 s and still holds. The
  // hand-over comes one frame later.
  for (int frame = 1; frame <= 80; ++frame) {  // 80 × 0.0625 = 5 s
    // The values are disturbed before each frame to show that the starter sets them again every
    // time, not just once at the start.
    car->throttleInput = 0.25f;
    car->handbrakeInput = 1;
    Run(1, kExactStep);
    ASSERT_EQ(car->throttleInput, 1) << "frame " << frame;
    ASSERT_EQ(car->handbrakeInput, 0) << "frame " << frame;
    ASSERT_FALSE(car->playerControl) << "frame " << frame;
    // Halfway, at 2.5 s. The ten frozen frames are 0.625 s of real time, and counting them would
    // end the hold before frame 80.
    if (frame == 40) {
      engine.time.timeScale = 0;  // a frozen game holds the drive-off where it is
      Run(10, kExactStep);
      engine.time.timeScale = 1;
    }
  }
  Run(1, kExactStep);
  EXPECT_EQ(car->throttleInput, 0);
  EXPECT_TRUE(car->playerControl);
  EXPECT_TRUE(cars[0]->playerControl) << "the other cars are left alone";
  EXPECT_EQ(cars[0]->brakeInput, 1);
}

TEST_F(DriveOff, DurationZeroHandsOverInTheFrameOfActivation) {
  // The car must still be started and released, and then handed over with no throttle, all within
  // one frame.
  starter->autoDriveDuration = 0;
  Run(1);
  EXPECT_EQ(starter->carController.get(), cars[0]) << "car index 0 is the first entry";
  EXPECT_TRUE(cars[0]->EngineRunning());
  EXPECT_EQ(cars[0]->throttleInput, 0);
  EXPECT_TRUE(cars[0]->playerControl);
  EXPECT_EQ(cars[0]->brakeInput, 0);
}

TEST_F(DriveOff, CarIndexOutsideTheListLeavesEveryCarAlone) {
  // Three cars have indices 0 to 2, so 3 is the first one past the end.
  CityManager::CarSelect = 3;
  Run(10);
  EXPECT_FALSE(starter->carController);
  for (cd::VehicleController* vc : cars) {
    EXPECT_TRUE(vc->playerControl);
    EXPECT_EQ(vc->brakeInput, 1);
    EXPECT_TRUE(vc->gasCut);
  }
}

// Hold buttons ------------------------------------------------------------------------------------

TEST_F(HighwayFixture, HoldButtonsFollowPressAndRelease) {
  cd::GameObject* hornBtn = engine.CreateObject("Horn");
  auto* button = hornBtn->AddComponent<cd::Button>();
  auto* sound = hornBtn->AddComponent<HoldButtonSound>();
  auto* toggle = hornBtn->AddComponent<HoldButtonToggle>();
  // A handler names an object path, a component and a method. Both components sit on the same
  // object and both must get the press and the release.
  button->onPress = {"/Horn:HoldButtonSound.OnPress", "/Horn:HoldButtonToggle.OnPress"};
  button->onRelease = {"/Horn:HoldButtonSound.OnRelease", "/Horn:HoldButtonToggle.OnRelease"};
  auto* horn = engine.CreateObject("HornSound")->AddComponent<cd::AudioSource>();
  horn->clip = cd::AudioClip::Make("horn", 0.2f);
  sound->soundEffect = horn;
  cd::GameObject* a = engine.CreateObject("LookBackA");
  cd::GameObject* b = engine.CreateObject("LookBackB");
  a->SetActive(false);
  b->SetActive(false);
  // The empty entry stands in the middle, so b is reached only if the loop skips it and goes on.
  toggle->targetObjects = {a, nullptr, b};
  Run(1);

  button->Press();
  // Checked without a frame in between: the handlers run inside Press itself.
  EXPECT_TRUE(horn->IsPlaying());
  EXPECT_TRUE(horn->loop);
  EXPECT_TRUE(a->ActiveSelf() && b->ActiveSelf());
  Run(25);  // 0.5 s: longer than the clip, which loops on
  EXPECT_TRUE(horn->IsPlaying());
  button->Release(false);  // a release away from the button still ends the hold
  EXPECT_FALSE(horn->IsPlaying());
  EXPECT_FALSE(a->ActiveSelf() || b->ActiveSelf());

  // With no sound and no targets, a press and a release must do nothing and log no error.
  sound->soundEffect.reset();
  toggle->targetObjects.clear();
  button->Press();
  button->Release();
  EXPECT_EQ(cd::Log::Count(cd::LogLevel::Error, ""), 0) << "unset settings are skipped quietly";
}

}  // namespace
