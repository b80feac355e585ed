// Pictures of the city as a player sees it, rendered offscreen at 1280x720 with soft shadows:
// seated in the car at the start, the street from the car, walking with the joysticks, a gang
// fight with the crosshair red, and the death screen. Each state is played headless first and
// drawn once (drawing without a graphics card is slow); the PNGs are kept under
// $CD_BINARY_DIR/screenshots/ to be looked at, and a few places are checked.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/render/Renderer.h"
#include "tests/common/Picture.h"
#include "tests/e2e_city/CityGame.h"

namespace city {
namespace {

constexpr int kWidth = 1280, kHeight = 720;

using cd::test::Picture;
using cd::test::Rgb;

bool Red(Rgb c) {
  return c.r > 0.6f && c.g < 0.35f && c.b < 0.35f;
}
bool Green(Rgb c) {
  return c.g > 0.45f && c.r < 0.4f && c.b < 0.45f;
}

struct CityScreenshots : CityGame {
  /// Draws the city as it stands now into screenshots/<name>.png and reads it back.
  Picture Shoot(const std::string& name) {
    EXPECT_TRUE(game->OpenDisplay(/*hidden=*/true, kWidth, kHeight)) << "no offscreen OpenGL";
    const fs::path dir = cd::test::ScreenshotFolder();
    const std::string path = (dir / (name + ".png")).string();
    EXPECT_TRUE(game->renderer() && game->renderer()->RenderToPng(path)) << path;
    Picture p(path);
    EXPECT_EQ(p.width, kWidth) << path;
    EXPECT_GT(p.pixels ? p.LumaSpread() : 0, 0.05f) << path << " is blank";
    return p;
  }
  cd::Rect Where(const std::string& path) {
    game->ui().Layout(kWidth, kHeight);
    cd::GameObject* o = At(path);
    const cd::UiRect* r = o ? o->GetComponent<cd::UiRect>() : nullptr;
    return r ? r->screenRect : cd::Rect{};
  }
  /// Out of the car and up the street until the gang zone spawns.
  void WalkIntoTheGang() {
    StopAndGetOut();
    ASSERT_TRUE(WalkUntil([&] { return LogLines("Person Spawn") > 0; }, 12));
  }
};

TEST_F(CityScreenshots, SeatedInTheCarAtTheStart) {
  OpenCity(0, 1.2);
  const Picture p = Shoot("city_start_in_car");
  EXPECT_GT(p.Share(Where("/Canvas/Controls/Gas"), Green), 0.4f) << "the gas pedal is on screen";
  EXPECT_GT(
      p.Share(Where("/Canvas/CarHUD/ExitCar"), [](Rgb c) { return c.b > 0.6f && c.r < 0.4f; }),
      0.4f)
      << "GET OUT is offered while the car stands";
}

TEST_F(CityScreenshots, TheStreetFromTheCar) {
  OpenCity(2, 0.5);
  input().SetAxis("Throttle", 0.7f);
  Play(4);
  input().SetAxis("Throttle", 0);
  Shoot("city_street_from_car");
  EXPECT_GT(Speed(), 20.0f) << "on the move";
}

TEST_F(CityScreenshots, WalkingWithTheJoysticks) {
  OpenCity();
  StopAndGetOut();
  input().SetAxis("Vertical", 0.8f);
  input().SetAxis("Horizontal", 0.3f);
  Play(1.5);
  const Picture p = Shoot("city_walking");
  EXPECT_TRUE(Shown("/Canvas/OnFootHUD/MoveJoystick"));
  EXPECT_GT(p.Share(Where("/Canvas/OnFootHUD/Shoot"), Red), 0.3f) << "the shoot button is there";
}

TEST_F(CityScreenshots, AGangFightWithTheCrosshairRed) {
  OpenCity();
  WalkIntoTheGang();
  std::vector<AICharacter*> gang = Gang();
  ASSERT_FALSE(gang.empty());
  cd::Ref<AICharacter> target(gang[0]);
  ASSERT_TRUE(TurnTo(target->gameObject().Position()));
  Tap("/Canvas/OnFootHUD/Shoot");
  Play(0.1);
  const Picture p = Shoot("city_gang_fight");
  const cd::Rect mark = Where("/Canvas/OnFootHUD/Crosshair");
  EXPECT_GT(p.Share(mark, Red), 0.3f) << "the crosshair is red on a gang member";
}

TEST_F(CityScreenshots, TheDeathScreen) {
  seed = 3;  // the gang shoots back
  StartApp();
  OpenCity();
  WalkIntoTheGang();
  for (AICharacter* g : Gang()) {
    cd::Ref<AICharacter> ref(g);
    for (int shot = 0; shot < 6 && ref && ref->health == 50 && !HasFatalFailure(); ++shot) {
      ASSERT_TRUE(TurnTo(ref->gameObject().Position()));
      Tap("/Canvas/OnFootHUD/Shoot");
      Play(0.4);
    }
  }
  ASSERT_TRUE(PlayUntil([&] { return Shown("/Canvas/DeathScreen"); }, 60));
  Play(0.5);
  const Picture p = Shoot("city_death_screen");
  EXPECT_GT(p.Share(Where("/Canvas/DeathScreen/Box/Title"), Red), 0.05f) << "YOU DIED is drawn";
  EXPECT_GT(p.Share(Where("/Canvas/DeathScreen/Box/Restart"),
                    [](Rgb c) { return c.r > 0.6f && c.g > 0.35f && c.b < 0.3f; }),
            0.4f)
      << "the restart button";
}

}  // namespace
}  // namespace city
