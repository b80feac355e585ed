// The open city as a player plays it: seated in the chosen car at the start, the leave-the-car
// button that waits for 20 km/h, walking into a gang zone, killing a gang member, being shot
// down, a coin saved across a restart of the app, and the car that collects nothing but sets off
// the gang.
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>

#include "tests/common/Runner.h"
#include "platform/audio/AudioSource.h"
#include "platform/nav/Navigation.h"
#include "tests/e2e_city/CityGame.h"

namespace city {
namespace {

// Runs the citydrive binary to its end; the exit code, with its output in `out`.
int Citydrive(const std::string& args, std::string& out) {
  const cd::test::RunnerOutcome r = cd::test::RunRunner(args);
  out += r.out;
  return r.exitCode;
}

TEST_F(CityGame, StartsSeatedInTheChosenCar) {
  for (int chosen : {0, 2}) {
    SCOPED_TRACE("car " + std::to_string(chosen));
    StartApp();
    OpenCity(chosen, 0.5);
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(Shown("/Car" + std::to_string(i)), i == chosen) << "only the chosen car is out";
    EXPECT_FALSE(Walking()) << "the walker sits in the car";
    auto* seats = engine().FindComponent<cd::EnterExitSystem>();
    ASSERT_NE(seats, nullptr);
    ASSERT_NE(seats->CurrentVehicle(), nullptr);
    EXPECT_EQ(&seats->CurrentVehicle()->gameObject(), Car());
    EXPECT_TRUE(Car()->GetComponent<cd::VehicleController>()->playerControl);
    EXPECT_TRUE(Shown("/CarCamera"));
    EXPECT_TRUE(Shown("/Canvas/CarHUD"));
    EXPECT_TRUE(Shown("/Canvas/Controls"));
    EXPECT_FALSE(Shown(kFootHud));
    EXPECT_EQ(cd::Log::Count(cd::LogLevel::Error, ""), 0) << "a clean start";
  }
  // The pavements and crossings make the walkable mesh, built with the level; the blocks are not.
  cd::Navigation* nav = engine().Get<cd::Navigation>();
  ASSERT_NE(nav, nullptr);
  EXPECT_TRUE(nav->CurrentMesh().IsReady()) << "built at load, before anyone asks";
  cd::Vec3 on;
  EXPECT_TRUE(nav->SamplePosition({-5.25f, 0.2f, -100}, 0.5f, on)) << "a pavement";
  EXPECT_TRUE(nav->SamplePosition({70, 0.2f, 70}, 0.5f, on)) << "a crossing";
  EXPECT_FALSE(nav->SamplePosition({-35, 0.2f, -105}, 0.5f, on)) << "inside a block";
}

TEST_F(CityGame, LeaveButtonWaitsForTwentyAndGettingOutAndInAgain) {
  OpenCity();
  bool sawFast = false;
  each = [&] {
    if (!Shown("/Canvas/CarHUD")) return;
    // Each frame the button shows what the speed of that frame allows.
    EXPECT_EQ(Shown(kExitButton), Speed() <= 20.0f) << Speed() << " km/h";
    sawFast = sawFast || Speed() > 20;
  };
  input().SetAxis("Throttle", 1);
  ASSERT_TRUE(PlayUntil([&] { return Speed() > 35; }, 10)) << "the car does not get going";
  input().SetAxis("Throttle", 0.3f);
  PressKey("ExitCar");
  EXPECT_FALSE(Walking()) << "no getting out at speed";
  StopAndGetOut();
  each = nullptr;
  EXPECT_TRUE(sawFast);
  EXPECT_TRUE(Shown(kFootHud));
  EXPECT_FALSE(Shown("/Canvas/CarHUD"));
  EXPECT_FALSE(Shown("/CarCamera"));
  EXPECT_TRUE(Shown(std::string(kPlayer) + "/TPSCamera"));
  EXPECT_TRUE(At("/Level/DoorOut")->GetComponent<cd::AudioSource>()->IsPlaying()) << "door sound";
  EXPECT_LT(glm::length(Player()->Position() - Car()->Position()), 3.0f) << "beside the car";
  EXPECT_FALSE(Car()->GetComponent<cd::VehicleController>()->playerControl);

  Play(0.5);
  EXPECT_TRUE(Shown("/Canvas/OnFootHUD/GetIn")) << "offered beside the car";
  TurnTo(Player()->Position() + cd::Vec3(-10, 0, 0));
  WalkUntil([&] { return glm::length(Player()->Position() - Car()->Position()) > 5; }, 3);
  EXPECT_FALSE(Shown("/Canvas/OnFootHUD/GetIn")) << "not offered away from the car";
  PressKey("ExitCar");
  EXPECT_TRUE(Walking()) << "the key does nothing away from the car";
  TurnTo(Car()->Position());
  WalkUntil([&] { return Shown("/Canvas/OnFootHUD/GetIn"); }, 4);
  Tap("/Canvas/OnFootHUD/GetIn");
  EXPECT_FALSE(Walking()) << "walked up to the car and got in";
  EXPECT_TRUE(At("/Level/DoorIn")->GetComponent<cd::AudioSource>()->IsPlaying());
  EXPECT_TRUE(Car()->GetComponent<cd::VehicleController>()->playerControl);
}

TEST_F(CityGame, WalkerSetsOffTheGangAndFiveHitsKillOne) {
  OpenCity();
  StopAndGetOut();
  ASSERT_TRUE(WalkUntil([&] { return LogLines("Person Spawn") > 0; }, 12))
      << "the walk up the street never reached the gang zone";
  EXPECT_EQ(LogLines("Person Spawn"), 1);
  Frame();
  std::vector<AICharacter*> gang = Gang();
  ASSERT_EQ(gang.size(), 3u) << "four templates, three gang members";
  for (AICharacter* g : gang)
    EXPECT_EQ(g->gameObject().GetComponent<cd::Rigidbody>()->mass, 250.0f) << "heavy on foot";

  // The nearest one, shot at with the on-screen button until it falls.
  AICharacter* target = *std::min_element(gang.begin(), gang.end(), [&](auto* a, auto* b) {
    return glm::length(a->gameObject().Position() - Player()->Position()) <
           glm::length(b->gameObject().Position() - Player()->Position());
  });
  cd::Ref<AICharacter> ref(target);
  std::vector<int> seen{target->health};
  each = [&] {
    if (ref && ref->health != seen.back()) seen.push_back(ref->health);
  };
  bool red = false;
  for (int shot = 0; shot < 20 && ref && ref->health > 0 && !HasFatalFailure(); ++shot) {
    ASSERT_TRUE(TurnTo(ref->gameObject().Position()));
    red = red ||
          engine().FindPath("/Canvas/OnFootHUD/Crosshair")->GetComponent<cd::Image>()->colour ==
              cd::Color(1, 0, 0, 1);
    if (ref->health == 10) TPSHurt::health = 60;  // hurt by then, to see the kill heal
    Tap("/Canvas/OnFootHUD/Shoot");
    Play(0.4);
  }
  each = nullptr;
  ASSERT_TRUE(ref) << "the gang member left before the fight was over";
  EXPECT_EQ(seen, (std::vector<int>{50, 40, 30, 20, 10, 0})) << "ten per hit, the fifth kills";
  EXPECT_TRUE(red) << "the crosshair turned red on the gang member";
  EXPECT_TRUE(ref->MoneyDropped && ref->MoneyDropped->ActiveInScene()) << "its money shows";
  EXPECT_EQ(TPSHurt::health, 90) << "a kill heals a player at 60 to 90";
}

TEST_F(CityGame, TenGangBulletsKillThePlayerAndCostTwoThousandCoins) {
  seed = 3;  // a street where all three gang members shoot back
  StartApp();
  game->store().SetInt("coins", 2100);
  OpenCity();
  StopAndGetOut();
  ASSERT_TRUE(WalkUntil([&] { return LogLines("Person Spawn") > 0; }, 12));
  Frame();
  const int wallet = game->store().GetInt("coins");  // with the coin on the way
  EXPECT_EQ(wallet, 2200);
  // One shot at each of them: hurt, each decides to shoot back or to run.
  for (AICharacter* g : Gang()) {
    cd::Ref<AICharacter> ref(g);
    for (int shot = 0; shot < 6 && ref && ref->health == 50 && !HasFatalFailure(); ++shot) {
      ASSERT_TRUE(TurnTo(ref->gameObject().Position()));
      Tap("/Canvas/OnFootHUD/Shoot");
      Play(0.4);
    }
  }
  // Then the player stands and takes it. Each hit writes the health it leaves to the log, and
  // each one on the fallen player a 0 again (two bullets can land in one frame).
  auto healthLines = [] {
    std::vector<int> out;
    for (const cd::LogLine& l : cd::Log::Lines())
      for (int h = 0; h <= 90; h += 10)
        if (l.text == std::to_string(h)) out.push_back(h);
    return out;
  };
  const int before = TPScontrol::Coins;
  ASSERT_TRUE(PlayUntil([&] { return TPSHurt::health == 0; }, 60)) << "nobody shot back";
  Frame();
  std::vector<int> hits = healthLines();
  ASSERT_GE(hits.size(), 11u);
  EXPECT_EQ(std::vector<int>(hits.begin(), hits.begin() + 11),
            (std::vector<int>{90, 80, 70, 60, 50, 40, 30, 20, 10, 0, 0}))
      << "ten bullets, ten each";
  EXPECT_TRUE(Shown("/Canvas/DeathScreen"));
  EXPECT_TRUE(Shown(std::string(kPlayer) + "/DeathMode"));
  auto onTheFallen = [&] { return int(healthLines().size()) - 10; };
  EXPECT_EQ(TPScontrol::Coins, std::max(0, before - 2000 * onTheFallen()));
  // Every further bullet on the fallen player costs again, but never below 0.
  EXPECT_TRUE(PlayUntil([&] { return onTheFallen() >= 2; }, 8)) << "the gang stopped shooting";
  EXPECT_EQ(TPScontrol::Coins, 0);
  EXPECT_EQ(game->store().GetInt("coins"), wallet) << "a death alone does not touch the wallet";

  Tap("/Canvas/DeathScreen/Box/Restart");
  Play(0.5);
  EXPECT_EQ(engine().SceneIndex(), kCity);
  EXPECT_EQ(TPSHurt::health, 100);
  EXPECT_FALSE(Shown("/Canvas/DeathScreen"));
  EXPECT_EQ(TPScontrol::Coins, wallet) << "the level starts again from the wallet";
}

TEST_F(CityGame, EverythingAFightSpawnsLeavesAgain) {
  seed = 3;  // they shoot back: bullets, smoke and blood on both sides
  StartApp();
  OpenCity();
  StopAndGetOut();
  const size_t calm = engine().ObjectCount();
  ASSERT_TRUE(WalkUntil([&] { return LogLines("Person Spawn") > 0; }, 12));
  Frame();
  for (AICharacter* g : Gang()) {
    cd::Ref<AICharacter> ref(g);
    for (int shot = 0; shot < 6 && ref && ref->health == 50 && !HasFatalFailure(); ++shot) {
      ASSERT_TRUE(TurnTo(ref->gameObject().Position()));
      Tap("/Canvas/OnFootHUD/Shoot");
      Play(0.4);
    }
  }
  EXPECT_GT(engine().ObjectCount(), calm);
  EXPECT_NE(engine().Find("PlayerBullet"), nullptr) << "a bullet in flight, found by its name";
  // Back down the street and out of the zone; then wait out the gang's life time.
  ASSERT_TRUE(TurnTo(Player()->Position() + cd::Vec3(0, 0, -50)));
  ASSERT_TRUE(WalkUntil([&] { return LogLines("Player Left") > 0; }, 10));
  WalkUntil([] { return false; }, 2);
  Play(92);
  EXPECT_TRUE(Gang().empty()) << "every gang member left after its life time";
  for (const char* spawned : {"PlayerBullet", "GangBullet", "MuzzleSmoke", "Blood"})
    EXPECT_EQ(engine().Find(spawned), nullptr) << spawned << " is still there";
  EXPECT_EQ(engine().ObjectCount(), calm) << "nothing of the fight is left over";
  EXPECT_EQ(LogLines("Person Spawn"), 1) << "no new batch after the player left";
}

TEST_F(CityGame, ACoinPaysAndIsKeptAcrossARestartOfTheApp) {
  game->store().SetInt("coins", 1200);
  OpenCity();
  StopAndGetOut();
  EXPECT_EQ(Text("/Canvas/OnFootHUD/CoinBox/Coins"), "1200");
  ASSERT_TRUE(WalkUntil([&] { return !Shown("/Pickups/Coin0"); }, 6)) << "never reached the coin";
  Frame();
  EXPECT_EQ(Text("/Canvas/OnFootHUD/CoinBox/Coins"), "1300");
  EXPECT_EQ(game->store().GetInt("coins"), 1300) << "saved at once";

  game.reset();  // the app closes and writes its settings

  // A new process of the game on the same data folder: out of the car, the counter shows it.
  const fs::path events = dataDir / "events.json", dump = dataDir / "dump.json";
  std::ofstream(events) << R"([{"frame": 60, "axis": "ExitCar", "value": 1},
                               {"frame": 62, "axis": "ExitCar", "value": 0}])";
  std::string out;
  ASSERT_EQ(
      Citydrive("--headless --scene 4 --frames 90 --dt 0.0166667 --data-dir " + dataDir.string() +
                    " --events " + events.string() + " --dump " + dump.string(),
                out),
      0)
      << out;
  const nlohmann::json state = nlohmann::json::parse(std::ifstream(dump));
  EXPECT_EQ(state["settings"]["coins"], 1300);
  bool shown = false;
  for (const auto& o : state["objects"])
    if (o["path"] == "/Canvas/OnFootHUD/CoinBox/Coins") {
      EXPECT_EQ(o["text"], "1300");
      shown = o["active"] == true;
    }
  EXPECT_TRUE(shown) << "the coin counter is on screen after getting out";
  EXPECT_EQ(out.find("error"), std::string::npos) << out;
}

