// Gang zones (arrival, departure, batches, respawn), the gang members' own life time, and the
// coin and gun pick-ups.
#include <cstdint>
#include <limits>

#include "OnFootFixture.h"
#include "Scripts/AI Character control/AreaControl.h"
#include "Scripts/AI Character control/DestroyAIChar.h"
#include "Scripts/OnFoot/CoinCollect.h"
#include "Scripts/OnFoot/GunSelect.h"
#include "Scripts/OnFoot/TPScontrol.h"
#include "platform/audio/AudioSource.h"
#include "platform/input/Joystick.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Label.h"

namespace {

// The zone writes a log line for each kind of arrival and departure, so counting lines shows which
// rule a contact met, apart from how many members it spawned.
struct Zone : OnFootFixture {
  AreaControl* zone() { return Get<AreaControl>("/Zone"); }
  int Lines(const char* text) { return cd::Log::Count(cd::LogLevel::Info, text); }
  // Zero lets go of the stick; another value holds it forward or back until the next call.
  void Walk(float y) {
    if (y == 0)
      Get<cd::Joystick>("/MoveStick")->Release();
    else
      Get<cd::Joystick>("/MoveStick")->SetTouch({0, y});
  }
  // Drives the player's car at `speed` m/s along z.
  void Drive(float speed) { Get<cd::Rigidbody>("/PlayerCar")->SetVelocity({0, 0, speed}); }
};

}  // namespace

TEST_F(Zone, AWalkerArrivingSpawnsAllButTheLastTemplateAtTheSpawnPoints) {
  Load();
  Walk(1);  // from z = 0 into the zone at z 17..23
  // The walk of about 17 m takes some 3 s, and the limit is 4 s. Stopping at the first log line
  // keeps the player at the spot where the capsule touched the box.
  for (int i = 0; i < 200 && Lines("Person Spawn") == 0; ++i) engine.Frame(kStep);
  Walk(0);
  ASSERT_EQ(Lines("Person Spawn"), 1);
  // The capsule's front is 0.35 m ahead of its centre, so contact comes at about z = 16.65. One
  // frame's walk is roughly 0.1 m, well within the tolerance.
  EXPECT_NEAR(At("/OnFootPlayer")->Position().z, 17 - 0.35, 0.3) << "at the zone's edge";
  EXPECT_TRUE(zone()->PlayerEnter);
  EXPECT_TRUE(zone()->SpawnerCalled);
  EXPECT_EQ(zone()->RespawnTime, 60);
  EXPECT_EQ(DestroyAIChar::Timer, 60);
  std::vector<cd::GameObject*> gang;
  for (cd::GameObject* r : engine.Roots())
    if (r->name == "Gang") gang.push_back(r);
  ASSERT_EQ(gang.size(), 3u) << "four templates make three";
  // Headings come from the zone's Rotation list, a turn about the vertical axis in degrees: 90
  // faces along +x.
  const cd::Vec3 headings[] = {{0, 0, 1}, {1, 0, 0}, {0, 0, -1}};  // 0, 90 and 180 degrees
  for (size_t i = 0; i < 3; ++i) {
    const cd::Vec3 spawnPoint = zone()->Position[i]->Position();
    EXPECT_NEAR(glm::distance(gang[i]->Position(), spawnPoint), 0, 0.05) << i;
    EXPECT_NEAR(glm::distance(gang[i]->Forward(), headings[i]), 0, 1e-3)
        << i << ": the spawn point's own tilt is not used";
  }
}

