// The highway crash: the panel's lines, the count-up on real time, the freeze, and the records.
#include "HighwayFixture.h"
#include "Scripts/CityManager.h"
#include "Scripts/Highway/CarCrash.h"
#include "Scripts/PlayerTime.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/Colliders.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Label.h"

namespace {

// A scene of bare objects for the crash script. Build wires it up and runs one frame, a test hands
// a contact to OnTriggerEnter or OnCollision, and frames of 0.02 s then carry the count-up to its
// end, when Crashed clears. Results are read from the labels, the store and the static
// CarCrash::ContinueDistance. The pointers are raw: after engine.DestroyAll() they dangle until
// the scene is built again.
struct Crash : HighwayFixture {
  // A level manager whose distance label and top speed the test sets by hand (it has no cars, so
  // it leaves the label alone), and a car with the crash script and its panel.
  void Build(bool withManager = true) {
    if (withManager) {
      manager = engine.CreateObject("Manager")->AddComponent<CityManager>();
      manager->distanceText = NewLabel("Distance");
    }
    cd::GameObject* car = engine.CreateObject("PlayerCar");
    crash = car->AddComponent<CarCrash>();
    crash->CrashPanel = panel = engine.CreateObject("CrashPanel");
    panel->SetActive(false);
    crash->TimeTaken = NewLabel("TimeTaken");
    crash->DistanceTravelled = NewLabel("DistanceTravelled");
    crash->HighestDistanceText = NewLabel("HighestDistance");
    crash->HighestSpeedText = NewLabel("HighestSpeed");
    crash->NewHigh = newHigh = engine.CreateObject("NewHigh");
    newHigh->SetActive(false);
    // Left active, unlike newHigh, so that the Records test can tell that the script itself hides
    // this badge.
    crash->NewHighSpeed = newHighSpeed = engine.CreateObject("NewHighSpeed");
    crash->CrashSound = crashSound = Sound("CrashSound", "crash");
    crash->CoinBuilder = coinBuilder = Sound("CoinBuilder", "coin");
    // The clip lasts 0.3 s and the shortest count-up 0.5 s. Without the loop the sound would run
    // out by itself, and finding it silent after the count would prove nothing.
    coinBuilder->loop = true;
    music = Sound("Music", "engine");
    music->loop = true;
    // Starts out exempt from the pause, so that a test can see the crash take the exemption away.
    music->ignorePause = true;
    // One frame lets the script start before any contact. Records a test wants stored go in before
    // Build, so that they are there from this frame on.
    Run(1);
    music->Play();
  }
  cd::Label* NewLabel(const char* name) {
    return engine.CreateObject(name)->AddComponent<cd::Label>();
  }
  cd::AudioSource* Sound(const char* name, const char* synth) {
    auto* s = engine.CreateObject(name)->AddComponent<cd::AudioSource>();
    s->clip = cd::AudioClip::Make(synth, 0.3f);
    return s;
  }
  // Crashes with the manager showing `label` and having seen `topSpeed`, then lets the count-up
  // finish. Returns the frames of 0.02 s it took.
  int CrashAndCount(const char* label, float topSpeed = 0) {
    if (manager) {
      manager->distanceText->text = label;
      manager->highestSpeed = topSpeed;
    }
    crash->OnTriggerEnter(Touch("AIcar", "Traffic"));
    int frames = 0;
    // Crashed clears when the count-up ends. The limit of 1000 frames, 20 s, is far above the
    // longest count of 3 s and only keeps a count that never ends from hanging the test.
    while (crash->Crashed && frames < 1000) {
      engine.Frame(0.02);
      ++frames;
    }
    return frames;
  }
  // Looks the object up by the name Build gave it; the name must exist and carry a label, as
  // neither is checked.
  std::string Text(const char* name) { return engine.Find(name)->GetComponent<cd::Label>()->text; }

