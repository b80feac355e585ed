// The parking spot and the parking level list: the shared progress "RaceComplete" moves up to the
// won level's scene index + 1 and never down, and the list opens the buttons the progress reached.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Scripts/Challenges/ParkComplete.h"
#include "Scripts/Challenges/ParkLevelCheck.h"
#include "platform/core/Engine.h"
#include "platform/core/EngineRunner.h"
#include "platform/core/GameState.h"
#include "platform/core/Log.h"
#include "platform/physics/Colliders.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/storage/StoredSettings.h"
#include "platform/ui/Button.h"

namespace {

struct Parking : ::testing::Test {
  Parking() {
    cd::GameState::ResetAll();
    cd::Log::Clear();
    engine.Provide(store.get());
    engine.SetSceneBuilder([this](cd::Engine&, int) {
      if (build) build();
      return true;
    });
  }
  ~Parking() override { engine.DestroyAll(); }

  // A parking level at `sceneIndex`: its spot and the hidden win panel. Plays the first frame, in
  // which the spot reads the progress.
  ParkComplete* OpenLevel(int sceneIndex) {
    build = [this] {
      cd::GameObject* win = engine.CreateObject("WinPanel");
      win->SetActive(false);
      spot = engine.CreateObject("Spot")->AddComponent<ParkComplete>();
      spot->ParkWinPanel = win;
    };
    engine.LoadSceneNow(sceneIndex);
    engine.Frame(0.02);
    return spot;
  }
  bool WinShown() const { return engine.FindPath("/WinPanel")->ActiveSelf(); }
  static cd::Contact Entering(const char* name) {
    cd::Contact c;
    c.otherName = name;
    return c;
  }

