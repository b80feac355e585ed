// The plate highway: plates that lay their successors and place traffic, the distance label,
// the movers and the random paint.
#include <array>
#include <map>

#include "HighwayFixture.h"
#include "Scripts/Highway/MoveBackward.h"
#include "Scripts/Highway/MoveForward.h"
#include "Scripts/Highway/PlateControl.h"
#include "Scripts/Highway/PlateSpawn.h"
#include "Scripts/Highway/RandomColorAssign.h"
#include "platform/physics/Colliders.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Label.h"

namespace {

// Lane markers sit at x = -4, 0, 4 for lanes 1, 2, 3 of each row; rows lie at z 10, 20, 30, 40
// of the plate.
constexpr float kLaneX[3] = {-4, 0, 4};

struct Plates : HighwayFixture {
  // A plate at z = 100 whose markers are its children and whose traffic waits off the road.
  PlateControl* MakePlate(cd::Vec3 at = {0, 0, 100}) {
    // The caller may move the plate with the at argument, but markers and vehicles are made anew
    // on each call, so a second call also replaces what the traffic array points to.
    cd::GameObject* plate = engine.CreateObject("Plate");
    plate->SetPosition(at);
    auto* pc = plate->AddComponent<PlateControl>();
    // The plate names itself as the thing to copy. A copy must then name itself in turn, or the
    // chain of plates would keep growing from the first one.
    pc->PlateOBJ = plate;
    pc->PlateIncrement = 50;
    // The order of this table ties a field to its place: rows 1 and 3 take the plain markers, rows
    // 2 and 4 the "forward" ones. The vehicle list below follows the same row order, and the tests
    // rely on both.
    std::array<cd::Ref<cd::GameObject>*, 3> rows[4] = {
        {&pc->pos1, &pc->pos2, &pc->pos3},
        {&pc->pos1forward, &pc->pos2forward, &pc->pos3forward},
        {&pc->pos4, &pc->pos5, &pc->pos6},
        {&pc->pos4forward, &pc->pos5forward, &pc->pos6forward}};
    for (int r = 0; r < 4; ++r)
      for (int l = 0; l < 3; ++l) {
        cd::GameObject* m = engine.CreateObject("Marker", plate);
        // World positions, so the plate's own place is added. Row index 1 and lane index 2 on a
        // plate at z 100 give x 4, z 120.
        m->SetPosition(at + cd::Vec3(kLaneX[l], 0, 10.f * float(r + 1)));
        *rows[r][l] = m;
      }
    // Car and bike alternate, so row index r owns entries 2r and 2r + 1 of the traffic array.
    cd::Ref<cd::GameObject>* vehicles[8] = {
        &pc->TrafficCar1, &pc->TrafficBike1, &pc->TrafficCar1forward, &pc->TrafficBike1forward,
        &pc->TrafficCar2, &pc->TrafficBike2, &pc->TrafficCar2forward, &pc->TrafficBike2forward};
    // Vehicles are roots, parked inactive at x 100. No marker has that x, so LaneOf gives 0 until
    // a plate places them.
    for (int i = 0; i < 8; ++i) {
      cd::GameObject* v = engine.CreateObject("Vehicle" + std::to_string(i));
      v->SetPosition({100, 0, 0});
      v->SetActive(false);
      traffic[i] = v;
      *vehicles[i] = v;
    }
    return pc;
  }
  // Only objects without a parent are searched. The order is that of the engine's root list, and
  // the tests count on the first plate coming before its copy.
  std::vector<cd::GameObject*> RootsNamed(const char* name) {
    std::vector<cd::GameObject*> out;
    for (cd::GameObject* r : engine.Roots())
      if (r->name == name) out.push_back(r);
    return out;
  }
  // The lane (1..3) a vehicle stands on, from its x; 0 when it is not on a marker.
  static int LaneOf(const cd::GameObject* v) {
    // Exact comparison works because a placed vehicle takes over the marker's own coordinates
    // without arithmetic. The z is not looked at, so the row has to be checked separately. An x of
    // 4 gives lane 3.
    for (int l = 0; l < 3; ++l)
      if (v->Position().x == kLaneX[l] && v->Position().y == 0) return l + 1;
    return 0;
  }

