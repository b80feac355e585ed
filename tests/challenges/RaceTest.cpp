// The races: the opponent race's start sequence and finish, and the race against the clock with
// its timer, its prize and its race keys.
#include <climits>

#include "RaceFixture.h"
#include "Scripts/Challenges/RaceControl.h"
#include "Scripts/Challenges/RaceManager.h"
#include "Scripts/PlayerTime.h"
#include "platform/vehicle/OpponentDriver.h"
#include "platform/vehicle/VehicleController.h"

namespace {

constexpr int kRaceScene = 7;

struct OpponentRace : RaceFixture {
  // The race as the level data lays it out, loaded as scene `kRaceScene` so that the finish
  // knows which level it completes.
  void Build() {
    engine.SetSceneBuilder([this](cd::Engine& e, int) {
      e.CreateObject("Clock")->AddComponent<PlayerTime>();
      cd::GameObject* rival = e.CreateObject("Opponent");
      opponent = rival->AddComponent<cd::VehicleController>();
      driver = rival->AddComponent<cd::OpponentDriver>();
      driver->allowToDrive = false;
      race = e.CreateObject("Finish")->AddComponent<RaceManager>();
      race->CloseTime = 3;
      race->AIcar = opponent;
      race->FinishObj = &race->gameObject();
      race->RaceWin = win = NewObject("RaceWin", false);
      race->RaceLost = lost = NewObject("RaceLost", false);
      race->RaceWINtimer = winTime = NewLabel("WinTime");
      race->RaceLOSEtimer = lostTime = NewLabel("LostTime");
      race->ControlPanel = cover = NewObject("ControlPanel", true);
      race->CountDownOBJ = countdownObj = NewObject("CountDownOBJ", true);
      race->CountDown = countdown = NewLabel("CountDown");
      race->NormalTimer = clock = NewObject("NormalTimer", false);
      return true;
    });
    ASSERT_TRUE(engine.LoadSceneNow(kRaceScene));
  }
  RaceManager* race = nullptr;
  cd::VehicleController* opponent = nullptr;
  cd::OpponentDriver* driver = nullptr;
  cd::GameObject *win = nullptr, *lost = nullptr, *cover = nullptr, *countdownObj = nullptr,
                 *clock = nullptr;
  cd::Label *winTime = nullptr, *lostTime = nullptr, *countdown = nullptr;
};

TEST(RaceStart, TheLabelCountsOneTwoThreeThenGoAndStartsOverEveryMinute) {
  struct Case {
    double seconds;
    const char* text;
  };
  for (const Case c : {Case{0, "1"}, Case{0.49, "1"}, Case{0.5, "2"}, Case{1.49, "2"},
                       Case{1.5, "3"}, Case{2.49, "3"}, Case{2.5, "Go!"}, Case{40, "Go!"},
                       Case{59, "0"}, Case{60, "1"}, Case{62.6, "Go!"}})
    EXPECT_EQ(RaceManager::CountDownText(c.seconds), c.text) << c.seconds << " s";
}

// Frames of 1/16 s keep the level time exact, so the release is seen at exactly CloseTime.
TEST_F(OpponentRace, TheOpponentIsHeldThroughTheStartAndReleasedAtCloseTime) {
  Build();
  const double step = 1.0 / 16;
  engine.Frame(step);  // the level's first frame: a level time of 0
  EXPECT_EQ(countdown->text, "1");
  struct Expect {
    int frames;  // to run, from the last row
    const char* label;
    bool released;
  };
  for (const Expect e :
       {Expect{8, "2", false}, Expect{16, "3", false}, Expect{15, "3", false},
        Expect{1, "Go!", false}, Expect{7, "Go!", false}, Expect{1, "Go!", true}}) {
    Run(e.frames, step);
    SCOPED_TRACE(engine.time.levelTime);
    EXPECT_EQ(countdown->text, e.label);
    EXPECT_EQ(driver->allowToDrive, e.released);
    EXPECT_EQ(cover->ActiveSelf(), !e.released);
    EXPECT_EQ(countdownObj->ActiveSelf(), !e.released);
    EXPECT_EQ(clock->ActiveSelf(), e.released);
  }
}

TEST_F(OpponentRace, TheOpponentFirstAtTheFinishShowsTheLostPanelWithTheClocksText) {
  Build();
  Run(250);  // a little over four seconds
  ASSERT_FALSE(PlayerTime::FinalRaceTime.empty());
  race->OnTriggerEnter(Touch("Opponent"));
  EXPECT_TRUE(lost->ActiveSelf());
  EXPECT_FALSE(win->ActiveSelf());
  EXPECT_EQ(lostTime->text, "Time: 00:04");
  EXPECT_EQ(lostTime->text, PlayerTime::FinalRaceTime);
  EXPECT_FALSE(race->gameObject().ActiveSelf()) << "the finish closes behind the first arrival";
  EXPECT_FALSE(store->HasKey("RaceComplete"));
}

// Winning level k stores k + 1, unless a later level has already been completed.
TEST_F(OpponentRace, TheWinCompletesTheLevelWithoutLoweringTheProgress) {
  struct Case {
    int stored;  // -1: never written
    int after;
  };
  for (const Case c :
       {Case{-1, kRaceScene + 1}, Case{kRaceScene, kRaceScene + 1},
        Case{kRaceScene + 1, kRaceScene + 1}, Case{kRaceScene + 5, kRaceScene + 5}}) {
    SCOPED_TRACE(c.stored);
    store = cd::StoredSettings::InMemory();
    engine.Provide(store.get());
    if (c.stored >= 0) store->SetInt("RaceComplete", c.stored);
    Build();
    Run(120);
    race->OnTriggerEnter(Touch("Player"));
    EXPECT_TRUE(win->ActiveSelf());
    EXPECT_FALSE(lost->ActiveSelf());
    EXPECT_EQ(winTime->text, "Time: 00:02");
    EXPECT_EQ(Stored("RaceComplete"), c.after);
  }
}

struct TimedRace : RaceFixture {
  void Build(float limit, int32_t raceIndex = 0, int32_t prize = 1000) {
    race = engine.CreateObject("Finish")->AddComponent<RaceControl>();
    race->RaceIndex = raceIndex;
    race->RaceFinishTimer = limit;
    race->RaceWinPoints = prize;
    race->timerText = timer = NewLabel("TimeLeft");
    race->CurrentPoints = wallet = NewLabel("Wallet");
    race->RaceWonPanel = won = NewObject("Won", false);
    race->RaceLostPanel = lost = NewObject("Lost", false);
  }
  RaceControl* race = nullptr;
  cd::Label *timer = nullptr, *wallet = nullptr;
  cd::GameObject *won = nullptr, *lost = nullptr;
};

TEST(RaceTimer, ShowsMinutesAndRoundedSeconds) {
  struct Case {
    double left;
    const char* text;
  };
  for (const Case c : {Case{9.4, "0:09"}, Case{9.6, "0:10"}, Case{69.4, "1:09"}, Case{65.3, "1:05"},
                       Case{42.0, "0:42"}, Case{9.7, "0:10"}, Case{9.5, "0:10"}, Case{59.7, "1:00"},
                       Case{0, "0:00"}, Case{-0.4, "0:00"}})
    EXPECT_EQ(RaceControl::TimerText(c.left), c.text) << c.left << " s";
}

// Frames of 1/16 s keep the level time exact: the race is lost at exactly no time left.
TEST_F(TimedRace, IsLostAtExactlyNoTimeLeft) {
  Build(1.0f);
  const double step = 1.0 / 16;
  Run(16, step);  // level time 15/16 s: 1/16 s left
  EXPECT_FALSE(lost->ActiveSelf());
  EXPECT_TRUE(race->gameObject().ActiveSelf());
  Run(1, step);
  EXPECT_DOUBLE_EQ(engine.time.levelTime, 1.0);
  EXPECT_TRUE(lost->ActiveSelf());
  EXPECT_FALSE(race->gameObject().ActiveSelf()) << "the finish goes with the race";
  EXPECT_EQ(timer->text, "0:00");
  EXPECT_FALSE(store->HasKey("coins"));
}

TEST_F(TimedRace, PausingStopsTheTimer) {
  Build(30);
  Run(31);  // half a second
  engine.time.timeScale = 0;
  Run(600);
  EXPECT_EQ(timer->text, "0:30");
  EXPECT_FALSE(lost->ActiveSelf());
}

// A car reaches the finish with each of its colliders: the race pays once.
TEST_F(TimedRace, AWinPaysOnceAndMarksItsRace) {
  struct Case {
    int32_t index;
    const char* key;  // nullptr: no race key is written
  };
  for (const Case c : {Case{0, "Race1"}, Case{1, "Race2"}, Case{2, "Race3"}, Case{3, nullptr},
                       Case{-1, nullptr}}) {
    SCOPED_TRACE(c.index);
    store = cd::StoredSettings::InMemory();
    engine.Provide(store.get());
    engine.DestroyAll();
    store->SetInt("coins", 500);
    Build(40, c.index, 1000);
    Run(60);
    EXPECT_EQ(wallet->text, "500");
    const std::string before = timer->text;
    race->OnTriggerEnter(Touch("Car0"));
    race->OnTriggerEnter(Touch("Player"));
    Run(120);
    EXPECT_TRUE(won->ActiveSelf());
    EXPECT_EQ(Stored("coins"), 1500);
    EXPECT_EQ(timer->text, before) << "the timer stops at the win";
    EXPECT_FALSE(lost->ActiveSelf());
    for (const char* key : {"Race1", "Race2", "Race3"})
      EXPECT_EQ(Stored(key), c.key && std::string(c.key) == key ? 1 : 0) << key;
  }
}

// Coins earned elsewhere during the race are kept: the prize goes onto the wallet as stored at
// the finish, and the wallet stops at the largest stored value.
TEST_F(TimedRace, ThePrizeGoesOntoTheWalletAsStoredNow) {
  store->SetInt("coins", 500);
  Build(40, 0, 1000);
  Run(10);
  store->SetInt("coins", 800);
  race->OnTriggerEnter(Touch("Car0"));
  EXPECT_EQ(Stored("coins"), 1800);
  EXPECT_EQ(wallet->text, "500") << "the wallet label keeps the amount the race began with";

  engine.DestroyAll();
  store->SetInt("coins", INT32_MAX - 10);
  Build(40, 0, 1000);
  Run(1);
  race->OnTriggerEnter(Touch("Car0"));
  EXPECT_EQ(Stored("coins"), INT32_MAX);
}

}  // namespace