TEST_F(CityGame, TheCarCollectsNothingSetsOffTheGangAndMakesItLight) {
  OpenCity();
  const cd::Vec3 start = Car()->Position();
  input().SetAxis("Throttle", 0.5f);
  ASSERT_TRUE(PlayUntil([&] { return LogLines("Car Spawn") > 0; }, 10))
      << "drove " << glm::length(Car()->Position() - start) << " m without reaching the zone";
  input().SetAxis("Throttle", 0);
  EXPECT_GT(Car()->Position().z, At("/Pickups/Coin0")->Position().z) << "drove past the coin";
  EXPECT_TRUE(Shown("/Pickups/Coin0")) << "the car does not collect";
  EXPECT_EQ(game->store().GetInt("coins"), 0);
  EXPECT_EQ(TPScontrol::Coins, 0);
  Frame();
  std::vector<AICharacter*> gang = Gang();
  EXPECT_EQ(gang.size(), 3u);
  for (AICharacter* g : gang)
    EXPECT_EQ(g->gameObject().GetComponent<cd::Rigidbody>()->mass, 25.0f) << "light while driving";

  StopAndGetOut();
  Frame();
  for (AICharacter* g : Gang())
    EXPECT_EQ(g->gameObject().GetComponent<cd::Rigidbody>()->mass, 250.0f) << "heavy on foot";
}

}  // namespace
}  // namespace city
