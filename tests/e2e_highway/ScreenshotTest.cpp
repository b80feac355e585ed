// Pictures of both highways as a player sees them: while driving, and with the crash panel up.
// Each picture is checked region by region and kept in ${CD_BINARY_DIR}/screenshots.
//
// The window is hidden (SDL's offscreen driver where there is no display). The drive before a
// picture runs without drawing, as fast as the headless game, and only the pictures are drawn.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "Scripts/Highway/Daily/DailyRoad.h"
#include "platform/app_platform/Display.h"
#include "platform/render/Renderer.h"
#include "tests/e2e_highway/PlayFixture.h"

namespace e2e {
namespace {

constexpr int kWidth = 1280, kHeight = 720;

struct Rgb {
  float r = 0, g = 0, b = 0;
};

struct Picture {
  int w = 0, h = 0;
  std::vector<uint8_t> rgba;

  /// The mean colour of a rectangle given in fractions of the picture (top-left origin).
  Rgb Mean(float x0, float y0, float x1, float y1) const {
    Rgb s;
    int n = 0;
    for (int y = int(y0 * h); y < int(y1 * h); ++y)
      for (int x = int(x0 * w); x < int(x1 * w); ++x) {
        const uint8_t* p = &rgba[(size_t(y) * w + x) * 4];
        s.r += p[0] / 255.f;
        s.g += p[1] / 255.f;
        s.b += p[2] / 255.f;
        ++n;
      }
    return n ? Rgb{s.r / n, s.g / n, s.b / n} : s;
  }
  /// The share of pixels in the rectangle for which `pick` holds.
  template <class F>
  float Share(float x0, float y0, float x1, float y1, F pick) const {
    int n = 0, hit = 0;
    for (int y = int(y0 * h); y < int(y1 * h); ++y)
      for (int x = int(x0 * w); x < int(x1 * w); ++x) {
        const uint8_t* p = &rgba[(size_t(y) * w + x) * 4];
        hit += pick(Rgb{p[0] / 255.f, p[1] / 255.f, p[2] / 255.f}) ? 1 : 0;
        ++n;
      }
    return n ? float(hit) / float(n) : 0;
  }
};

float Brightness(Rgb c) {
  return (c.r + c.g + c.b) / 3;
}
float Saturation(Rgb c) {
  return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b});
}

struct Screens : PlayFixture {
  void SetUp() override {
    PlayFixture::SetUp();
    ASSERT_TRUE(game->OpenDisplay(/*hidden=*/true, kWidth, kHeight))
        << "no OpenGL window (the test environment sets SDL_VIDEODRIVER=offscreen)";
    // Drawn only when a picture is taken: the drives in between stay headless-fast.
    engine().RemoveSubsystem(game->renderer());
  }
  void TearDown() override {
    if (game && game->renderer()) engine().AddSubsystem(game->renderer());
    PlayFixture::TearDown();
  }
  /// Draws the scene as it stands, keeps it as `file` and returns it.
  Picture Shoot(const std::string& file) {
    Picture p;
    EXPECT_TRUE(game->renderer()->RenderToPng((KeepDir() / file).string())) << file;
    EXPECT_TRUE(game->display()->ReadPixels(p.rgba));
    p.w = game->display()->Width();
    p.h = game->display()->Height();
    if (p.rgba.size() < size_t(p.w) * p.h * 4) ADD_FAILURE() << "no picture for " << file;
    return p;
  }

  /// Sky above, road ahead under the car, the HUD's boxes at the top.
  void CheckDriving(const Picture& p) {
    if (p.rgba.empty()) return;
    const Rgb sky = p.Mean(0.35f, 0.26f, 0.65f, 0.32f);
    EXPECT_GT(sky.b, sky.r) << "no sky above the road";
    EXPECT_GT(Brightness(sky), 0.45f);
    // The road runs into the picture below the horizon: dark grey asphalt, little colour.
    const Rgb road = p.Mean(0.40f, 0.68f, 0.60f, 0.74f);
    EXPECT_LT(Saturation(road), 0.15f) << "no asphalt ahead";
    EXPECT_LT(Brightness(road), Brightness(sky));
    // The distance box (dark, half see-through) in the top-left corner with its white figure.
    const float white =
        p.Share(0.03f, 0.06f, 0.3f, 0.24f, [](Rgb c) { return Brightness(c) > 0.9f; });
    EXPECT_GT(white, 0.02f) << "the distance figure is not drawn";
    // Something other than a flat fill: the picture has a scene in it.
    const float varied = p.Share(
        0, 0.3f, 1, 1, [&](Rgb c) { return std::abs(Brightness(c) - Brightness(road)) > 0.15f; });
    EXPECT_GT(varied, 0.1f);
  }
  /// The panel covers the middle, dark blue, with the red title and white figures on it.
  void CheckCrashPanel(const Picture& p) {
    if (p.rgba.empty()) return;
    const Rgb box = p.Mean(0.1f, 0.55f, 0.2f, 0.6f);
    EXPECT_LT(Brightness(box), 0.25f);
    EXPECT_GT(box.b, box.r) << "the panel's box is not there";
    const float red = p.Share(0.3f, 0.1f, 0.7f, 0.22f,
                              [](Rgb c) { return c.r > 0.7f && c.g < 0.45f && c.b < 0.35f; });
    EXPECT_GT(red, 0.05f) << "no CRASHED! title";
    const float white = p.Share(0.2f, 0.3f, 0.8f, 0.5f, [](Rgb c) { return Brightness(c) > 0.9f; });
    EXPECT_GT(white, 0.01f) << "no figures on the panel";
  }
  /// Drives until the crash and waits out the count-up.
  void CrashAndCount() {
    ASSERT_TRUE(DriveUntilCrash(60));
    ASSERT_TRUE(RunUntil([&] { return engine().time.timeScale == 0; }, 30));
    Run(int(3.2 / kStep));
  }
};

