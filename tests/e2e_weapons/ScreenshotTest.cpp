// Pictures of the city's people and the magazine gun as a player sees them, kept in
// ${CD_BINARY_DIR}/screenshots: the gun raised with its bullet icons, a pedestrian running after
// a hit, a fallen one with its money, and the crowd on a pavement. The walks in between run
// without drawing; only the pictures are drawn.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "Scripts/Gun Script/AIRandomMovement.h"
#include "platform/anim/Animator.h"
#include "platform/app_platform/Display.h"
#include "platform/render/Renderer.h"
#include "tests/e2e_weapons/PeopleFixture.h"

namespace people {
namespace {

namespace fs = std::filesystem;

struct Picture {
  int w = 0, h = 0;
  std::vector<uint8_t> rgba;
  /// The share of pixels in a rectangle (fractions of the picture, top-left origin) for which
  /// `pick(r, g, b)` holds.
  template <class F>
  float Share(float x0, float y0, float x1, float y1, F pick) const {
    int n = 0, hit = 0;
    for (int y = int(y0 * h); y < int(y1 * h); ++y)
      for (int x = int(x0 * w); x < int(x1 * w); ++x) {
        const uint8_t* p = &rgba[(size_t(y) * w + x) * 4];
        hit += pick(p[0] / 255.f, p[1] / 255.f, p[2] / 255.f) ? 1 : 0;
        ++n;
      }
    return n ? float(hit) / float(n) : 0;
  }
};

struct PeopleScreens : PeopleGame {
  void SetUp() override {
    PeopleGame::SetUp();
    ASSERT_TRUE(game->OpenDisplay(/*hidden=*/true, 1280, 720))
        << "no OpenGL window (the test environment sets SDL_VIDEODRIVER=offscreen)";
    engine().RemoveSubsystem(game->renderer());
  }
  void TearDown() override {
    if (game && game->renderer()) engine().AddSubsystem(game->renderer());
    PeopleGame::TearDown();
  }
  Picture Shoot(const std::string& file) {
    const char* bin = std::getenv("CD_BINARY_DIR");
    const fs::path dir = fs::path(bin ? bin : ".") / "screenshots";
    fs::create_directories(dir);
    Picture p;
    EXPECT_TRUE(game->renderer()->RenderToPng((dir / file).string())) << file;
    EXPECT_TRUE(game->display()->ReadPixels(p.rgba));
    p.w = game->display()->Width();
    p.h = game->display()->Height();
    if (p.rgba.size() < size_t(p.w) * p.h * 4) ADD_FAILURE() << "no picture for " << file;
    return p;
  }
  static bool Yellow(float r, float g, float b) { return r > 0.8f && g > 0.6f && b < 0.45f; }
  static bool Green(float r, float g, float b) {
    return g > 0.45f && g > r + 0.15f && g > b + 0.1f;
  }
};

TEST_F(PeopleScreens, TheGunItsIconsAPedestrianRunningThenFallenWithItsMoneyAndTheCrowd) {
  OpenCity();
  StopAndGetOut();
  // Up the street, clear of the car, so that nothing stands between the walker and the pavement.
  TurnTo(Player()->Position() + cd::Vec3(0, 0, 30), 2);
  WalkUntil([] { return false; }, 3);
  const cd::Ref<Target> target(NearestPedestrian());
  ASSERT_TRUE(target);
  ASSERT_TRUE(Approach(target, 20));
  for (int tries = 0; tries < 10 && target->health == 100; ++tries) {
    Tap(kShoot);
    if (target->health == 100) {
      Play(0.25);
      ASSERT_TRUE(Approach(target, 5));
    }
  }
  ASSERT_LT(target->health, 100) << "no hit";
  Play(0.1);
  // The raised gun, one bullet icon fewer than a full magazine.
  const Picture gun = Shoot("city_gun_and_bullets.png");
  if (!gun.rgba.empty()) {
    EXPECT_GT(gun.Share(0.62f, 0.5f, 0.78f, 0.55f, Yellow), 0.15f) << "no bullet icons";
  }

  EXPECT_TRUE(target->ThisPersonAnimation->GetBool("RunningState"));
  LookBeside(target->gameObject().Position());
  Shoot("city_pedestrian_running.png");

  for (int tries = 0; tries < 30 && !target->PlayerDied; ++tries) {
    ASSERT_TRUE(Approach(target, 10));
    Tap(kShoot);
    Play(0.25);
  }
  ASSERT_TRUE(target->PlayerDied);
  Play(1.5);
  LookBeside(target->gameObject().Position());
  Shoot("city_pedestrian_fallen.png");
  ASSERT_TRUE(PlayUntil([&] { return target->MoneySpawn->ActiveInScene(); }, 7));
  Play(0.3);
  const Picture money = Shoot("city_money_where_it_fell.png");
  if (!money.rgba.empty()) {
    EXPECT_GT(money.Share(0.2f, 0.2f, 0.6f, 0.9f, Green), 0.001f) << "no money in view";
  }

  // The crowd: up to the nearest of its walkers, then a look along the pavement.
  std::vector<AIRandomMovement*> crowd;
  engine().FindComponents(crowd);
  ASSERT_FALSE(crowd.empty());
  const cd::Ref<AIRandomMovement> walker(*std::min_element(
      crowd.begin(), crowd.end(),
      [&](auto* a, auto* b) { return Distance(a->gameObject()) < Distance(b->gameObject()); }));
  for (int leg = 0; leg < 8 && walker && Distance(walker->gameObject()) > 7; ++leg) {
    TurnTo(walker->gameObject().Position(), 2);
    WalkUntil([&] { return !walker || Distance(walker->gameObject()) < 7; }, 3);
  }
  ASSERT_TRUE(walker);
  LookBeside(walker->gameObject().Position());
  Play(0.2);
  Shoot("city_crowd_on_pavement.png");
}

}  // namespace
}  // namespace people