TEST_F(Zone, ArrivalRulesFollowWalkingDrivingAndThePendingBatch) {
  Load();
  AreaControl* z = zone();
  // Counts whole batches of three. Members that have removed themselves no longer count, so this
  // can fall.
  auto batches = [&] { return CountRoots("Gang") / 3; };
  struct Step {
    const char* what;
    bool enter;
    const char* name;
    const char* tag;
    // Totals since the start of the test, not changes made by the step: a row equal to the one
    // above means that the contact was ignored.
    int personSpawns, carSpawns, playerLefts, carLefts, batches;
  };
  // The player walks in, out and in again within the minute, then gets into the car in the zone
  // and drives in and out.
  const Step walking[] = {
      {"a car passing by while the player walks", true, "Taxi", "Car", 0, 0, 0, 0, 0},
      {"the walker arrives", true, "OnFootPlayer", "TPSPerson", 1, 0, 0, 0, 1},
      {"the walker leaves", false, "OnFootPlayer", "TPSPerson", 1, 0, 1, 0, 1},
      {"the walker comes back within the minute", true, "OnFootPlayer", "TPSPerson", 1, 0, 1, 0, 1},
      {"a car arrives while the batch is pending", true, "Taxi", "Car", 1, 1, 1, 0, 2},
      {"a car body leaving while the player walks", false, "Collider", "Car", 1, 1, 1, 0, 2},
      {"the walker leaves again", false, "OnFootPlayer", "TPSPerson", 1, 1, 2, 0, 2},
      {"a gang member walks in", true, "Gang", "AIPerson", 1, 1, 2, 0, 2},
  };
  // No frame runs inside this loop, so no time passes and the first batch stays pending
  // throughout. That is why the walker's return adds nothing. The first taxi finds no one arrived
  // and adds nothing either; the second comes after the walker's arrival and brings a batch.
  for (const Step& s : walking) {
    if (s.enter)
      z->OnTriggerEnter(Touch(s.name, s.tag));
    else
      z->OnTriggerLeave(Touch(s.name, s.tag));
    EXPECT_EQ(Lines("Person Spawn"), s.personSpawns) << s.what;
    EXPECT_EQ(Lines("Car Spawn"), s.carSpawns) << s.what;
    EXPECT_EQ(Lines("Player Left"), s.playerLefts) << s.what;
    EXPECT_EQ(Lines("Car Left"), s.carLefts) << s.what;
    EXPECT_EQ(batches(), s.batches) << s.what;
  }
  // The walker's last departure clears the zone's own time and cuts the shared gang timer from 60
  // to 1.
  EXPECT_FALSE(z->PlayerEnter);
  EXPECT_EQ(z->RespawnTime, 0);
  EXPECT_EQ(DestroyAIChar::Timer, 1);

  // The pending waits end quietly, with no batch; the zone then takes the walker again.
  Run(60.1);
  EXPECT_FALSE(z->SpawnerCalled);
  EXPECT_EQ(batches(), 0) << "the members removed themselves after their 30 s";
  // With the minute over, the same contact that was ignored on the walker's return counts as a new
  // arrival.
  z->OnTriggerEnter(Touch("OnFootPlayer", "TPSPerson"));
  EXPECT_EQ(Lines("Person Spawn"), 2);
  EXPECT_EQ(batches(), 1);

  // Getting into the car inside the zone triggers nothing by itself. Driving, every "Car" entry
  // spawns; only the body collider named "Collider" leaves.
  At("/OnFootPlayer")->SetActive(false);
  engine.Frame(kStep);
  EXPECT_EQ(batches(), 1);
  // Two entries straight after each other make two batches, so batches go from 1 to 3 and the car
  // lines from 1 to 3. An arrival by car does not wait for a pending batch.
  z->OnTriggerEnter(Touch("Bumper", "Car"));
  z->OnTriggerEnter(Touch("Bumper", "Car"));
  EXPECT_EQ(Lines("Car Spawn"), 3);
  EXPECT_EQ(batches(), 3);
  // While the player drives, a departure of the walker is ignored too.
  z->OnTriggerLeave(Touch("OnFootPlayer", "TPSPerson"));
  z->OnTriggerLeave(Touch("Bumper", "Car"));
  EXPECT_TRUE(z->PlayerEnter) << "a car is known to leave by its collider's name only";
  // The tag is deliberately not "Car": the name alone decides.
  z->OnTriggerLeave(Touch("Collider", "Untagged"));
  EXPECT_EQ(Lines("Car Left"), 1);
  EXPECT_FALSE(z->PlayerEnter);
}

TEST_F(Zone, AnOccupiedZoneSpawnsAFreshBatchEveryMinute) {
  Load();
  AreaControl* z = zone();
  // Set on the template before anything is spawned, so the copies carry it. With the scene's 30 s
  // the counts below would fall between batches.
  Get<DestroyAIChar>("/Gang")->LocalTimer = 1000;  // they live through the test
  z->OnTriggerEnter(Touch("OnFootPlayer", "TPSPerson"));
  Run(59.9);
  EXPECT_EQ(CountRoots("Gang"), 3);
  // Any value other than 60 would do; it shows that the next batch sets the timer again.
  DestroyAIChar::Timer = 5;
  Run(0.2);
  EXPECT_EQ(CountRoots("Gang"), 6);
  EXPECT_EQ(DestroyAIChar::Timer, 60);
  EXPECT_FALSE(z->SpawnerCalled) << "only an arrival marks a batch as pending";
  // 120.1 s have now passed since the arrival, just past the second repeat, which makes three
  // batches of three.
  Run(60);
  EXPECT_EQ(CountRoots("Gang"), 9);
  z->OnTriggerLeave(Touch("OnFootPlayer", "TPSPerson"));
  // Two more minutes would have brought two more batches had the repeat gone on.
  Run(120);
  EXPECT_FALSE(z->SpawnerCalled);
  EXPECT_EQ(CountRoots("Gang"), 9) << "no batch after the departure";
}