  cd::GameObject* traffic[8] = {};  // car and bike of rows 1 to 4, in that order
};

TEST_F(Plates, PlayerEntryLaysACopyAheadAndPlacesOneVehiclePerRow) {
  PlateControl* plate = MakePlate();
  // One frame passes before the first contact, so the plate has gone through its start-up.
  Run(1);
  plate->OnTriggerEnter(Touch("Bumper", "Car"));
  EXPECT_EQ(RootsNamed("Plate").size(), 1u) << "only the \"Player\" tag counts";
  for (cd::GameObject* v : traffic) EXPECT_FALSE(v->ActiveSelf());

  plate->OnTriggerEnter(Touch("Body", "Player"));
  const auto plates = RootsNamed("Plate");
  ASSERT_EQ(plates.size(), 2u);
  cd::GameObject* copy = plates[1];
  EXPECT_EQ(copy->Parent(), nullptr);
  // The successor lies one PlateIncrement further along z: 100 + 50 = 150. PlatePOS on the old
  // plate holds the same point.
  EXPECT_EQ(copy->Position(), cd::Vec3(0, 0, 150));
  EXPECT_EQ(plate->PlatePOS, cd::Vec3(0, 0, 150));
  auto* next = copy->GetComponent<PlateControl>();
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->PlateOBJ.get(), copy) << "the copy lays its own successor";

  for (int row = 0; row < 4; ++row) {
    cd::GameObject* car = traffic[2 * row];
    cd::GameObject* bike = traffic[2 * row + 1];
    // Two unequal flags mean that exactly one of the pair is active: neither both nor none would
    // pass.
    EXPECT_NE(car->ActiveSelf(), bike->ActiveSelf()) << "row " << row + 1;
    cd::GameObject* placed = car->ActiveSelf() ? car : bike;
    cd::GameObject* untouched = car->ActiveSelf() ? bike : car;
    EXPECT_NE(LaneOf(placed), 0) << "row " << row + 1;
    // The z settles the row, which LaneOf leaves open: the third row must stand at 100 + 30 = 130.
    EXPECT_FLOAT_EQ(placed->Position().z, 100 + 10.f * float(row + 1));
    EXPECT_EQ(untouched->Position(), cd::Vec3(100, 0, 0));
  }
}

TEST_F(Plates, LaneChoiceFollowsTheTwoLaneOption) {
  struct Case {
    bool twoLanes;
    std::array<bool, 3> used;
  };
  for (const Case& c : {Case{true, {true, true, false}}, Case{false, {true, true, true}}}) {
    // The lane option is static and outlives a plate, so it is reset first and set afterwards. The
    // other way round, the reset would wipe the choice.
    cd::GameState::ResetAll();
    PlateSpawn::Use2LaneStatic = c.twoLanes;
    PlateControl* plate = MakePlate();
    plate->PlateOBJ.reset();  // thousands of copies would only slow the test
    std::array<int, 4> count{};
    const int entries = 600;
    for (int i = 0; i < entries; ++i) {
      plate->OnTriggerEnter(Touch("Body", "Player"));
      for (cd::GameObject* v : traffic) {
        // All eight vehicles are counted on each entry. The four that were not placed fall into
        // slot 0, which the sums below leave out.
        ++count[size_t(LaneOf(v))];
        // Vehicles stay active once placed, so position is the only sign of a new placement.
        // Without moving them back, a vehicle from an earlier entry would be counted again.
        v->SetPosition({100, 0, 0});
      }
    }
    // 600 entries with four rows give 2400 placements.
    const int draws = entries * 4;
    EXPECT_EQ(count[1] + count[2] + count[3], draws) << "one vehicle per row, on a marker";
    const int lanes = c.twoLanes ? 2 : 3;
    for (int l = 1; l <= 3; ++l) {
      SCOPED_TRACE(testing::Message() << "two lanes " << c.twoLanes << ", lane " << l);
      EXPECT_EQ(count[size_t(l)] > 0, c.used[size_t(l - 1)]);
      if (c.used[size_t(l - 1)]) {
        // With two lanes 1200 are expected in each, with three lanes 800. The margin of 120 is
        // wide enough for random draws yet would show a lane that is clearly favoured.
        EXPECT_NEAR(count[size_t(l)], draws / lanes, draws / 20);
      }
    }
  }
}

// At 0.02 s a frame, 1.5 s is 75 frames. The plate is checked at frame 70, when it must still
// exist, and at frame 76, when it must be gone.
TEST_F(Plates, PlateGoesOneAndAHalfSecondsAfterThePlayerLeaves) {
  PlateControl* plate = MakePlate();
  // Held as a Ref because it turns false when its object is destroyed. A plain pointer could not
  // be tested after that.
  cd::Ref<cd::GameObject> marker = plate->pos1;
  Run(1);
  // A leave with another tag must not start the countdown. Only the "Player" leave on the next
  // line does.
  plate->OnTriggerLeave(Touch("Bumper", "Car"));
  plate->OnTriggerLeave(Touch("Body", "Player"));
  Run(25);  // 0.5 s: the car comes back, which cancels nothing
  plate->OnTriggerEnter(Touch("Body", "Player"));
  Run(45);  // 1.4 s after leaving
  cd::Ref<cd::GameObject> self = &plate->gameObject();
  EXPECT_TRUE(self);
  Run(6);
  EXPECT_FALSE(self);
  EXPECT_FALSE(marker) << "everything under the plate goes with it";
  // The plate left over is the copy laid by the entry at 0.5 s. It has its own life and is not a
  // child of the plate that went.
  EXPECT_EQ(RootsNamed("Plate").size(), 1u) << "its successor stays";
}