  std::unique_ptr<cd::StoredSettings> store = cd::StoredSettings::InMemory();
  cd::EngineRunner engine;
  std::function<void()> build;
  ParkComplete* spot = nullptr;
};

TEST_F(Parking, AWinStoresTheSceneIndexPlusOneOnlyWhenThatRaisesTheProgress) {
  struct Case {
    int stored, scene, expected;
  } cases[] = {
      {0, 11, 12},   // the first level ever won
      {2, 5, 6},     // progress from an earlier level moves up
      {11, 11, 12},  // the level the progress points at is the next one to open
      {12, 11, 12},  // winning an earlier level again
      {16, 11, 16},  // ... or long after the last one
      {6, 4, 6},
  };
  for (const Case& c : cases) {
    store->SetInt("RaceComplete", c.stored);
    ParkComplete* p = OpenLevel(c.scene);
    EXPECT_EQ(p->RacesCompleted, c.stored);
    EXPECT_FALSE(WinShown());
    p->OnTriggerEnter(Entering("Car0"));
    EXPECT_TRUE(WinShown()) << "the win panel comes up whatever the progress";
    EXPECT_EQ(store->GetInt("RaceComplete"), c.expected) << c.stored << " won at " << c.scene;
  }
}

TEST_F(Parking, WinningTwiceAndThenAnEarlierLevelKeepsTheHighestProgress) {
  store->SetInt("RaceComplete", 2);
  ParkComplete* p = OpenLevel(5);
  p->OnTriggerEnter(Entering("Car0"));
  EXPECT_EQ(store->GetInt("RaceComplete"), 6);
  p->OnTriggerEnter(Entering("Car0"));
  EXPECT_EQ(store->GetInt("RaceComplete"), 6);
  OpenLevel(4)->OnTriggerEnter(Entering("Car0"));
  EXPECT_EQ(store->GetInt("RaceComplete"), 6);
}

// The copy taken at activation may be stale by the time of the win (another finish in the same
// scene raised the progress meanwhile): the progress still never goes down.
TEST_F(Parking, AWinNeverLowersProgressRaisedSinceTheLevelStarted) {
  store->SetInt("RaceComplete", 2);
  ParkComplete* p = OpenLevel(5);
  store->SetInt("RaceComplete", 9);
  p->OnTriggerEnter(Entering("Car0"));
  EXPECT_TRUE(WinShown());
  EXPECT_EQ(store->GetInt("RaceComplete"), 9);
}

TEST_F(Parking, WithoutAWinPanelTheProgressIsStillStored) {
  ParkComplete* p = OpenLevel(13);
  p->ParkWinPanel.reset();
  p->OnTriggerEnter(Entering("Car0"));
  EXPECT_EQ(store->GetInt("RaceComplete"), 14);
}

// With real bodies: anything rolling into the spot's volume wins, not only the player's car; a
// body standing beside it does not.
struct ParkingWithPhysics : Parking {
  ParkingWithPhysics() { world.Install(engine); }
  ~ParkingWithPhysics() override {
    engine.DestroyAll();
    engine.RemoveSubsystem(&world);
    engine.Provide<cd::PhysicsWorld>(nullptr);
  }
  cd::Rigidbody* Crate(const char* name, cd::Vec3 at) {
    cd::GameObject* o = engine.CreateObject(name);
    o->SetPosition(at);
    o->AddComponent<cd::BoxCollider>()->size = {1, 1, 1};
    auto* body = o->AddComponent<cd::Rigidbody>();
    body->useGravity = false;
    return body;
  }
  cd::PhysicsWorld world;
};

TEST_F(ParkingWithPhysics, ACratePushedIntoTheSpotWinsAndOneBesideItDoesNot) {
  cd::Rigidbody* pushed = nullptr;
  build = [&] {
    cd::GameObject* win = engine.CreateObject("WinPanel");
    win->SetActive(false);
    cd::GameObject* o = engine.CreateObject("Spot");
    auto* volume = o->AddComponent<cd::BoxCollider>();
    volume->size = {2.5f, 2, 5};
    volume->isTrigger = true;
    spot = o->AddComponent<ParkComplete>();
    spot->ParkWinPanel = win;
    Crate("Beside", {3, 0, 0});
    pushed = Crate("Cone", {0, 0, -8});
  };
  engine.LoadSceneNow(12);
  for (int i = 0; i < 25; ++i) engine.Frame(0.02);
  EXPECT_FALSE(WinShown());
  EXPECT_EQ(store->GetInt("RaceComplete"), 0);

  pushed->SetVelocity({0, 0, 10});
  for (int i = 0; i < 50; ++i) engine.Frame(0.02);
  EXPECT_TRUE(WinShown());
  EXPECT_EQ(store->GetInt("RaceComplete"), 13);
}

// The level list: buttons 0..n with some usable in the level data, some empty entries.
struct LevelList : Parking {
  ParkLevelCheck* OpenList(const std::vector<bool>& usable, const std::vector<bool>& empty) {
    build = [&, this] {
      list = engine.CreateObject("Levels")->AddComponent<ParkLevelCheck>();
      buttons.clear();
      for (size_t i = 0; i < usable.size(); ++i) {
        auto* b = engine.CreateObject("Level" + std::to_string(i))->AddComponent<cd::Button>();
        b->interactable = usable[i];
        buttons.push_back(b);
        list->LevelBTN.push_back(empty[i] ? nullptr : b);
      }
    };
    engine.LoadSceneNow(1);
    engine.Frame(0.02);
    return list;
  }
  std::string Usable() const {
    std::string s;
    for (const cd::Button* b : buttons) s += b->interactable ? '1' : '0';
    return s;
  }
  ParkLevelCheck* list = nullptr;
  std::vector<cd::Button*> buttons;
};

TEST_F(LevelList, OpensEveryButtonBelowTheProgressAndLeavesTheRestAsTheDataHasThem) {
  struct Case {
    int stored;
    int expectedCompleted;
    const char* expected;
  } cases[] = {
      {0, -1, "100010"},  // fresh install: only what the level data makes usable
      {1, 0, "100010"},
      {3, 2, "111010"},
      {5, 4, "111110"},
      {40, 39, "111111"},
      {-7, -8, "100010"},  // a damaged store opens nothing
      {INT_MIN, INT_MIN, "100010"},
  };
  const std::vector<bool> usable = {true, false, false, false, true, false};
  const std::vector<bool> empty(usable.size(), false);
  for (const Case& c : cases) {
    store->SetInt("RaceComplete", c.stored);
    ParkLevelCheck* l = OpenList(usable, empty);
    EXPECT_EQ(l->RacesCompleted, c.expectedCompleted) << c.stored;
    EXPECT_EQ(Usable(), c.expected) << "RaceComplete " << c.stored;
  }
}

TEST_F(LevelList, EmptyEntriesHoldTheIndicesOfScenesThatAreNotInTheList) {
  store->SetInt("RaceComplete", 3);
  OpenList({false, false, false, false}, {true, true, false, false});
  EXPECT_EQ(Usable(), "0010") << "entries 0 and 1 are empty; 2 is reached, 3 is not";
  EXPECT_EQ(cd::Log::Count(cd::LogLevel::Error, ""), 0);
}

}  // namespace
