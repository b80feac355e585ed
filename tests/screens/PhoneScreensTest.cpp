// The menu's showroom, the highway's driving controls and the city's on-foot controls as a player
// sees them on a 19.5:9 phone with a notch, a 20:9 phone with a camera hole, a 16:9 phone and a
// 4:3 tablet. Each picture is kept in ${CD_BINARY_DIR}/screenshots for people to look at; the
// test checks that each control is drawn where the layout put it, clear of the notch.
//
// The pictures are drawn at half the screens' pixels with half their density and insets: the
// layout is the same in proportion, and a quarter of the pixels keeps the test quick.
#include <cmath>
#include <string>
#include <vector>

#include "platform/app_platform/Display.h"
#include "platform/render/Renderer.h"
#include "tests/common/Picture.h"
#include "tests/e2e_highway/PlayFixture.h"

namespace e2e {
namespace {

constexpr int kCity = 4;

struct Shape {
  const char* file;  // name part of the pictures
  int w, h;          // the real screen's pixels
  float dpi;
  cd::Insets safe;
};

const Shape kShapes[] = {
    {"phone_19_5x9_notch_left", 2340, 1080, 400, {110, 0, 0, 48}},
    {"phone_20x9_hole_right", 2400, 1080, 400, {0, 0, 120, 48}},
    {"phone_16x9", 1920, 1080, 440, {60, 0, 60, 0}},
    {"tablet_4x3", 2048, 1536, 264, {0, 0, 0, 0}},
};

struct Control {
  std::string path;
  bool (*looks)(cd::test::Rgb);  // what the control's plate looks like under its caption
  bool handle = false;           // a joystick: its handle in the middle is what shows
};

bool Green(cd::test::Rgb c) {
  return c.g > c.r + 0.1f && c.g > c.b + 0.05f;
}
bool DarkBlue(cd::test::Rgb c) {
  return c.b > c.r && c.Luma() < 0.45f;
}
bool Orange(cd::test::Rgb c) {
  return c.r > 0.5f && c.r > c.b + 0.25f;
}
bool Light(cd::test::Rgb c) {
  return c.Luma() > 0.55f;
}

struct Scene {
  const char* file;
  int index;
  std::vector<std::string> taps;
  std::vector<Control> controls;
};

const Scene kScenes[] = {
    {"menu_showroom",
     kMenu,
     {"/Canvas/StartScreen/Play"},
     {{"/Canvas/CarSelect/Car0Buttons/Play", Green},
      {"/Canvas/CarSelect/Paint/Stock", DarkBlue},
      {"/Canvas/CarSelect/Paint/Body3", Orange},  // the yellow paint
      {"/Canvas/CarSelect/Paint/Wheel6", Light}}},
    {"highway_driving",
     kPlateHighway,
     {},
     {{"/Canvas/Controls/Gas", Green},
      {"/Canvas/Controls/Horn", Orange},
      {"/Canvas/PauseButton", DarkBlue},
      {"/Canvas/Controls/SteerButtons/Left", DarkBlue}}},
    {"city_on_foot",
     kCity,
     {"/Canvas/CarHUD/ExitCar"},
     {{"/Canvas/OnFootHUD/Punch", Orange},
      {"/Canvas/PauseButton", DarkBlue},
      {"/Canvas/OnFootHUD/MoveJoystick", Light, true}}},
};

struct Screens : PlayFixture {
  void TearDown() override {
    if (game && game->renderer()) engine().AddSubsystem(game->renderer());
    PlayFixture::TearDown();
  }
};

TEST_F(Screens, MenuHighwayAndCityOnFootOnPhonesAndATablet) {
  for (const Shape& shape : kShapes) {
    SCOPED_TRACE(shape.file);
    StartGame();
    const int w = shape.w / 2, h = shape.h / 2;
    ASSERT_TRUE(game->OpenDisplay(/*hidden=*/true, w, h))
        << "no OpenGL window (the test environment sets SDL_VIDEODRIVER=offscreen)";
    const cd::Insets half{shape.safe.left / 2, shape.safe.top / 2, shape.safe.right / 2,
                          shape.safe.bottom / 2};
    game->ui().SetScreenMetrics({shape.dpi / 2, half});
    for (const Scene& scene : kScenes) {
      SCOPED_TRACE(scene.file);
      engine().RemoveSubsystem(game->renderer());  // the frames before a picture go undrawn
      ASSERT_TRUE(engine().LoadSceneNow(scene.index));
      botDrives = false;
      Run(40);
      for (const std::string& tap : scene.taps) {
        Tap(tap);
        Run(10);
      }
      Run(60);  // past the fade-in
      engine().AddSubsystem(game->renderer());
      const auto file =
          cd::test::ScreenshotFolder() / (std::string(scene.file) + "_" + shape.file + ".png");
      ASSERT_TRUE(game->renderer()->RenderToPng(file.string()));
      const cd::test::Picture picture(file.string());
      ASSERT_TRUE(picture.pixels) << file;
      ASSERT_EQ(picture.width, w);
      EXPECT_GT(picture.LumaSpread(), 0.05f) << "a flat picture";
      game->ui().Layout(w, h);  // as drawn
      const cd::Rect safe = game->ui().SafeRect();
      for (const Control& c : scene.controls) {
        cd::GameObject* o = At(c.path);
        ASSERT_TRUE(o && o->ActiveInScene()) << c.path;
        const cd::Rect r = o->GetComponent<cd::UiRect>()->screenRect;
        EXPECT_TRUE(r.min.x >= safe.min.x && r.max.x <= safe.max.x && r.max.y <= safe.max.y)
            << c.path;
        // Under the caption, inside a round plate too; a joystick's handle in its middle.
        const cd::Vec2 at = r.min + r.Size() * cd::Vec2(0.5f, c.handle ? 0.5f : 0.83f);
        const cd::Vec2 q = r.Size() * cd::Vec2(0.15f, 0.05f);
        EXPECT_GT(picture.Share({at - q, at + q}, c.looks), 0.5f)
            << c.path << " is not drawn where it lies";
      }
    }
  }
}

}  // namespace
}  // namespace e2e
