// The layout editor as a player sees it, rendered offscreen in the middle of a drag: kept under
// $CD_BINARY_DIR/screenshots/ to be looked at.
#include <gtest/gtest.h>

#include "ArrangeFixture.h"
#include "platform/render/Renderer.h"
#include "tests/common/Picture.h"

namespace {

using cd::test::Picture;
using cd::test::Rgb;

struct Screenshots : ArrangeFixture {};

TEST_F(Screenshots, TheLayoutEditorInTheMiddleOfADrag) {
  struct Shape {
    const char* file;
    int w, h;
    cd::ScreenMetrics metrics;
  };
  const Shape shapes[] = {
      {"layout_editor_drag.png", 1280, 720, {}},
      {"layout_editor_drag_phone.png", 2340, 1080, {400, {110, 0, 0, 48}}},
  };
  for (const Shape& s : shapes) {
    SCOPED_TRACE(s.file);
    OpenEditor("", s.metrics);
    Play(1.0);  // the menu's black overlay fades out
    ASSERT_TRUE(game->OpenDisplay(/*hidden=*/true, s.w, s.h)) << "no offscreen OpenGL";
    // Fingers in the window's pixels now: the layout follows the window.
    cd::UiSystem& ui = game->ui();
    ui.Layout(s.w, s.h);
    const std::string gasPath = "/Canvas/Arrange/DriveButtons/Gas";
    const cd::Vec2 from = Get<cd::UiRect>(gasPath)->screenRect.Centre();
    const cd::Vec2 to = from + cd::Vec2(-330, -120) * (float(s.h) / 720);
    ui.PointerDown(from, 1);
    for (int k = 1; k <= 6; ++k) ui.PointerMove(from + (to - from) * (float(k) / 6), 1);
    Frame();
    const std::string path = (cd::test::ScreenshotFolder() / s.file).string();
    ASSERT_TRUE(game->renderer()->RenderToPng(path)) << path;
    ui.PointerUp(to, 1);
    Picture p(path);
    ASSERT_TRUE(p.pixels) << path;
    ui.Layout(s.w, s.h);
    const cd::Rect gas = Get<cd::UiRect>(gasPath)->screenRect;
    EXPECT_NEAR(gas.Centre().x, to.x, 1) << "the gas follows the held finger";
    auto green = [](Rgb c) { return c.g > 0.45f && c.r < 0.35f && c.b < 0.45f; };
    auto amber = [](Rgb c) { return c.r > 0.75f && c.g > 0.45f && c.b < 0.3f; };
    EXPECT_GT(p.Share({gas.min + 12.f, gas.max - 12.f}, green), 0.4f)
        << "the gas pedal is drawn there";
    // The chosen control's amber frame: a thin band along its top edge.
    EXPECT_GT(p.Share({{gas.min.x + 20, gas.min.y - 2}, {gas.max.x - 20, gas.min.y + 2}}, amber),
              0.3f);
    const cd::Rect bar = Get<cd::UiRect>("/Canvas/Arrange/Bar")->screenRect;
    EXPECT_GT(p.LumaSpread(bar), 0.05f) << "the bar has its buttons drawn";
    EXPECT_GE(bar.min.x, ui.SafeRect().min.x) << "the bar keeps out of the notch";
    TearDown();
    SetUp();
  }
}

}  // namespace
