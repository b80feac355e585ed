// Pictures of the game as a player sees it, rendered offscreen: the start screen, the showroom and
// a level's heads-up display while driving. Each is kept under $CD_BINARY_DIR/screenshots/ to be
// looked at, and a few regions are checked: not blank, and the boxes where the layout puts them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "PlayedGame.h"
#include "platform/input/Input.h"
#include "platform/render/Renderer.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"
#include "tests/common/Picture.h"

namespace {

constexpr int kWidth = 1280, kHeight = 720;

using cd::test::Picture;
using cd::test::Rgb;

bool White(Rgb c) {
  return c.r > 0.85f && c.g > 0.85f && c.b > 0.85f;
}
bool Amber(Rgb c) {
  return c.r > 0.75f && c.g > 0.45f && c.g < 0.85f && c.b < 0.3f;
}

const cd::Rect kWhole{{0, 0}, {float(kWidth), float(kHeight)}};

struct MenuScreenshots : PlayedGame {
  void SetUp() override {
    PlayedGame::SetUp();
    folder = cd::test::ScreenshotFolder();
    Start();
  }
  // Every frame is drawn once the display is open, and drawing without a graphics card is slow:
  // the menu's fade is played before.
  void OpenDisplay() {
    ASSERT_TRUE(game->OpenDisplay(/*hidden=*/true, kWidth, kHeight)) << "no offscreen OpenGL";
  }
  // Renders the scene as it is now to screenshots/<name>.png and reads it back.
  Picture Shoot(const std::string& name) {
    const std::string path = (folder / (name + ".png")).string();
    EXPECT_TRUE(game->renderer()->RenderToPng(path)) << path;
    Picture p(path);
    EXPECT_EQ(p.width, kWidth) << path;
    EXPECT_EQ(p.height, kHeight) << path;
    return p;
  }
  // Where the layout puts the object at `path` on this screen.
  cd::Rect Where(const std::string& path) {
    game->ui().Layout(kWidth, kHeight);
    const cd::UiRect* r = Get<cd::UiRect>(path);
    return r ? r->screenRect : cd::Rect{};
  }
  std::filesystem::path folder;
};

TEST_F(MenuScreenshots, TheStartScreenTheShowroomAndTheHighwayHud) {
  Open(kMenu);
  Play(1.0);  // the black overlay fades out, a little on every frame
  OpenDisplay();
  const Picture start = Shoot("menu_start_screen");
  ASSERT_TRUE(start.pixels);
  EXPECT_GT(start.LumaSpread(kWhole), 0.05f) << "not a blank picture";
  EXPECT_GT(start.Share(Where("/Canvas/StartScreen/Title"), White), 0.08f) << "the title is drawn";
  const cd::Rect play = Where("/Canvas/StartScreen/Play");
  EXPECT_GT(start.Share(play, [](Rgb c) { return c.r > 0.6f && c.g < 0.45f && c.b < 0.35f; }), 0.5f)
      << "TAP TO PLAY is a red button";

  Press("/Canvas/StartScreen/Play");
  Frame();
  const Picture showroom = Shoot("menu_showroom");
  ASSERT_TRUE(showroom.pixels);
  const cd::Rect wallet = Where("/Canvas/CarSelect/Wallet");
  EXPECT_GT(wallet.min.x, kWidth / 2) << "the wallet is top right";
  EXPECT_LT(wallet.max.y, kHeight / 4);
  EXPECT_GT(showroom.Share(Where("/Canvas/CarSelect/Wallet/Coin"), Amber), 0.4f) << "the coin";
  EXPECT_GT(showroom.Share(Where("/Canvas/CarSelect/Wallet/Coins"), White), 0.05f) << "$10,000";
  // The car on its turntable, between the paint and the race panels.
  const cd::Rect stage{{kWidth * 0.4f, kHeight * 0.35f}, {kWidth * 0.6f, kHeight * 0.65f}};
  EXPECT_GT(showroom.LumaSpread(stage), 0.04f) << "the car is there";

  Call("/Menu:MenuManager.SelectSceneToLoad(2)");
  Arrive(kHighway);
  game->input().SetAxis("Throttle", 1);
  Play(2.0, 0.05);  // the level's fade takes 40 frames
  const Picture hud = Shoot("highway_hud");
  ASSERT_TRUE(hud.pixels);
  EXPECT_GT(hud.LumaSpread(kWhole), 0.05f);
  const cd::Rect distance = Where("/Canvas/DistanceBox");
  EXPECT_LT(distance.min.x, 40) << "the distance box is top left";
  EXPECT_LT(distance.min.y, 40);
  EXPECT_GT(distance.Size().x, 150);
  EXPECT_GT(hud.Share(Where("/Canvas/DistanceBox/Distance"), White), 0.05f) << "its figure";
  EXPECT_GT(hud.Share(Where("/Canvas/DistanceBox/Caption"), Amber), 0.03f) << "its caption";
  EXPECT_GT(hud.Share(Where("/Canvas/Speed"), White), 0.03f) << "the speed";
  const cd::Rect gas = Where("/Canvas/Controls/Gas");
  EXPECT_GT(gas.min.x, kWidth * 0.75f) << "the gas pedal is bottom right";
  EXPECT_GT(gas.min.y, kHeight * 0.4f);
  EXPECT_EQ(cd::Log::Count(cd::LogLevel::Error, ""), 0);
}

}  // namespace
