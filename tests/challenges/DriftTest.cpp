// Drift scoring: drift points that grow with every frame of a drift, and drift coins paid at the
// end of a drift. The car is left out: the tests set what the vehicle controller publishes.
#include <climits>

#include "RaceFixture.h"
#include "Scripts/Drift/DriftControl.h"
#include "Scripts/Drift/DriftPointScriptNormal.h"
#include "Scripts/OnFoot/TPScontrol.h"
#include "platform/ui/Text3D.h"
#include "platform/vehicle/VehicleController.h"

namespace {

using cd::VehicleController;

struct DriftPoints : RaceFixture {
  void Build() {
    drift = engine.CreateObject("Drift")->AddComponent<DriftControl>();
    drift->DriftPoints = score = NewLabel("Score", "x0");
    drift->TotalPointsText = total = NewLabel("Total");
    drift->DriftText = driftText = NewObject("DriftText", false);
    drift->DriftPointSound = sound = NewObject("DriftSound", true);
    drift->SpeedTrigger = speedBox = NewObject("SpeedBox", false);
    drift->SpeedDisplay = speed = NewLabel("Speed", "0 KM/H");
    drift->HighestSpeedText = best = NewLabel("Best", "0 KM/H");
    drift->SpeedTrackerOn = 60;
  }
  /// Frames with the car drifting (or not) at `kmh`.
  void Drive(int frames, bool drifting, float kmh = 0) {
    VehicleController::IsDriftNow = drifting;
    VehicleController::StaticSpeed = kmh;
    Run(frames);
  }
  DriftControl* drift = nullptr;
  cd::Label *score = nullptr, *total = nullptr, *speed = nullptr, *best = nullptr;
  cd::GameObject *driftText = nullptr, *sound = nullptr, *speedBox = nullptr;
};

// Each frame of a drift adds a tenth of the running score, which grows by 25 a frame: the first
// four frames earn 2, 5, 7 and 10.
TEST_F(DriftPoints, FramesOfDriftingEarnTheSumOfTenthsOfTheRunningScore) {
  struct Case {
    int frames;
    int32_t earned;
  };
  for (const Case c : {Case{1, 2}, Case{2, 7}, Case{4, 24}, Case{10, 135}, Case{60, 4560}}) {
    SCOPED_TRACE(c.frames);
    cd::GameState::ResetAll();
    store = cd::StoredSettings::InMemory();
    engine.Provide(store.get());
    store->SetInt("DriftPoints", 1000);
    engine.DestroyAll();
    Build();
    Drive(c.frames, true);
    EXPECT_EQ(Stored("DriftPoints"), 1000 + c.earned);
    EXPECT_EQ(drift->DriftScore, 25 * c.frames);
    EXPECT_EQ(score->text, "x" + std::to_string(25 * c.frames));
    EXPECT_TRUE(driftText->ActiveSelf());
    EXPECT_TRUE(sound->ActiveSelf());
  }
}

TEST_F(DriftPoints, ALevelWithoutDriftingStoresNothingAndTheNextDriftGoesOnFromTheScore) {
  Build();
  Drive(5, false);
  EXPECT_FALSE(store->HasKey("DriftPoints"));
  EXPECT_FALSE(sound->ActiveSelf()) << "the drift sound is off from the start";
  EXPECT_EQ(total->text, "0");

  Drive(2, true);  // 2 + 5
  Drive(3, false);
  EXPECT_FALSE(driftText->ActiveSelf());
  EXPECT_FALSE(sound->ActiveSelf());
  EXPECT_EQ(score->text, "x50") << "the running score stays on screen after the drift";
  Drive(1, true);  // the score goes on to 75: 7 more
  EXPECT_EQ(score->text, "x75");
  EXPECT_EQ(Stored("DriftPoints"), 14);
  Drive(1, false);
  EXPECT_EQ(total->text, "14") << "the total label shows the total as the frame began";
}

TEST_F(DriftPoints, NothingIsEarnedOrShownWhilePausedOrSlowed) {
  store->SetInt("DriftPoints", 500);
  Build();
  Run(1);
  for (double scale : {0.0, 0.3, 0.999}) {
    SCOPED_TRACE(scale);
    engine.time.timeScale = scale;
    Drive(10, true, 120);
    EXPECT_EQ(Stored("DriftPoints"), 500);
    EXPECT_EQ(total->text, "500") << "the total stays on screen";
    EXPECT_EQ(score->text, "x0");
    EXPECT_FALSE(speedBox->ActiveSelf());
    EXPECT_EQ(speed->text, "0 KM/H");
  }
}

TEST_F(DriftPoints, TheSpeedShowsFromExactlyTheThresholdAndKeepsItsLastTextBelowIt) {
  Build();
  Drive(1, false, 60.0f);
  EXPECT_TRUE(speedBox->ActiveSelf());
  EXPECT_EQ(speed->text, "60 KM/H");
  EXPECT_EQ(best->text, "60 KM/H");
  Drive(1, false, 112.4f);
  EXPECT_EQ(best->text, "112 KM/H");
  Drive(1, false, 80.6f);
  EXPECT_EQ(speed->text, "81 KM/H");
  EXPECT_EQ(best->text, "112 KM/H") << "the highest speed only rises";
  Drive(1, false, 59.99f);
  EXPECT_FALSE(speedBox->ActiveSelf());
  EXPECT_EQ(speed->text, "81 KM/H");
  EXPECT_EQ(drift->HighestSpeed, 112.4f);
}

// A drift long enough would wrap a 32-bit score round to a negative total; both stop at the top.
TEST_F(DriftPoints, ScoreAndTotalStopAtTheLargestStoredValue) {
  store->SetInt("DriftPoints", INT32_MAX - 5);
  Build();
  Run(1);
  drift->DriftScore = INT32_MAX - 10;
  Drive(2, true);
  EXPECT_EQ(drift->DriftScore, INT32_MAX);
  EXPECT_EQ(Stored("DriftPoints"), INT32_MAX);
  EXPECT_EQ(total->text, std::to_string(INT32_MAX));
}

struct DriftCoins : RaceFixture {
  void Build(int32_t perFrame = 1, bool use3D = false) {
    drift = engine.CreateObject("Drift")->AddComponent<DriftPointScriptNormal>();
    drift->DriftScoreMultiplier = perFrame;
    drift->Use3DText = use3D;
    drift->DriftPoints = score = NewLabel("Score", "x0");
    drift->DriftPoints3D = score3D = engine.CreateObject("Score3D")->AddComponent<cd::Text3D>();
    drift->TotalPointsText = total = NewLabel("Total");
    drift->DriftText = driftText = NewObject("DriftText", false);
    drift->DriftPointSound = sound = NewObject("DriftSound", true);
  }
  void Drift(int frames) {
    VehicleController::IsDriftNow = true;
    Run(frames);
    VehicleController::IsDriftNow = false;
  }
  DriftPointScriptNormal* drift = nullptr;
  cd::Label *score = nullptr, *total = nullptr;
  cd::Text3D* score3D = nullptr;
  cd::GameObject *driftText = nullptr, *sound = nullptr;
};

// A drift pays its score on the first frame after it ends, if it scored more than 10.
TEST_F(DriftCoins, ADriftPaysItsScoreOnlyAboveTen) {
  struct Case {
    int32_t perFrame;
    int frames;
    int32_t paid;
  };
  for (const Case c : {Case{1, 10, 0}, Case{1, 11, 11}, Case{5, 2, 0}, Case{5, 3, 15}}) {
    SCOPED_TRACE(testing::Message() << c.perFrame << " x " << c.frames);
    cd::GameState::ResetAll();
    store = cd::StoredSettings::InMemory();
    engine.Provide(store.get());
    engine.DestroyAll();
    store->SetInt("coins", 100);
    TPScontrol::Coins = 40;
    Build(c.perFrame);
    Drift(c.frames);
    EXPECT_EQ(drift->DriftScore, c.perFrame * c.frames) << "nothing is paid while drifting";
    EXPECT_EQ(Stored("coins"), 100);
    Run(1);
    EXPECT_EQ(Stored("coins"), 100 + c.paid);
    EXPECT_EQ(TPScontrol::Coins, 40 + c.paid);
    EXPECT_EQ(DriftPointScriptNormal::TotalPoints, 100 + c.paid);
    EXPECT_EQ(drift->DriftScore, 0);
    EXPECT_FALSE(driftText->ActiveSelf());
    EXPECT_FALSE(sound->ActiveSelf());
    Run(1);
    EXPECT_EQ(total->text, std::to_string(100 + c.paid));
    EXPECT_EQ(Stored("coins"), 100 + c.paid) << "paid once";
  }
}

// Coins earned elsewhere in the level since the script started are kept: the payment goes onto
// the wallet as it is stored when the drift ends.
TEST_F(DriftCoins, APaymentGoesOntoTheWalletAsStoredNow) {
  store->SetInt("coins", 100);
  Build(4);
  Run(1);
  store->SetInt("coins", 350);  // a pick-up, a race prize
  Drift(5);
  Run(1);
  EXPECT_EQ(Stored("coins"), 370);
  EXPECT_EQ(DriftPointScriptNormal::TotalPoints, 370);
}

TEST_F(DriftCoins, TheWorldTextShowsTheBareScoreAndPausingScoresNothing) {
  Build(25, /*use3D=*/true);
  Drift(2);
  EXPECT_EQ(score3D->text, "50");
  EXPECT_EQ(score->text, "x0") << "the label is left alone";
  engine.time.timeScale = 0;
  Drift(3);
  EXPECT_EQ(drift->DriftScore, 50);
  Run(2);
  EXPECT_EQ(Stored("coins"), 0) << "a paused drift does not end or pay";
  engine.time.timeScale = 1;
  Run(1);
  EXPECT_EQ(Stored("coins"), 50);
}

TEST_F(DriftCoins, TheWalletStopsAtTheLargestStoredValue) {
  store->SetInt("coins", INT32_MAX - 3);
  TPScontrol::Coins = INT32_MAX - 3;
  Build(20);
  Drift(1);
  Run(1);
  EXPECT_EQ(Stored("coins"), INT32_MAX);
  EXPECT_EQ(TPScontrol::Coins, INT32_MAX);
}

}  // namespace