TEST_F(Zone, ShortSpawnListsSpawnWhatTheyCanAndSaySo) {
  Load();
  AreaControl* z = zone();
  struct Case {
    size_t templates, positions, rotations;
    int members, errors;
  };
  // All templates but the last are wanted, and a member needs both a position and a rotation. Four
  // templates with one position want 3 and get 1. The errors count the members left out, not the
  // short lists: three templates with both lists empty want 2, get 0 and log 2 errors. With one
  // template or none nothing is wanted, so nothing is logged.
  for (const Case& c : {Case{1, 3, 3, 0, 0}, Case{0, 3, 3, 0, 0}, Case{4, 1, 3, 1, 2},
                        Case{4, 3, 2, 2, 1}, Case{3, 0, 0, 0, 2}}) {
    for (cd::GameObject* r : engine.Roots())
      if (r->name == "Gang") engine.Destroy(r);
    engine.Frame(kStep);
    cd::Log::Clear();
    cd::GameState::ResetAll();
    // These two belong to the zone object, which is kept between cases. Left set, they would make
    // the next contact look like a return within the minute, and no batch would come.
    z->PlayerEnter = false;
    z->SpawnerCalled = false;
    z->AIPrefab.assign(c.templates, cd::Ref<cd::GameObject>(At("/Gang")));
    z->Position.assign(c.positions, cd::Ref<cd::GameObject>(At("/Zone/P0")));
    z->Rotation.assign(c.rotations, 0);
    z->OnTriggerEnter(Touch("OnFootPlayer", "TPSPerson"));
    EXPECT_EQ(Lines("Person Spawn"), 1);
    EXPECT_EQ(CountRoots("Gang"), c.members) << c.templates << " templates";
    EXPECT_EQ(cd::Log::Count(cd::LogLevel::Error, "AreaControl on /Zone"), c.errors);
    EXPECT_EQ(DestroyAIChar::Timer, 60) << "the timers run all the same";
  }
}

TEST_F(Zone, GangMembersOutliveThePlayersDepartureByTheirOwnTime) {
  Load();
  AreaControl* z = zone();
  z->OnTriggerEnter(Touch("OnFootPlayer", "TPSPerson"));
  engine.Frame(kStep);  // their first frame tick: the 30 s begin
  // Together with the 5 s and 22.9 s below this makes 29.9 s after the members' first tick; the
  // last 0.2 s carries them past 30.
  Run(2);
  z->OnTriggerLeave(Touch("OnFootPlayer", "TPSPerson"));
  EXPECT_EQ(DestroyAIChar::Timer, 1);
  Run(5);
  EXPECT_EQ(CountRoots("Gang"), 3) << "still there well after the shared delay of 1 s";
  for (cd::GameObject* r : engine.Roots())
    if (r->name == "Gang") {
      EXPECT_TRUE(r->GetComponent<DestroyAIChar>()->UseLocalTimer);
    }
  Run(22.9);
  EXPECT_EQ(CountRoots("Gang"), 3);
  Run(0.2);
  EXPECT_EQ(CountRoots("Gang"), 0) << "removed 30 s after their first frame tick";
}

TEST_F(Zone, ADriverArrivingAndLeavingByCar) {
  Load();
  At("/OnFootPlayer")->SetActive(false);
  cd::GameObject* car = At("/PlayerCar");
  // The car's box is 4 m long, so its front is at z = 12 and its rear at z = 8. At 10 m/s the
  // front reaches 17 after 0.5 s and the rear clears 23 after 1.5 s.
  car->SetPosition({0, 0, 10});
  engine.Frame(kStep);
  Drive(10);
  Run(2);  // through the zone: in at about 0.5 s, out at about 1.5 s
  EXPECT_EQ(Lines("Car Spawn"), 1);
  EXPECT_EQ(Lines("Car Left"), 1);
  EXPECT_FALSE(zone()->PlayerEnter);
  EXPECT_EQ(CountRoots("Gang"), 3);
}

// Pick-ups -----------------------------------------------------------------------------------