// The same with real bodies: a car tagged "Player" drives through the plate's trigger box.
struct PlatesWithPhysics : Plates {
  PlatesWithPhysics() { world.Install(engine); }
  // A derived struct's members are destroyed before the base destructor runs. Leaving DestroyAll
  // to HighwayFixture would therefore let bodies outlive the world they are in.
  ~PlatesWithPhysics() override {
    engine.DestroyAll();  // the bodies leave the world before it goes
    engine.RemoveSubsystem(&world);
    // Clears the engine's pointer to the world, which would otherwise dangle while the base
    // destructor still uses the engine.
    engine.Provide<cd::PhysicsWorld>(nullptr);
  }
  cd::PhysicsWorld world;
};

TEST_F(PlatesWithPhysics, CarDrivingThroughLaysTheNextPlateAndRemovesThisOne) {
  PlateControl* plate = MakePlate({0, 0, 0});
  // The successor carries a trigger box too. Were the car to reach it, it would lay a third plate
  // and upset the counts below.
  plate->PlateIncrement = 200;  // out of the car's reach
  auto* box = plate->gameObject().AddComponent<cd::BoxCollider>();
  // The box spans z -5 to 5. With a radius of 1 the car touches it from z -6 to z 6, which at 10
  // units a second from z -10 means from 0.4 s to 1.6 s.
  box->size = {10, 4, 10};
  box->isTrigger = true;
  cd::GameObject* car = engine.CreateObject("Car");
  car->tag = "Player";
  car->SetPosition({0, 0, -10});
  car->AddComponent<cd::SphereCollider>()->radius = 1;
  auto* body = car->AddComponent<cd::Rigidbody>();
  body->useGravity = false;
  cd::Ref<cd::GameObject> self = &plate->gameObject();
  Run(1);
  // The times below count from here. Without gravity the speed stays constant, so position follows
  // directly from time.
  body->SetVelocity({0, 0, 10});
  Run(50);  // 1 s: inside the plate
  EXPECT_EQ(RootsNamed("Plate").size(), 2u);
  Run(50);  // 2 s: the car left the box at about 1.6 s
  EXPECT_TRUE(self);
  // Now 4 s in. The plate was due to go 1.5 s after the car left, at about 3.1 s.
  Run(100);
  EXPECT_FALSE(self);
  ASSERT_EQ(RootsNamed("Plate").size(), 1u);
  EXPECT_EQ(RootsNamed("Plate")[0]->Position(), cd::Vec3(0, 0, 200));
}

TEST_F(Plates, SpawnLaysOneOrTwoPlatesAndCopiesTheOptions) {
  // Both rounds share one engine, so each has to remove its own roads and spawner before the next
  // one counts.
  for (bool two : {false, true}) {
    cd::GameState::ResetAll();
    cd::GameObject* tmpl = engine.CreateTemplate("Road");
    tmpl->SetPosition({1, 0, 5});
    auto* spawn = engine.CreateObject("Spawner")->AddComponent<PlateSpawn>();
    spawn->PlateOBJ = tmpl;
    spawn->PlateDistance = 40;
    spawn->Use2Plates = two;
    spawn->Use2Lane = true;
    Run(1);
    const auto roads = RootsNamed("Road");
    ASSERT_EQ(roads.size(), two ? 2u : 1u);
    // The first road takes the template's own position, and a second one lies PlateDistance
    // further: 5 + 40 = 45.
    EXPECT_EQ(roads[0]->Position(), cd::Vec3(1, 0, 5));
    if (two) {
      EXPECT_EQ(roads[1]->Position(), cd::Vec3(1, 0, 45));
    }
    EXPECT_EQ(PlateSpawn::Use2PlateStatic, two);
    EXPECT_TRUE(PlateSpawn::Use2LaneStatic);
    // The next round looks for roots of the same name, so leftovers would make its count too high.
    for (cd::GameObject* r : roads) engine.Destroy(r);
    engine.Destroy(&spawn->gameObject());
    Run(1);
  }
}

