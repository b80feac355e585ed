// The real menu, highway and city, loaded through the real loader and laid out on the screens the
// game meets: 19.5:9 and 20:9 phones with a notch or a camera hole, a 16:9 phone with rounded
// corners, a 4:3 tablet. On each, every control a finger could press now lies on the screen and
// inside the safe area, overlaps no other, and is at least 9 mm wide and high at the screen's
// density.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/ui/ControlLayout.h"
#include "platform/ui/LayoutEditor.h"
#include "tests/e2e_highway/PlayFixture.h"

namespace e2e {
namespace {

constexpr int kCity = 4;
constexpr float kSmallestMm = 9;

struct Shape {
  const char* name;
  int w, h;
  float dpi;        // a typical phone or tablet of this shape
  cd::Insets safe;  // left, top, right, bottom
};

// 400 dpi: a 6.4-inch 19.5:9 and a 6.6-inch 20:9 phone; 440 dpi: a 5-inch 16:9 phone; 264 dpi: a
// 9.7-inch tablet. The notch and the camera hole stand on the side the phone is turned to, and a
// gesture bar runs along the bottom.
const Shape kShapes[] = {
    {"19.5:9 phone, notch on the left", 2340, 1080, 400, {110, 0, 0, 48}},
    {"20:9 phone, camera hole on the right", 2400, 1080, 400, {0, 0, 120, 48}},
    {"16:9 phone, rounded corners", 1920, 1080, 440, {60, 0, 60, 0}},
    {"4:3 tablet", 2048, 1536, 264, {0, 0, 0, 0}},
};

struct Screen {
  const char* name;
  int scene;
  std::vector<std::string> taps;  // buttons tapped, in order, to reach the screen
  std::string shown;              // an object that is on screen once there
  int then = -1;                  // a scene loaded after the taps (the menu's choices carry over)
  /// The layout editor's group of controls on show: its controls count as controls (a finger
  /// drags them) though the editor's surface over them takes the touch, and the surface itself,
  /// the whole screen, is not one.
  std::string arranged;
};

const std::string kArrange = "/Canvas/Arrange/";
const std::vector<std::string> kToArrange = {
    "/Canvas/StartScreen/Play", "/Canvas/CarSelect/SettingsButton", "/Canvas/Settings/Box/Arrange"};

std::vector<std::string> Then(std::vector<std::string> taps, const std::string& more) {
  taps.push_back(more);
  return taps;
}

const Screen kScreens[] = {
    {"menu: start", kMenu, {}, "/Canvas/StartScreen"},
    {"menu: showroom", kMenu, {"/Canvas/StartScreen/Play"}, "/Canvas/CarSelect"},
    {"menu: showroom, a locked car",
     kMenu,
     {"/Canvas/StartScreen/Play", "/Canvas/CarSelect/Next"},
     "/Canvas/CarSelect/Car1Buttons/Lock"},
    {"menu: modes",
     kMenu,
     {"/Canvas/StartScreen/Play", "/Canvas/CarSelect/Car0Buttons/Play"},
     "/Canvas/CarSelect/Levels/Box"},
    {"menu: driving style",
     kMenu,
     {"/Canvas/StartScreen/Play", "/Canvas/CarSelect/Car0Buttons/Play",
      "/Canvas/CarSelect/Levels/Box/City"},
     "/Canvas/DriveMode"},
    {"menu: settings",
     kMenu,
     {"/Canvas/StartScreen/Play", "/Canvas/CarSelect/SettingsButton"},
     "/Canvas/Settings"},
    {"menu: statistics",
     kMenu,
     {"/Canvas/StartScreen/Play", "/Canvas/CarSelect/StatsButton"},
     "/Canvas/Stats"},
    {"highway: driving", kPlateHighway, {}, "/Canvas/Controls"},
    {"highway: paused", kPlateHighway, {"/Canvas/PauseButton"}, "/Canvas/PausePanel"},
    {"highway: steering wheel",
     kMenu,
     {"/Canvas/StartScreen/Play", "/Canvas/CarSelect/SettingsButton", "/Canvas/Settings/Box/Wheel"},
     "/Canvas/Controls/SteerWheel",
     kPlateHighway},
    {"endless highway: driving", kPooledHighway, {}, "/Canvas/Controls/LightsHold"},
    {"city: in the car", kCity, {}, "/Canvas/CarHUD"},
    {"city: on foot", kCity, {"/Canvas/CarHUD/ExitCar"}, "/Canvas/OnFootHUD"},
    {"menu: arrange controls, buttons", kMenu, Then(kToArrange, kArrange + "Bar/TabButtons"),
     kArrange + "DriveButtons", -1, kArrange + "DriveButtons"},
    {"menu: arrange controls, wheel", kMenu, Then(kToArrange, kArrange + "Bar/TabWheel"),
     kArrange + "DriveWheel", -1, kArrange + "DriveWheel"},
    {"menu: arrange controls, on foot", kMenu, Then(kToArrange, kArrange + "Bar/TabOnFoot"),
     kArrange + "OnFoot", -1, kArrange + "OnFoot"},
};

bool Overlap(const cd::Rect& a, const cd::Rect& b) {
  return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

std::string Describe(const cd::Rect& r) {
  char s[96];
  std::snprintf(s, sizeof s, "(%.0f,%.0f)-(%.0f,%.0f)", r.min.x, r.min.y, r.max.x, r.max.y);
  return s;
}

struct Control {
  std::string path;
  cd::Rect rect;
};

struct PhoneLayout : PlayFixture {
  /// Every element a finger could press now: shown, taking presses, not under a panel; on the
  /// layout editor, the controls it arranges in place of its surface.
  std::vector<Control> Pressable(const Screen& screen) {
    std::vector<Control> out;
    cd::UiSystem& ui = game->ui();
    for (cd::UiElement* e : ui.DrawOrder())
      if (e->TakesPointer() && ui.HitTest(e->screenRect.Centre()) == e &&
          !(!screen.arranged.empty() && dynamic_cast<cd::LayoutEditor*>(e)))
        out.push_back({e->gameObject().Path(), e->screenRect});
    if (!screen.arranged.empty()) {
      const cd::GameObject* group = At(screen.arranged);
      const auto* layout = group ? group->GetComponent<cd::ControlLayout>() : nullptr;
      EXPECT_NE(layout, nullptr) << screen.arranged;
      if (layout)
        for (const auto& c : layout->Controls())
          if (c.object->ActiveInScene()) out.push_back({c.object->Path(), c.rect->screenRect});
    }
    return out;
  }
};

TEST_F(PhoneLayout, EveryControlIsOnScreenClearOfTheNotchApartAndBigEnough) {
  for (const Screen& screen : kScreens) {
    SCOPED_TRACE(screen.name);
    StartGame();  // the menu shows its start screen only on the first visit of a run of the app
    ASSERT_TRUE(engine().LoadSceneNow(screen.scene));
    botDrives = false;
    Run(40);
    for (const std::string& tap : screen.taps) {
      Tap(tap);
      Run(10);
    }
    if (screen.then >= 0) {
      ASSERT_TRUE(engine().LoadSceneNow(screen.then));
      Run(40);
    }
    ASSERT_TRUE(Active(screen.shown)) << screen.shown;
    for (const Shape& shape : kShapes) {
      SCOPED_TRACE(shape.name);
      cd::UiSystem& ui = game->ui();
      ui.SetScreenMetrics({shape.dpi, shape.safe});
      ui.Layout(shape.w, shape.h);
      const cd::Rect safe = ui.SafeRect();
      const float least = ui.MillimetresToPixels(kSmallestMm);
      const std::vector<Control> controls = Pressable(screen);
      EXPECT_FALSE(controls.empty());
      float smallest = 1e9f;
      std::string smallestPath;
      for (size_t i = 0; i < controls.size(); ++i) {
        const cd::Rect r = controls[i].rect;
        const std::string& path = controls[i].path;
        EXPECT_TRUE(r.min.x >= safe.min.x && r.min.y >= safe.min.y && r.max.x <= safe.max.x &&
                    r.max.y <= safe.max.y)
            << path << " at " << Describe(r) << " leaves the safe area " << Describe(safe);
        const float side = std::min(r.Size().x, r.Size().y);
        EXPECT_GE(side, least) << path << " is " << side * 25.4f / shape.dpi << " mm";
        if (side < smallest) smallest = side, smallestPath = path;
        for (size_t j = i + 1; j < controls.size(); ++j)
          EXPECT_FALSE(Overlap(r, controls[j].rect))
              << path << " " << Describe(r) << " overlaps " << controls[j].path << " "
              << Describe(controls[j].rect);
      }
      std::printf("%s, %s: smallest control %.1f mm (%s)\n", screen.name, shape.name,
                  smallest * 25.4f / shape.dpi, smallestPath.c_str());
    }
    game->ui().SetScreenMetrics({});
  }
}

}  // namespace
}  // namespace e2e
