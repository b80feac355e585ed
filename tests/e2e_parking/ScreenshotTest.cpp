// Pictures of the parking levels and the menu's level lists as a player sees them, rendered
// offscreen: a level at its start and with its win panel, the mode screen and each list. Each is
// kept under $CD_BINARY_DIR/screenshots/ to be looked at, and a few regions are checked.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "ParkingFixture.h"
#include "platform/render/Renderer.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"
#include "tests/common/Picture.h"

namespace {

constexpr int kWidth = 1280, kHeight = 720;

using cd::test::Picture;
using cd::test::Rgb;

bool Green(Rgb c) {
  return c.g > 0.45f && c.g > c.r + 0.2f && c.g > c.b + 0.15f;
}
// The plate of a button that cannot be tapped: a grey with no colour of its own.
bool Grey(Rgb c) {
  return std::abs(c.r - c.g) < 0.06f && std::abs(c.g - c.b) < 0.06f && c.g > 0.15f && c.g < 0.6f;
}
bool White(Rgb c) {
  return c.r > 0.85f && c.g > 0.85f && c.b > 0.85f;
}

struct ParkingScreenshots : ParkingGame {
  void SetUp() override {
    ParkingGame::SetUp();
    folder = cd::test::ScreenshotFolder();
    Start();
  }
  void OpenDisplay() {
    ASSERT_TRUE(game->OpenDisplay(/*hidden=*/true, kWidth, kHeight)) << "no offscreen OpenGL";
  }
  Picture Shoot(const std::string& name) {
    const std::string path = (folder / (name + ".png")).string();
    EXPECT_TRUE(game->renderer()->RenderToPng(path)) << path;
    Picture p(path);
    EXPECT_EQ(p.width, kWidth) << path;
    return p;
  }
  cd::Rect Where(const std::string& path) {
    game->ui().Layout(kWidth, kHeight);
    const cd::UiRect* r = Get<cd::UiRect>(path);
    return r ? r->screenRect : cd::Rect{};
  }
  std::filesystem::path folder;
};

TEST_F(ParkingScreenshots, ALevelAtItsStartAndWithItsWinPanel) {
  Open(kParking[3]);
  Play(0.8);  // the fade is over, the car found
  OpenDisplay();
  Frame();
  const Picture start = Shoot("parking_start");
  ASSERT_TRUE(start.pixels);
  EXPECT_GT(start.Share(Where("/Canvas/Caption/Title"),
                        [](Rgb c) { return c.r > 0.75f && c.g > 0.45f && c.b < 0.3f; }),
            0.05f)
      << "the level's name is written over the car park";
  EXPECT_GT(start.Share(Where("/Canvas/Speed"), White), 0.03f);

  PlayerCar()->SetPosition(At(kVolume)->Position());
  Play(0.3, 0.05);
  ASSERT_TRUE(Shown(kWinPanel));
  const Picture win = Shoot("parking_win");
  ASSERT_TRUE(win.pixels);
  EXPECT_GT(win.Share(Where("/Canvas/WinPanel/Box/Title"), Green), 0.08f) << "PARKED!";
  EXPECT_GT(win.Share(Where("/Canvas/WinPanel/Box/Next"), Green), 0.5f) << "the way on";
  EXPECT_EQ(cd::Log::Count(cd::LogLevel::Error, ""), 0);
}

TEST_F(ParkingScreenshots, TheModeScreenAndEachLevelList) {
  game->store().SetInt("RaceComplete", kParking[1] + 1);  // two parking levels won
  Open(kMenu);
  Play(1.0);  // the menu's fade
  Press("/Canvas/StartScreen/Play");
  Press("/Canvas/CarSelect/Car0Buttons/Play");
  OpenDisplay();
  Frame();
  const Picture modes = Shoot("levels_modes");
  ASSERT_TRUE(modes.pixels);
  EXPECT_GT(modes.Share(Where("/Canvas/CarSelect/Levels/Box/Parking"), Green), 0.5f);

  const std::string lv = "/Canvas/CarSelect/Levels/";
  for (const char* list : {"DriftList", "RaceList"}) {
    Press(lv + "Box/" + (std::string(list) == "DriftList" ? "Drift" : "Races"));
    Frame();
    ASSERT_TRUE(Shown(lv + list));
    EXPECT_FALSE(Shown(lv + "Box")) << "one screen at a time";
    const Picture p = Shoot(std::string("levels_") + list);
    ASSERT_TRUE(p.pixels);
    EXPECT_GT(p.Share(Where(lv + list + "/Title"), [](Rgb c) { return c.r > 0.75f && c.b < 0.3f; }),
              0.02f)
        << "the list's amber title";
    Press(lv + list + "/Back");
    Frame();
    ASSERT_TRUE(Shown(lv + "Box"));
  }

  Press(lv + "Box/Parking");
  Frame();
  const Picture parking = Shoot("levels_ParkingList");
  ASSERT_TRUE(parking.pixels);
  // Levels 1 to 3 are open and green; 4 and 5 are locked, grey.
  for (int n = 1; n <= kParkingLevels; ++n) {
    const cd::Rect r = Where(std::string(kList) + "/Level" + std::to_string(n));
    if (n <= 3)
      EXPECT_GT(parking.Share(r, Green), 0.5f) << "level " << n << " is open";
    else
      EXPECT_GT(parking.Share(r, Grey), 0.5f) << "level " << n << " looks locked";
  }
  EXPECT_EQ(cd::Log::Count(cd::LogLevel::Error, ""), 0);
}

}  // namespace