TEST_F(Zone, TheWalkerCollectsACoinThatPaysAndSavesTheWallet) {
  store->SetInt("coins", 1200);
  Load();
  Walk(1);  // the coin lies 6 m ahead
  // The coin switches itself off when taken, which ends the loop. At walking speed that takes
  // about 1 s, and the limit is 3 s.
  for (int i = 0; i < 150 && Active("/Coin"); ++i) engine.Frame(kStep);
  Walk(0);
  EXPECT_FALSE(Active("/Coin"));
  EXPECT_EQ(TPScontrol::Coins, 1250);
  // A coin writes the wallet to the store at once, unlike a death, which leaves the stored value
  // alone.
  EXPECT_EQ(store->GetInt("coins"), 1250);
  EXPECT_TRUE(Get<cd::AudioSource>("/OnFootPlayer/CoinSound")->IsPlaying());
  engine.Frame(kStep);
  EXPECT_EQ(Get<cd::Label>("/Hud/Coins")->text, "1250");
}

TEST_F(Zone, TheCarAndOtherBodiesCollectNothing) {
  store->SetInt("coins", 1200);
  Load();
  cd::GameObject* car = At("/PlayerCar");
  // The front starts at z = 4 and the coin's box at 5.5. After 1.5 s at 5 m/s the car's centre is
  // near 9.5 and its rear near 7.5, clear of the coin.
  car->SetPosition({0, 0, 2});
  At("/OnFootPlayer")->SetPosition({-5, 0, 0});  // out of the car's way
  engine.Frame(kStep);
  Drive(5);
  Run(1.5);
  EXPECT_GT(car->Position().z, 8) << "the car went through the coin";
  EXPECT_TRUE(Active("/Coin"));
  EXPECT_EQ(TPScontrol::Coins, 1200);
  EXPECT_EQ(store->GetInt("coins"), 1200);
  CoinCollect* coin = Get<CoinCollect>("/Coin");
  // All of these carry the walker's tag, so the name must be what turns them away: wrong case, a
  // trailing space, another body, no name.
  for (const char* name : {"onfootplayer", "OnFootPlayer ", "Collider", ""})
    coin->OnTriggerEnter(Touch(name, "TPSPerson"));
  EXPECT_EQ(TPScontrol::Coins, 1200) << "the whole name, case-sensitive";
}

TEST_F(Zone, ACoinPickUpSavesEveryChangeOfTheLevelAndStopsAtTheLargestWallet) {
  store->SetInt("coins", 3500);
  Load();
  CoinCollect* coin = Get<CoinCollect>("/Coin");
  coin->ObjectToSetInactive = At("/Hud/Bar0");  // not the pick-up: it pays on every entry
  TPScontrol::Coins -= 2000;                    // a death earlier in the level
  coin->OnTriggerEnter(Touch("OnFootPlayer", "TPSPerson"));
  // The whole working balance is saved, 3500 - 2000 + 50 = 1550. Adding 50 to the stored 3500
  // would have undone the loss.
  EXPECT_EQ(store->GetInt("coins"), 1550);
  coin->MoneyEarned = std::numeric_limits<int32_t>::max();
  coin->OnTriggerEnter(Touch("OnFootPlayer", "TPSPerson"));
  // The first of these two entries already reaches the limit; the second must stay there and not
  // wrap below zero.
  coin->OnTriggerEnter(Touch("OnFootPlayer", "TPSPerson"));
  EXPECT_EQ(TPScontrol::Coins, std::numeric_limits<int32_t>::max());
  EXPECT_EQ(store->GetInt("coins"), std::numeric_limits<int32_t>::max());
  EXPECT_TRUE(Active("/Coin"));
}

TEST_F(Zone, AGunPickUpSoundsOnEveryEntryOfTheWalkerOnly) {
  Load();
  cd::AudioSource* sound = Get<cd::AudioSource>("/GunPickup");
  GunSelect* pickup = Get<GunSelect>("/GunPickup");
  pickup->OnTriggerEnter(Touch("PlayerCar", "Car"));
  EXPECT_FALSE(sound->IsPlaying());
  for (int i = 0; i < 2; ++i) {
    // Stopped before each entry, so that a sound left over from the last one cannot pass for a new
    // start.
    sound->Stop();
    pickup->OnTriggerEnter(Touch("OnFootPlayer", "TPSPerson"));
    EXPECT_TRUE(sound->IsPlaying());
  }
  // The pick-up pays nothing and stays in place, unlike the coin.
  EXPECT_EQ(TPScontrol::Coins, 0);
  EXPECT_TRUE(Active("/GunPickup"));
}
