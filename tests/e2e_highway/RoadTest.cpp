// The two endless roads over long drives: the plate road copies and removes plates and keeps only
// a few at a time; the pooled road makes everything at start-up and only moves it after that.
// The bot drives; when it crashes, the run goes on through the continue, as a player's would.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <glm/geometric.hpp>
#include <map>
#include <utility>
#include <vector>

#include "Scripts/Highway/CarCrash.h"
#include "Scripts/Highway/Pooled/TrafficSpawner.h"
#include "platform/core/Operations.h"
#include "tests/e2e_highway/PlayFixture.h"

namespace e2e {
namespace {

constexpr float kPlateLength = 80;

struct Roads : PlayFixture {
  /// One frame of a long drive: after a crash, continue once the count-up is done (an earlier
  /// continue would carry none of this attempt's distance). True when the frame reloaded the
  /// level, so that everything in it is new.
  bool DriveOn() {
    if (!level) level = engine().FindComponent<CityManager>();
    Frame();
    if (!level) return true;
    const CarCrash* crash = PlayerCar() ? PlayerCar()->GetComponent<CarCrash>() : nullptr;
    if (CrashPanelUp() && crash && !crash->Crashed && !(continued == level)) {
      cd::CallOperation(engine(), "CityManager.ContinueLevel");
      continued = level;
      ++continues;
    }
    return false;
  }
  std::vector<cd::GameObject*> Plates() {
    std::vector<cd::GameObject*> out;
    for (cd::GameObject* r : engine().Roots())
      if (r->name == "Plate") out.push_back(r);
    return out;
  }
  cd::Ref<CityManager> level, continued;
  int continues = 0;
};

double Metres(const std::string& text) {
  return std::atof(text.c_str());
}

TEST_F(Roads, ThePlateRoadKeepsAFewPlatesAndRemovesEachOneAndAHalfSecondsAfterTheCarLeavesIt) {
  ASSERT_TRUE(engine().LoadSceneNow(kPlateHighway));
  struct Seen {
    double leftCentre = -1;  // level time when the car's centre passed the plate's end
    double leftWhole = -1;   // ... when the whole car was surely past it
  };
  // Live plates only, by handle (a new plate may take a removed one's memory): a plate leaves the
  // map as it goes.
  using Key = std::pair<uint32_t, uint32_t>;
  const auto key = [](const cd::GameObject* p) {
    return Key{p->handle().index, p->handle().generation};
  };
  std::map<Key, Seen> seen;
  size_t most = 0, total = 0;
  float farthest = 0;  // the run's distance, over the continues
  for (int f = 0; f < 4000 && !HasFatalFailure(); ++f) {
    const int scene = engine().SceneIndex();
    const std::map<Key, Seen> before = seen;
    if (DriveOn()) {  // the level reloaded: its plates are new
      Run(2);
      seen.clear();
      continue;
    }
    ASSERT_EQ(engine().SceneIndex(), scene);
    const std::vector<cd::GameObject*> plates = Plates();
    most = std::max(most, plates.size());
    cd::GameObject* car = PlayerCar();
    ASSERT_NE(car, nullptr);
    const float z = car->Position().z;
    farthest = std::max(farthest, float(Metres(Text("/Canvas/DistanceBox/Distance"))));
    const double t = engine().time.levelTime;
    std::map<Key, Seen> next;
    for (cd::GameObject* p : plates) {
      const auto old = before.find(key(p));
      Seen s = old != before.end() ? old->second : (++total, Seen{});
      const float end = p->Position().z + kPlateLength;
      if (s.leftCentre < 0 && z > end) s.leftCentre = t;
      if (s.leftWhole < 0 && z > end + 6) s.leftWhole = t;
      if (s.leftWhole >= 0) {
        EXPECT_LE(t - s.leftWhole, 1.5 + 0.05)
            << "a plate the car left at z " << end << " is still there; the car is at " << z;
      }
      next[key(p)] = s;
    }
    for (const auto& [k, s] : before)
      if (!next.count(k)) {
        ASSERT_GE(s.leftCentre, 0) << "a plate went before the car left it";
        EXPECT_GE(t - s.leftCentre, 1.5 - 0.05) << "a plate went too soon after the car left it";
      }
    seen = std::move(next);
  }
  EXPECT_GT(farthest, 1000) << "the bot should cover a kilometre in a minute";
  EXPECT_GT(total, 12u) << "the road should have been laid plate by plate";
  EXPECT_LE(most, 5u) << "the road grows without bound";
  std::printf("plate road: %zu plates laid, at most %zu at a time, %d continues\n", total, most,
              continues);
}

TEST_F(Roads, ThePooledRoadCreatesNothingAfterStartUpAndPlacesCarsOnFreeLanesOnly) {
  ASSERT_TRUE(engine().LoadSceneNow(kPooledHighway));
  Run(10);
  const size_t objects = engine().ObjectCount();
  const float lanes[] = {3.5f, 7.0f, 10.5f};

  cd::Ref<TrafficSpawner> spawner;
  std::vector<cd::Ref<cd::GameObject>> traffic;  // the spawner's pool, fixed at start-up
  std::vector<bool> wasActive;
  int placed = 0, returned = 0, levels = 0;
  for (int f = 0; f < 4000 && !HasFatalFailure(); ++f) {
    if (!spawner) {  // a new level: take its pool
      spawner = engine().FindComponent<TrafficSpawner>();
      ASSERT_TRUE(spawner);
      traffic.assign(spawner->trafficPool.begin(), spawner->trafficPool.end());
      for (const auto& c : spawner->activeCars) traffic.push_back(c);
      ASSERT_EQ(traffic.size(), size_t(spawner->maxCars));
      wasActive.assign(traffic.size(), false);
      for (size_t i = 0; i < traffic.size(); ++i) wasActive[i] = traffic[i]->ActiveInScene();
      ++levels;
    }
    if (DriveOn()) {  // the level reloaded: its objects are new
      Run(10);
      spawner.reset();
      continue;
    }
    EXPECT_EQ(engine().ObjectCount(), objects) << "frame " << f;
    EXPECT_EQ(spawner->activeCars.size() + spawner->trafficPool.size(), traffic.size())
        << "a traffic car was lost from the pool";
    const cd::Vec3 player = PlayerCar()->Position();
    for (size_t i = 0; i < traffic.size(); ++i) {
      cd::GameObject* car = traffic[i].get();
      ASSERT_NE(car, nullptr) << "a pooled car was destroyed";
      const bool active = car->ActiveInScene();
      const cd::Vec3 at = car->Position();
      if (active && !wasActive[i]) {
        ++placed;
        const float x = std::abs(at.x);
        EXPECT_TRUE(std::any_of(std::begin(lanes), std::end(lanes),
                                [&](float l) { return std::abs(x - l) < 1e-3f; }))
            << "placed off the lanes at x " << at.x;
        EXPECT_NEAR(at.z, player.z + spawner->spawnZ, 2.0f);
        for (size_t j = 0; j < traffic.size(); ++j) {
          if (j == i || !wasActive[j] || !traffic[j]->ActiveInScene()) continue;
          EXPECT_GE(glm::distance(traffic[j]->Position(), at), spawner->minSpawnDistance - 0.6f)
              << "placed on an occupied spot";
        }
      }
      if (active) {
        EXPECT_GE(at.z, player.z - 20.5f) << "a car 20 units behind stays in play";
      }
      if (!active && wasActive[i]) {
        ++returned;
        EXPECT_LT(at.z, player.z - 19.0f) << "a car left play before it fell behind";
      }
      if (!active && !wasActive[i]) {
        EXPECT_TRUE(std::find(spawner->trafficPool.begin(), spawner->trafficPool.end(),
                              traffic[i]) != spawner->trafficPool.end())
            << "a car out of play did not go back to the pool";
      }
      wasActive[i] = active;
    }
  }
  EXPECT_GT(placed, spawner ? spawner->maxCars : 12) << "the pool should have been cycled";
  EXPECT_GT(returned, 0);
  std::printf("pooled road: %zu objects throughout, %d cars placed, %d returned, %d level(s)\n",
              objects, placed, returned, levels);
}

}  // namespace
}  // namespace e2e