  CityManager* manager = nullptr;
  CarCrash* crash = nullptr;
  cd::GameObject *panel = nullptr, *newHigh = nullptr, *newHighSpeed = nullptr;
  cd::AudioSource *crashSound = nullptr, *coinBuilder = nullptr, *music = nullptr;
};

TEST(CrashRules, TimeLinesAndCountDurations) {
  struct Time {
    int32_t m, s;
    const char* line;
  };
  // A part that is zero is dropped once there are minutes: 1 and 0 give "1 minutes", while 0 and 0
  // still give "0 seconds".
  for (const Time& t :
       {Time{0, 0, "Time Taken: 0 seconds"}, Time{0, 42, "Time Taken: 42 seconds"},
        Time{1, 0, "Time Taken: 1 minutes"}, Time{2, 5, "Time Taken: 2 minutes 5 seconds"}})
    EXPECT_EQ(CarCrash::TimeTakenText(t.m, t.s), t.line);
  struct Count {
    float distance, seconds;
  };
  // The cases fit distance / 500, held between 0.5 and 3 s: 1000 gives 2, 100 would give 0.2 and
  // is raised to 0.5, 9000 would give 18 and is cut to 3. Negative distances take the shortest
  // time.
  for (const Count& c : {Count{100, 0.5f}, Count{1000, 2}, Count{1500, 3}, Count{9000, 3},
                         Count{-300, 0.5f}, Count{0, 0.5f}})
    EXPECT_FLOAT_EQ(CarCrash::CountDuration(c.distance), c.seconds) << c.distance;
  struct Label {
    const char* text;
    float distance;
  };
  // The number counts only with its unit behind it: "52.3" without the M reads as 0, as do a lone
  // unit and an empty label.
  for (const Label& l : {Label{"52.3 M", 52.3f}, Label{"-4.5 M", -4.5f}, Label{"0.0 M", 0},
                         Label{"52.3", 0}, Label{"M", 0}, Label{"", 0}})
    EXPECT_FLOAT_EQ(CarCrash::ParseDistance(l.text), l.distance) << '"' << l.text << '"';
}

TEST_F(Crash, OnlyTheExactNamesEndTheRun) {
  Build();
  struct Case {
    const char* name;
    const char* tag;
    bool crashes;
  };
  // Neither a suffix, a different case nor the tag makes a name match. All cases share one Build,
  // so the one that crashes has to stay last: Crashed and the panel would otherwise still be set
  // for those after it.
  for (const Case& c : {Case{"AIcar (1)", "AIcar", false}, Case{"aicar", "Untagged", false},
                        Case{"Truck", "AIcar", false}, Case{"Player", "Player", false},
                        Case{"Fence", "Untagged", true}}) {
    crash->OnTriggerEnter(Touch(c.name, c.tag));
    EXPECT_EQ(crash->Crashed, c.crashes) << c.name;
    EXPECT_EQ(panel->ActiveSelf(), c.crashes) << c.name;
  }
  // Asked of the name rule directly, because the fence has already crashed this car and further
  // contacts are ignored.
  for (const char* name : {"AIcar", "AIbike"}) {
    EXPECT_TRUE(CarCrash::IsCrashName(name));
  }
}

TEST_F(Crash, CrashShowsThePanelSilencesTheLevelAndFreezesAQuarterSecondLater) {
  Build();
  PlayerTime::CurrentMinutes = 2;
  PlayerTime::CurrentSeconds = 5;
  manager->distanceText->text = "612.4 M";
  manager->highestSpeed = 97.4f;
  crash->OnCollision(Touch("AIbike", "Traffic"));  // solid traffic counts as well

  EXPECT_TRUE(panel->ActiveSelf());
  EXPECT_EQ(Text("TimeTaken"), "Time Taken: 2 minutes 5 seconds");
  EXPECT_EQ(Text("HighestSpeed"), "97 KM/H");
  EXPECT_FLOAT_EQ(crash->finalDistance, 612.4f);
  EXPECT_TRUE(cd::Audio::Of(engine)->IsPaused());
  EXPECT_TRUE(crashSound->IsPlaying() && crashSound->ignorePause);
  EXPECT_TRUE(coinBuilder->IsPlaying() && coinBuilder->ignorePause);
  EXPECT_TRUE(music->IsPlaying());
  EXPECT_FALSE(music->ignorePause) << "everything else obeys the pause";
  EXPECT_EQ(Text("DistanceTravelled"), "0 M") << "the first pass runs in the frame of the crash";

  Run(12);  // 0.24 s
  EXPECT_EQ(engine.time.timeScale, 1);
  // The thirteenth frame brings the time to 0.26 s, past the quarter second.
  Run(1);
  EXPECT_EQ(engine.time.timeScale, 0);
  // Now 23 frames, 0.46 s, into a count of 612.4 / 500 = 1.22 s, so the number must lie strictly
  // between its ends.
  Run(10);
  const int shown = std::stoi(Text("DistanceTravelled"));
  EXPECT_GT(shown, 0) << "the count-up goes on in real time";
  EXPECT_LT(shown, 612);
}

TEST_F(Crash, CountUpLastsItsDurationThenPublishesAndStores) {
  struct Case {
    const char* label;
    float seconds;
  };
  for (const Case& c :
       {Case{"100.0 M", 0.5f}, Case{"1000.0 M", 2}, Case{"1500.0 M", 3}, Case{"-40.0 M", 0.5f}}) {
    SCOPED_TRACE(c.label);
    engine.DestroyAll();
    cd::GameState::ResetAll();
    // A marker that no case's label yields, so a count that published nothing would show.
    CarCrash::ContinueDistance = 7;
    // DestroyAll took the old manager with it; clear the pointer before building anew.
    manager = nullptr;
    Build();
    const int frames = CrashAndCount(c.label);
    EXPECT_NEAR(frames * 0.02, c.seconds, 0.03);
    EXPECT_FLOAT_EQ(CarCrash::ContinueDistance, CarCrash::ParseDistance(c.label));
    EXPECT_FALSE(coinBuilder->IsPlaying());
  }
}

TEST_F(Crash, ContinueDistanceKeepsItsValueUntilTheCountUpEnds) {
  Build();
  CarCrash::ContinueDistance = 7;
  manager->distanceText->text = "250.0 M";
  crash->OnTriggerEnter(Touch("Fence"));
  Run(20);  // 0.4 s of 0.5
  EXPECT_FLOAT_EQ(CarCrash::ContinueDistance, 7);
  EXPECT_EQ(store->GetInt("TotalDistance"), 0);
  // 30 frames make 0.6 s, past the 250 / 500 = 0.5 s of this count. The total, too, is stored only
  // at its end.
  Run(10);
  EXPECT_FLOAT_EQ(CarCrash::ContinueDistance, 250);
  EXPECT_EQ(Text("DistanceTravelled"), "250 M");
}

TEST_F(Crash, Records) {
  struct Case {
    const char* what;
    int32_t storedBest, storedTotal, storedSpeed;
    const char* label;
    float topSpeed;
    // expected
    const char* counted;
    int32_t best, total;
    const char* bestLine;
    bool newBest;
    int32_t speed;
    bool newSpeed;
  };
  // Ties in the counted number go to the even side, so 34.5 counts 34 and 35.5 counts 36, and that
  // number is what the best and the total store: 100 + 34 = 134. The best line rounds 34.5 up to
  // 35. A speed is compared before it loses its fraction: 0.5 beats a stored 0 and shows the
  // badge, though 0 is stored again.
  const Case cases[] = {
      {"equal is no record", 34, 100, 120, "34.0 M", 120, "34 M", 34, 134, "Highest Distance: 34 M",
       false, 120, false},
      {"34.5 counts 34, shows 35", 10, 100, 120, "34.5 M", 130.5f, "34 M", 34, 134,
       "Highest Distance: 35 M", true, 130, true},
      {"35.5 rounds to even", 10, 0, 0, "35.5 M", 0.5f, "36 M", 36, 36, "Highest Distance: 36 M",
       true, 0, true},
      {"backwards lowers the total", 50, 100, 80, "-20.0 M", 60, "-20 M", 50, 80,
       "Highest Distance: 50 M", false, 80, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine.DestroyAll();
    cd::GameState::ResetAll();
    manager = nullptr;
    store->SetInt("RunnerHighestDistance", c.storedBest);
    store->SetInt("TotalDistance", c.storedTotal);
    store->SetInt("HighSpeed", c.storedSpeed);
    Build();
    EXPECT_FALSE(newHighSpeed->ActiveSelf()) << "the badge starts hidden";
    CrashAndCount(c.label, c.topSpeed);
    EXPECT_EQ(Text("DistanceTravelled"), c.counted);
    EXPECT_EQ(store->GetInt("RunnerHighestDistance"), c.best);
    EXPECT_EQ(store->GetInt("TotalDistance"), c.total);
    EXPECT_EQ(Text("HighestDistance"), c.bestLine);
    EXPECT_EQ(newHigh->ActiveSelf(), c.newBest);
    EXPECT_EQ(store->GetInt("HighSpeed"), c.speed);
    EXPECT_EQ(newHighSpeed->ActiveSelf(), c.newSpeed);
    EXPECT_EQ(crash->HighestDistance, c.storedBest) << "the record in memory is not updated";
  }
}

TEST_F(Crash, ContactsWhileCrashedAreIgnored) {
  store->SetInt("TotalDistance", 1000);
  Build();
  manager->distanceText->text = "80.0 M";
  crash->OnTriggerEnter(Touch("AIcar"));
  crash->OnCollision(Touch("AIcar"));
  Run(5);  // 0.1 s, before the freeze
  // A contact that restarted the crash would pick up this 95 as the final distance, or add to the
  // total twice; 1000 + 80 shows that neither happened.
  manager->distanceText->text = "95.0 M";
  crash->OnTriggerEnter(Touch("Fence"));
  Run(50);
  EXPECT_FALSE(crash->Crashed);
  EXPECT_EQ(store->GetInt("TotalDistance"), 1080) << "the distance is added once";
  EXPECT_FLOAT_EQ(crash->finalDistance, 80);
}

TEST_F(Crash, WithoutAManagerTheRunCountsZero) {
  store->SetInt("TotalDistance", 500);
  Build(false);
  EXPECT_TRUE(cd::Log::Has(cd::LogLevel::Error, "CityManager not found in the scene!"));
  // The label is ignored here, as there is no manager to carry it. A distance of 0 still takes the
  // shortest count, and 0 does not beat a stored best of 0.
  const int frames = CrashAndCount("");
  EXPECT_NEAR(frames * 0.02, 0.5, 0.03);
  EXPECT_EQ(Text("DistanceTravelled"), "0 M");
  EXPECT_EQ(Text("HighestSpeed"), "0 KM/H");
  EXPECT_EQ(store->GetInt("TotalDistance"), 500);
  EXPECT_FALSE(newHigh->ActiveSelf());
}

TEST_F(Crash, ManagerLaterInTheSceneIsFound) {
  Build(false);
  engine.DestroyAll();
  // Build(false) has just logged the very error this test must not find, so the log is emptied
  // first.
  cd::Log::Clear();
  // The car is created before the manager, so a search made while adding the script would find
  // nothing; it has to wait for the first frame.
  crash = engine.CreateObject("PlayerCar")->AddComponent<CarCrash>();
  manager = engine.CreateObject("Manager")->AddComponent<CityManager>();
  Run(1);
  EXPECT_EQ(crash->cityManager.get(), manager);
  EXPECT_FALSE(cd::Log::Has(cd::LogLevel::Error, "CityManager not found in the scene!"));
}

// A real crash: the car's body runs into solid traffic named "AIcar".
struct CrashWithPhysics : Crash {
  CrashWithPhysics() { world.Install(engine); }
  ~CrashWithPhysics() override {
    // The order matters: objects go while the physics world still exists, then the engine lets go
    // of the world, which is a member here and dies before the engine in the base class.
    engine.DestroyAll();
    engine.RemoveSubsystem(&world);
    engine.Provide<cd::PhysicsWorld>(nullptr);
  }
  cd::PhysicsWorld world;
};

TEST_F(CrashWithPhysics, CarHittingSolidTrafficCrashes) {
  Build();
  manager->distanceText->text = "12.0 M";
  cd::GameObject* car = &crash->gameObject();
  car->AddComponent<cd::BoxCollider>()->size = {2, 1, 4};
  auto* body = car->AddComponent<cd::Rigidbody>();
  body->useGravity = false;
  cd::GameObject* traffic = engine.CreateObject("AIcar");
  traffic->SetPosition({0, 0, 10});
  traffic->AddComponent<cd::BoxCollider>()->size = {2, 1, 4};
  Run(1);
  body->SetVelocity({0, 0, 10});
  Run(30);  // 0.6 s: the gap of 6 m closes at about 0.6 s
  Run(10);
  EXPECT_TRUE(crash->Crashed);
  EXPECT_TRUE(panel->ActiveSelf());
  // Another 0.8 s outlasts the count of 12 m, which takes the shortest time, 0.5 s.
  Run(40);
  EXPECT_FALSE(crash->Crashed);
  EXPECT_EQ(store->GetInt("TotalDistance"), 12);
  EXPECT_EQ(engine.time.timeScale, 0);
}

}  // namespace