TEST_F(Screens, ThePlateHighwayWhileDrivingAndAtTheCrash) {
  ASSERT_TRUE(engine().LoadSceneNow(kPlateHighway));
  Run(int(8 / kStep));
  ASSERT_FALSE(CrashPanelUp());
  CheckDriving(Shoot("highway_plates_driving.png"));
  CrashAndCount();
  CheckCrashPanel(Shoot("highway_plates_crash.png"));
}

TEST_F(Screens, ThePooledHighwayWhileDrivingAndAtTheCrash) {
  ASSERT_TRUE(engine().LoadSceneNow(kPooledHighway));
  Run(int(9 / kStep));
  ASSERT_FALSE(CrashPanelUp());
  CheckDriving(Shoot("highway_pooled_driving.png"));
  CrashAndCount();
  CheckCrashPanel(Shoot("highway_pooled_crash.png"));
}

// The day's second attempt, a little slower than the first: the see-through ghost of the best run
// drives ahead with the gap under the distance; at the crash the day's records stand beside the
// panel.
TEST_F(Screens, TheDailyRoadWithTheGhostAheadAndTheDaysRecordsAtTheCrash) {
  DailyRoad::Day = "2026-12-24";
  botDrives = false;
  ASSERT_TRUE(engine().LoadSceneNow(kPooledHighway));
  game->input().SetAxis("Throttle", 1);
  Run(900);
  game->input().SetAxis("Steering", -0.4f);
  ASSERT_TRUE(RunUntil([&] { return CrashPanelUp(); }, 600));
  game->input().SetAxis("Steering", 0);
  game->input().SetAxis("Throttle", 0.6f);
  ASSERT_NO_FATAL_FAILURE(Tap("/Canvas/CrashPanel/Box/Restart"));
  ASSERT_TRUE(RunUntil([&] { return Active("/Canvas/GhostBox"); }, 300));
  Run(560);
  ASSERT_FALSE(CrashPanelUp());
  const Picture p = Shoot("daily_road_ghost.png");
  CheckDriving(p);
  EXPECT_EQ(Text("/Canvas/GhostBox/Gap").rfind("\u2212", 0), 0u) << "the ghost is ahead";
  if (!p.rgba.empty()) {
    // The ghost on the road ahead: pale cyan over the grey asphalt.
    const float ghostly = p.Share(0.45f, 0.43f, 0.55f, 0.5f,
                                  [](Rgb c) { return c.b > c.r + 0.08f && c.g > c.r + 0.04f; });
    EXPECT_GT(ghostly, 0.1f) << "no ghost car ahead";
  }
  game->input().SetAxis("Steering", -0.5f);
  game->input().SetAxis("Throttle", 1);
  ASSERT_TRUE(RunUntil([&] { return CrashPanelUp(); }, 900));
  ASSERT_TRUE(RunUntil([&] { return engine().time.timeScale == 0; }, 30));
  Run(int(3.2 / kStep));
  const Picture crash = Shoot("daily_road_crash.png");
  CheckCrashPanel(crash);
  if (!crash.rgba.empty()) {
    const float cyan = crash.Share(0.8f, 0.25f, 0.99f, 0.4f,
                                   [](Rgb c) { return c.b > 0.8f && c.g > 0.7f && c.r < 0.6f; });
    EXPECT_GT(cyan, 0.01f) << "no DAILY ROAD records beside the panel";
  }
}

}  // namespace
}  // namespace e2e