TEST_F(Plates, DistanceLabelRoundsAndTheStateTruncates) {
  auto* spawn = engine.CreateObject("Spawner")->AddComponent<PlateSpawn>();
  spawn->CarDistance = engine.CreateObject("Distance")->AddComponent<cd::Label>();
  // A marker text that the spawner would never write, which shows that the label was left
  // untouched.
  spawn->CarDistance->text = "unset";
  cd::GameObject* car = engine.CreateObject("Car");
  Run(1);
  EXPECT_EQ(spawn->CarDistance->text, "unset") << "no car published yet";
  PlateSpawn::CurrentCar = car;
  // The distance is the car's z plus the start position. The label rounds with halves away from
  // zero, while the state drops the fraction: 12.6 gives 13 and 12, and -7.5 gives -8 and -7.
  struct Case {
    float z, startPos;
    const char* label;
    int32_t travelled;
  };
  for (const Case& c :
       {Case{10, 2.6f, "Total Distance: 13 KM", 12}, Case{0, -0.7f, "Total Distance: -1 KM", 0},
        Case{12, 0.5f, "Total Distance: 13 KM", 12},
        Case{-5, -2.5f, "Total Distance: -8 KM", -7}}) {
    // The x of 3 is there to show that sideways position adds nothing to the distance.
    car->SetPosition({3, 0, c.z});
    spawn->CarStartPos = c.startPos;
    Run(1);
    EXPECT_EQ(spawn->CarDistance->text, c.label) << c.z << " + " << c.startPos;
    EXPECT_EQ(PlateSpawn::TotalDistanceTravelled, c.travelled) << c.z << " + " << c.startPos;
  }
}

TEST_F(Plates, MoversOnTurnedObjects) {
  struct Case {
    float yaw;
    // MoveForward follows the object's own facing, MoveBackward goes along the world's -z whatever
    // the yaw. The case at 90 degrees separates the two.
    cd::Vec3 forward, backward;  // after 1 s at speed 4
  };
  for (const Case& c : {Case{0, {0, 0, 4}, {0, 0, -4}}, Case{180, {0, 0, -4}, {0, 0, -4}},
                        Case{90, {4, 0, 0}, {0, 0, -4}}}) {
    cd::GameObject* f = engine.CreateObject("Forward");
    cd::GameObject* b = engine.CreateObject("Backward");
    for (cd::GameObject* o : {f, b}) o->SetRotation(cd::EulerDegrees({0, c.yaw, 0}));
    f->AddComponent<MoveForward>()->speed = 4;
    b->AddComponent<MoveBackward>()->speed = 4;
    Run(1);
    // Measured after the first frame, so it does not matter whether the movers already moved in
    // it. The next 50 frames are 1 s, hence 4 units at speed 4.
    const cd::Vec3 f0 = f->Position(), b0 = b->Position();
    Run(50);  // 1 s
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(f->Position()[i] - f0[i], c.forward[i], 1e-4) << "forward, yaw " << c.yaw;
      EXPECT_NEAR(b->Position()[i] - b0[i], c.backward[i], 1e-4) << "backward, yaw " << c.yaw;
    }
    engine.time.timeScale = 0;
    const cd::Vec3 held = f->Position();
    Run(10);
    EXPECT_EQ(f->Position(), held) << "game time stands still";
    // The engine is shared by all cases, so a scale left at zero would freeze the next one.
    engine.time.timeScale = 1;
    engine.Destroy(f);
    engine.Destroy(b);
  }
}

TEST_F(Plates, RandomPaintPicksOneOfSixSharedMaterials) {
  std::vector<std::shared_ptr<cd::Material>> paints;
  for (int i = 0; i < 6; ++i) paints.push_back(std::make_shared<cd::Material>());
  auto kept = std::make_shared<cd::Material>();
  std::map<cd::Material*, int> seen;
  int unchanged = 0;
  std::vector<cd::MeshRenderer*> full, shortList;
  for (int i = 0; i < 300; ++i) {
    cd::GameObject* o = engine.CreateObject("Traffic");
    auto* r = o->AddComponent<cd::MeshRenderer>();
    // Hidden at first, so that a visible renderer afterwards proves the component switched it on.
    r->visible = false;
    r->material = kept;
    auto* paint = o->AddComponent<RandomColorAssign>();
    const bool isShort = i % 2 == 1;
    // Odd objects get only the first two paints. The list holds shared pointers, so these are the
    // very same materials, not copies of them.
    paint->material = isShort ? std::vector(paints.begin(), paints.begin() + 2) : paints;
    (isShort ? shortList : full).push_back(r);
  }
  Run(1);
  for (cd::MeshRenderer* r : full) {
    EXPECT_TRUE(r->visible);
    ++seen[r->material.get()];
  }
  EXPECT_EQ(seen.size(), 6u) << "all six appear, and only the list's own materials";
  EXPECT_EQ(seen.count(kept.get()), 0u);
  // A draw past the end of the list must leave the old material in place, but the renderer is
  // shown all the same.
  for (cd::MeshRenderer* r : shortList) {
    EXPECT_TRUE(r->visible);
    if (r->material == kept) ++unchanged;
  }
  // Four draws in six fall past a list of two.
  EXPECT_NEAR(unchanged, 150 * 4 / 6, 25);
}

}  // namespace
