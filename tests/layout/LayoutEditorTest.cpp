// The "Arrange controls" editor of the menu, played with fingers on the real menu scene, and the
// levels that show the arrangement it stores.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <string>
#include <vector>

#include "ArrangeFixture.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/OnScreenControls.h"

namespace {

using cd::Rect;
using cd::Vec2;

const std::string E = "/Canvas/Arrange/";
const std::string kGas = E + "DriveButtons/Gas";
const std::string kHorn = E + "DriveButtons/Horn";

struct ArrangeControls : ArrangeFixture {};

// The moved control is inside the safe area, and no control of the shown set lies on another or
// under the editor's bar.
void ExpectTidy(ArrangeFixture& t, const std::string& group, const std::string& moved) {
  cd::ControlLayout* cl = t.Get<cd::ControlLayout>(E + group);
  ASSERT_NE(cl, nullptr);
  t.game->ui().Layout(1920, 1080);
  const Rect safe = t.game->ui().SafeRect();
  const Rect bar = t.RectOf(E + "Bar");
  for (const auto& c : cl->Controls()) {
    const Rect r = c.rect->screenRect;
    if (c.name != moved) {
      EXPECT_FALSE(Overlaps(r, bar)) << c.name << " under the editor's bar";
      continue;
    }
    EXPECT_GE(r.min.x, safe.min.x - 0.5f) << c.name << " after moving " << moved;
    EXPECT_GE(r.min.y, safe.min.y - 0.5f) << c.name << " after moving " << moved;
    EXPECT_LE(r.max.x, safe.max.x + 0.5f) << c.name << " after moving " << moved;
    EXPECT_LE(r.max.y, safe.max.y + 0.5f) << c.name << " after moving " << moved;
    EXPECT_FALSE(Overlaps(r, bar)) << c.name << " under the editor's bar";
    for (const auto& d : cl->Controls()) {
      if (&d == &c || !d.object->ActiveInScene()) continue;
      EXPECT_FALSE(Overlaps(r, d.rect->screenRect)) << c.name << " on " << d.name;
    }
  }
}

TEST_F(ArrangeControls, ADraggedControlIsStoredAndEveryDrivingLevelShowsItAfterARestart) {
  const std::string dir = DataDir().string();
  OpenEditor(dir);
  // Past the brake, to the free middle: the gas hops over what lies on the way.
  const Vec2 from = CentreOf(kGas);
  const Vec2 to(1100, 700);
  Drag(from, to);
  EXPECT_NEAR(CentreOf(kGas).x, to.x, 0.5f);
  EXPECT_NEAR(CentreOf(kGas).y, to.y, 0.5f);
  EXPECT_EQ(Editor().Selected(), Get<cd::ControlLayout>(E + "DriveButtons")->IndexOf("Gas"));
  Press(E + "Bar/Done");
  Frame();
  EXPECT_TRUE(Shown("/Canvas/Settings")) << "Done goes back to the settings panel";
  EXPECT_FALSE(Shown(kEditor));

  // A new start of the app on the same data folder: the highway, a race and the city's car.
  for (int scene : {kHighway, 7, 4}) {
    Restart(dir);
    Open(scene);
    Play(0.2);
    ASSERT_TRUE(Shown("/Canvas/Controls/Gas")) << "scene " << scene;
    EXPECT_NEAR(CentreOf("/Canvas/Controls/Gas").x, to.x, 0.5f) << "scene " << scene;
    EXPECT_NEAR(CentreOf("/Canvas/Controls/Gas").y, to.y, 0.5f) << "scene " << scene;
    EXPECT_NEAR(CentreOf("/Canvas/Controls/Brake").x, 1550, 0.5f) << "the others as they were";
    for (const cd::LogLine& l : cd::Log::Lines())
      EXPECT_NE(l.level, cd::LogLevel::Error) << "scene " << scene << ": " << l.text;
  }
}

struct KeepCase {
  const char* what;
  int tab;              // 0 buttons, 1 wheel, 2 on foot
  const char* control;  // under /Canvas/Arrange/
  Vec2 to;              // where the finger ends, screen pixels
  cd::Insets safe;      // the notch
};

TEST_F(ArrangeControls, ControlsStayOnTheScreenOutOfTheNotchAndOffEachOther) {
  const KeepCase cases[] = {
      {"off the bottom right corner", 0, "DriveButtons/Gas", {2600, 1500}, {}},
      {"off the top left corner", 0, "DriveButtons/SteerButtons/Left", {-300, -300}, {}},
      {"under a notch on the left", 1, "DriveWheel/Horn", {20, 400}, {130, 0, 0, 0}},
      {"under rounded corners below", 1, "DriveWheel/SteerWheel", {300, 1075}, {0, 0, 0, 60}},
      {"onto the brake", 0, "DriveButtons/Gas", {1550, 930}, {}},
      {"onto the other steering button", 0, "DriveButtons/SteerButtons/Right", {150, 925}, {}},
      {"under the editor's bar", 1, "DriveWheel/Horn", {960, 160}, {}},
      {"onto the look joystick", 2, "OnFoot/Punch", {1700, 860}, {}},
      {"onto the pause button", 2, "OnFoot/GetIn", {1820, 90}, {0, 40, 0, 0}},
      {"onto the pause button beside a camera hole",
       0,
       "DriveButtons/Horn",
       {1700, 110},
       {0, 40, 120, 0}},
  };
  const char* groups[] = {"DriveButtons", "DriveWheel", "OnFoot"};
  for (const KeepCase& c : cases) {
    SCOPED_TRACE(c.what);
    OpenEditor("", {160, c.safe});
    Press(E + "Bar/" +
          std::string(c.tab == 0   ? "TabButtons"
                      : c.tab == 1 ? "TabWheel"
                                   : "TabOnFoot"));
    const std::string path = E + c.control;
    const Vec2 from = CentreOf(path);
    Drag(from, c.to, 3);
    EXPECT_GT(glm::length(CentreOf(path) - from), 5.f) << "it moved toward the finger";
    ExpectTidy(*this, groups[c.tab], Get<cd::UiRect>(path)->gameObject().name);
    TearDown();
    SetUp();
  }
}

TEST_F(ArrangeControls, ASecondFingerResizesByItsDistanceToTheFirstWithinTheLimits) {
  struct Case {
    float dpi;
    float startGap, endGap;  // the second finger's distance to the first
    float factor;            // expected size factor; 0: the smallest allowed
  };
  const Case cases[] = {
      {160, 100, 150, 1.5f}, {160, 100, 60, 0.6f},
      {160, 100, 5, 0},     // down to 9 mm on the smaller side
      {400, 100, 5, 0},     // a dense phone: 9 mm is more pixels
      {160, 100, 2000, 0},  // up to the largest: checked below against the screen
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("dpi " + std::to_string(c.dpi) + ", gap " + std::to_string(c.endGap));
    OpenEditor("", {c.dpi, {}});
    // The horn to the open middle first, so it has room to grow.
    Drag(CentreOf(kHorn), {960, 640});
    const Vec2 at = CentreOf(kHorn);
    Down(1, at);
    Down(2, at + Vec2(c.startGap, 0));
    Move(2, at + Vec2(c.endGap, 0));
    const Rect r = RectOf(kHorn);
    Up(2, at + Vec2(c.endGap, 0));
    Up(1, at);
    float lo = 0, hi = 0;
    auto* cl = Get<cd::ControlLayout>(E + "DriveButtons");
    Editor().SizeRange(size_t(cl->IndexOf("Horn")), lo, hi);
    const float size = cl->Current().controls.at("Horn").size;
    if (c.factor > 0) {
      EXPECT_NEAR(size, c.factor, 0.01f);
    } else if (c.endGap < c.startGap) {
      EXPECT_NEAR(size, lo, 0.001f);
      EXPECT_NEAR(std::min(r.Size().x, r.Size().y), game->ui().MillimetresToPixels(9), 0.5f);
    } else {
      EXPECT_LE(size, hi + 0.001f);
      EXPECT_LE(std::max(r.Size().x, r.Size().y), 0.45f * 1080 + 0.5f);
    }
    EXPECT_NEAR(r.Centre().x, at.x, 0.5f) << "it grows about its centre";
    ExpectTidy(*this, "DriveButtons", "Horn");
    TearDown();
    SetUp();
  }
}

TEST_F(ArrangeControls, TheSlidersSetTheChosenControlsSizeAndOpacity) {
  OpenEditor();
  Drag(CentreOf(kHorn), {960, 640});
  auto* cl = Get<cd::ControlLayout>(E + "DriveButtons");
  float lo = 0, hi = 0;
  Editor().SizeRange(size_t(cl->IndexOf("Horn")), lo, hi);
  // A tap at the middle of the size slider, and one at the left end of the opacity slider.
  const Rect size = RectOf(E + "Bar/SizeSlider");
  game->ui().PointerDown(size.Centre(), 5);
  game->ui().PointerUp(size.Centre(), 5);
  EXPECT_NEAR(cl->Current().controls.at("Horn").size, 0.5f * (lo + hi), 0.01f);
  const Rect opacity = RectOf(E + "Bar/OpacitySlider");
  game->ui().PointerDown({opacity.min.x + 1, opacity.Centre().y}, 5);
  game->ui().PointerMove({opacity.min.x - 50, opacity.Centre().y}, 5);
  game->ui().PointerUp({opacity.min.x - 50, opacity.Centre().y}, 5);
  EXPECT_NEAR(cl->Current().controls.at("Horn").opacity, cd::kLayoutMinOpacity, 0.001f);
  const auto* horn = Get<cd::Button>(kHorn);
  EXPECT_NEAR(horn->colour.a, 0.78f * cd::kLayoutMinOpacity, 0.002f) << "the plate fades";
  EXPECT_NEAR(horn->textColour.a, cd::kLayoutMinOpacity, 0.002f) << "its caption too";
  EXPECT_NE(Text(E + "Bar/Selected").find("HORN"), std::string::npos) << Text(E + "Bar/Selected");
}

TEST_F(ArrangeControls, MirrorSwapsLeftAndRightAndResetBringsBackTheHudsOwnLayout) {
  const std::string dir = DataDir().string();
  OpenEditor(dir);
  const std::string L = E + "DriveButtons/SteerButtons/Left",
                    R = E + "DriveButtons/SteerButtons/Right";
  const Rect gas = RectOf(kGas), left = RectOf(L), right = RectOf(R);
  const std::string distance = E + "DriveButtons/DistanceBox";  // the levels' readout, shown
  const Rect readout = RectOf(distance);
  Drag(gas.Centre(), gas.Centre() + Vec2(-300, -60));
  const Rect moved = RectOf(kGas);
  Press(E + "Bar/Mirror");
  auto mirrored = [](const Rect& r) {
    return Rect{{1920 - r.max.x, r.min.y}, {1920 - r.min.x, r.max.y}};
  };
  auto near = [](const Rect& a, const Rect& b) {
    return glm::length(a.min - b.min) < 0.5f && glm::length(a.max - b.max) < 0.5f;
  };
  EXPECT_TRUE(near(RectOf(kGas), mirrored(moved))) << "the gas goes to the left, as moved";
  EXPECT_TRUE(near(RectOf(L), mirrored(right))) << "left steering stays the left one of the pair";
  EXPECT_TRUE(near(RectOf(R), mirrored(left)));
  EXPECT_TRUE(near(RectOf(distance), mirrored(readout))) << "the readout goes over with them";
  EXPECT_EQ(Get<cd::Button>(E + "Bar/Mirror")->text, "MIRRORED");
  Press(E + "Bar/Done");
  Frame();

  Restart(dir);
  Open(kHighway);
  EXPECT_TRUE(near(RectOf("/Canvas/Controls/Gas"), mirrored(moved))) << "the level is mirrored";
  EXPECT_TRUE(near(RectOf("/Canvas/Controls/SteerButtons/Left"), mirrored(right)));

  OpenEditor(dir);
  EXPECT_TRUE(near(RectOf(kGas), mirrored(moved))) << "the editor opens on what is stored";
  Press(E + "Bar/Reset");
  EXPECT_TRUE(near(RectOf(kGas), gas));
  EXPECT_TRUE(near(RectOf(L), left));
  Press(E + "Bar/Mirror");
  Press(E + "Bar/Mirror");
  EXPECT_TRUE(near(RectOf(kGas), gas)) << "mirrored twice is as before";
  Press(E + "Bar/Done");
  Frame();
  Restart(dir);
  Open(kHighway);
  EXPECT_TRUE(near(RectOf("/Canvas/Controls/Gas"), gas)) << "reset is stored too";
}

// What a player reads beside the controls of `layout`: the shown boxes and texts at the top of
// the canvas and of the set's own group, other than the controls, with their paths.
std::vector<std::pair<std::string, Rect>> ReadoutsBeside(const cd::ControlLayout& layout,
                                                         cd::GameObject& canvas) {
  std::vector<const cd::GameObject*> arranged;
  for (const auto& c : layout.Controls()) arranged.push_back(c.object.get());
  std::vector<std::pair<std::string, Rect>> out;
  for (const cd::GameObject* parent : {&canvas, &layout.gameObject()})
    for (const cd::GameObject* o : parent->Children()) {
      const auto* r = o->GetComponent<cd::UiRect>();
      if (!r || !o->ActiveInScene() || o == &layout.gameObject() ||
          std::find(arranged.begin(), arranged.end(), o) != arranged.end())
        continue;
      if (!o->GetComponent<cd::Image>() && !o->GetComponent<cd::Label>()) continue;
      const Vec2 size = r->screenRect.Size();
      if (size.x * size.y > 0.25f * 1920 * 1080) continue;  // a cover over the whole screen
      out.emplace_back(o->Path(), r->screenRect);
    }
  return out;
}

TEST_F(ArrangeControls, AMirroredSetTakesTheReadoutsAtItsSidesAlong) {
  // A mirrored pause button goes to the top left corner, where most levels show their distance,
  // points or coins: those go to the top right, and nothing a player reads lies under a control.
  const std::string dir = DataDir().string();
  for (const bool mirror : {false, true}) {
    SCOPED_TRACE(mirror ? "mirrored" : "as the HUD has them");
    Restart(dir);
    cd::ControlSetLayout l;
    l.mirrored = mirror;
    for (const char* set : {"DriveButtons", "DriveWheel", "OnFoot"})
      cd::SaveControlLayout(engine(), set, l);
    std::vector<std::string> movedAlong;
    for (int scene = kHighway; scene <= 15; ++scene) {  // every level: highways to parking
      Open(scene);
      Play(0.1);
      for (const bool onFoot : {false, true}) {
        if (onFoot) {
          if (!engine().FindPath("/EnterExit")) continue;  // only the city is walked
          Call("/EnterExit:EnterExitSystem.ExitCar");
          Play(0.1);
        }
        SCOPED_TRACE("scene " + std::to_string(scene) + (onFoot ? " on foot" : ""));
        game->ui().Layout(1920, 1080);
        cd::GameObject* canvas = At("/Canvas");
        ASSERT_NE(canvas, nullptr);
        std::vector<cd::ControlLayout*> layouts;
        engine().FindComponents(layouts);
        for (const cd::ControlLayout* layout : layouts) {
          if (!layout->gameObject().ActiveInScene()) continue;
          const auto readouts = ReadoutsBeside(*layout, *canvas);
          for (const auto& c : layout->Controls()) {
            if (!c.object->ActiveInScene()) continue;
            for (const auto& [path, r] : readouts)
              EXPECT_FALSE(Overlaps(c.rect->screenRect, r)) << c.object->Path() << " on " << path;
          }
          if (mirror && !onFoot)
            for (const auto& [path, r] : readouts)
              if (path == "/Canvas/DistanceBox" && r.min.x > 960) movedAlong.push_back(path);
        }
      }
    }
    if (mirror) {
      EXPECT_FALSE(movedAlong.empty()) << "the distance goes to the right";
    }
  }
}

TEST_F(ArrangeControls, EachControlSetKeepsItsOwnLayoutAcrossTabs) {
  OpenEditor("", {}, /*wheel=*/true);
  EXPECT_TRUE(Shown(E + "DriveWheel/SteerWheel")) << "it opens on the set the player drives with";
  EXPECT_TRUE(Shown(E + "Bar/TabWheel/Chosen"));
  Press(E + "Bar/TabButtons");
  EXPECT_FALSE(Shown(E + "DriveWheel"));
  EXPECT_TRUE(Shown(E + "Bar/TabButtons/Chosen"));
  const Vec2 gas = CentreOf(kGas);
  Drag(gas, {1100, 700});
  Press(E + "Bar/TabOnFoot");
  ASSERT_TRUE(Shown(E + "OnFoot/Punch"));
  ASSERT_FALSE(Shown(kGas));
  const Vec2 punch = CentreOf(E + "OnFoot/Punch");
  Drag(punch, punch + Vec2(-300, 0));
  Press(E + "Bar/TabWheel");
  EXPECT_NEAR(CentreOf(E + "DriveWheel/Gas").x, gas.x, 0.5f) << "the wheel set has its own gas";
  Press(E + "Bar/TabButtons");
  EXPECT_NEAR(CentreOf(kGas).x, 1100, 0.5f) << "an unsaved change survives the tabs";
  Press(E + "Bar/TabOnFoot");
  EXPECT_NEAR(CentreOf(E + "OnFoot/Punch").x, punch.x - 300, 0.5f);
}

TEST_F(ArrangeControls, AStoredLayoutIsKeptToTheScreenThatShowsIt) {
  // Arranged on a 20:9 phone of unknown density: the horn to the far top left and made as small
  // as that screen allows, the left steering button beside the brake, a little clear of it.
  const std::string dir = DataDir().string();
  OpenEditor(dir);
  // The game is started again below: its UiSystem is reached afresh each time.
  auto ui = [&]() -> cd::UiSystem& { return game->ui(); };
  auto rectOf = [&](const std::string& path, int w, int h) {
    ui().Layout(w, h);
    return Get<cd::UiRect>(path)->screenRect;
  };
  auto drag = [&](const std::string& path, Vec2 to) {
    const Vec2 from = rectOf(path, 2400, 1080).Centre();
    ui().PointerDown(from, 1);
    for (int k = 1; k <= 8; ++k) ui().PointerMove(from + (to - from) * (float(k) / 8), 1);
    ui().PointerUp(to, 1);
  };
  const std::string L = E + "DriveButtons/SteerButtons/Left";
  const Vec2 horn = rectOf(kHorn, 2400, 1080).Centre();
  ui().PointerDown(horn, 1);
  ui().PointerDown(horn + Vec2(100, 0), 2);
  ui().PointerMove(horn + Vec2(5, 0), 2);
  ui().PointerUp(horn + Vec2(5, 0), 2);
  ui().PointerUp(horn, 1);
  drag(kHorn, {10, 10});
  const Rect brake = rectOf(E + "DriveButtons/Brake", 2400, 1080);
  drag(L, {brake.min.x - 20 - 115, brake.max.y - 115});
  const Rect storedHorn = rectOf(kHorn, 2400, 1080), storedLeft = rectOf(L, 2400, 1080);
  ASSERT_NEAR(storedHorn.min.x, 0, 0.5f);
  ASSERT_NEAR(storedLeft.max.x, brake.min.x - 20, 0.5f);
  Press(E + "Bar/Done");

  struct Shape {
    const char* name;
    int w, h;
    cd::ScreenMetrics metrics;
    bool asStored;  // it fits as it is
  };
  const Shape shapes[] = {
      {"4:3 tablet", 2048, 1536, {264, {}}, false},
      {"19.5:9 phone, notch on the left", 2340, 1080, {400, {110, 0, 0, 48}}, false},
      {"the phone it was arranged on", 2400, 1080, {}, true},
  };
  const std::string C = "/Canvas/Controls/";
  auto check = [&](const Shape& s) {
    SCOPED_TRACE(s.name);
    ui().Layout(s.w, s.h);
    const Rect safe = ui().SafeRect();
    const auto* cl = Get<cd::ControlLayout>("/Canvas/Controls");
    ASSERT_NE(cl, nullptr);
    for (const auto& c : cl->Controls()) {
      if (!c.object->ActiveInScene()) continue;
      const Rect r = c.rect->screenRect;
      EXPECT_TRUE(r.min.x >= safe.min.x - 0.5f && r.min.y >= safe.min.y - 0.5f &&
                  r.max.x <= safe.max.x + 0.5f && r.max.y <= safe.max.y + 0.5f)
          << c.name << " leaves the safe area";
      for (const auto& d : cl->Controls()) {
        if (&d == &c || !d.object->ActiveInScene()) continue;
        EXPECT_FALSE(Overlaps(r, d.rect->screenRect)) << c.name << " on " << d.name;
      }
    }
    const Rect h = Get<cd::UiRect>(C + "Horn")->screenRect,
               l = Get<cd::UiRect>(C + "SteerButtons/Left")->screenRect;
    EXPECT_NEAR(h.min.x, safe.min.x, 0.5f) << "the horn stays at the left edge";
    EXPECT_GE(std::min(h.Size().x, h.Size().y), ui().MillimetresToPixels(9) - 0.5f)
        << "at least 9 mm on this screen";
    EXPECT_GT(l.min.x, 0.5f * float(s.w)) << "the steering button stays on the right";
    if (s.asStored) {
      EXPECT_EQ(h, storedHorn);
      EXPECT_EQ(l, storedLeft);
    }
  };
  for (const Shape& s : shapes) {
    Restart(dir);
    ui().SetScreenMetrics(s.metrics);
    ui().Layout(s.w, s.h);
    Open(kHighway);
    check(s);
  }
  // The screen changes while the level is on (the phone turned round, a window resized): the
  // stored layout is kept to the new one, and back.
  for (const Shape& s : {shapes[1], shapes[2]}) {
    ui().SetScreenMetrics(s.metrics);
    ui().Layout(s.w, s.h);
    Frame();
    check(s);
  }
}

// A layout written into the database by hand, before the game starts.
void StoreRaw(const std::string& dir, const std::string& set, const std::string& text) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((dir + "/settings.db").c_str(), &db), SQLITE_OK);
  sqlite3_exec(db,
               "CREATE TABLE IF NOT EXISTS control_layouts(control_set TEXT PRIMARY KEY NOT NULL, "
               "layout TEXT NOT NULL) WITHOUT ROWID",
               nullptr, nullptr, nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO control_layouts VALUES(?1, ?2)", -1, &st, nullptr);
  sqlite3_bind_text(st, 1, set.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(st, 2, text.c_str(), -1, SQLITE_TRANSIENT);
  EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
  sqlite3_finalize(st);
  sqlite3_close(db);
}

TEST_F(ArrangeControls, ADamagedLayoutGivesOneErrorLineAndTheDefaultLayout) {
  struct Case {
    const char* text;
    const char* where;  // in the error line
  };
  const Case cases[] = {
      {"{\"controls\":{\"Gas\":{\"x\":-100", "not valid JSON"},
      {"[1,2]", "/: expected an object"},
      {"{\"mirror\":3}", "/mirror: expected true or false"},
      {"{\"controls\":{\"Gas\":{\"size\":\"big\"}}}", "/controls/Gas/size: expected a number"},
      {"{\"controls\":{\"Gas\":{\"size\":0}}}", "/controls/Gas/size: expected a number"},
      {"{\"controls\":{\"Gas\":{\"x\":1e30}}}", "/controls/Gas/x: expected a number"},
      {"{\"controls\":{\"Gas\":{\"opacity\":-1}}}", "/controls/Gas/opacity"},
      {"{\"controls\":{\"Gas\":{\"colour\":1}}}", "/controls/Gas/colour: not a setting"},
      {"{\"controls\":{\"Gas\":[1,2]}}", "/controls/Gas: expected an object"},
  };
  Start();
  game->ui().Layout(1920, 1080);
  Open(kHighway);
  const Rect gas = RectOf("/Canvas/Controls/Gas");
  Close();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    cd::Log::Clear();
    const std::string dir = DataDir().string();
    // The table exists once a game has run on the folder; the hand edit comes after.
    Restart(dir);
    Close();
    StoreRaw(dir, "DriveButtons", c.text);
    Restart(dir);
    Open(kHighway);
    std::vector<std::string> errors;
    for (const cd::LogLine& l : cd::Log::Lines())
      if (l.level == cd::LogLevel::Error) errors.push_back(l.text);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Control layout \"DriveButtons\""), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(dir + "/settings.db"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(c.where), std::string::npos) << errors[0];
    EXPECT_EQ(RectOf("/Canvas/Controls/Gas"), gas) << "the default layout";
    // A restart of the level does not say it again.
    Call("/Level:CityManager.RestartScene");
    Play(0.1);
    EXPECT_EQ(RectOf("/Canvas/Controls/Gas"), gas);
    int after = 0;
    for (const cd::LogLine& l : cd::Log::Lines()) after += l.level == cd::LogLevel::Error;
    EXPECT_EQ(after, 1);
    Close();
  }

  // The editor shows the default layout of a damaged set, and Done puts a sound one in its place.
  const std::string dir = DataDir().string();
  Restart(dir);
  Close();
  StoreRaw(dir, "DriveButtons", cases[0].text);
  cd::Log::Clear();
  OpenEditor(dir);
  EXPECT_EQ(RectOf(kGas), gas);
  int errors = 0;
  for (const cd::LogLine& l : cd::Log::Lines()) errors += l.level == cd::LogLevel::Error;
  EXPECT_EQ(errors, 1);
  Press(E + "Bar/Done");
  Restart(dir);
  cd::Log::Clear();
  Open(kHighway);
  for (const cd::LogLine& l : cd::Log::Lines()) EXPECT_NE(l.level, cd::LogLevel::Error) << l.text;
}

TEST_F(ArrangeControls, AutoGasHoldsTheThrottleUntilTheBrakeIsPressed) {
  const std::string dir = DataDir().string();
  OpenEditor(dir);
  EXPECT_EQ(Get<cd::Button>(E + "Bar/AutoGas")->text, "AUTO GAS: OFF");
  Press(E + "Bar/AutoGas");
  EXPECT_EQ(Get<cd::Button>(E + "Bar/AutoGas")->text, "AUTO GAS: ON");
  EXPECT_EQ(game->store().GetInt(cd::kAutoThrottleKey), 0) << "stored with Done";
  Press(E + "Bar/Done");
  EXPECT_EQ(game->store().GetInt(cd::kAutoThrottleKey), 1);
  EXPECT_EQ(game->input().Axis("Throttle"), 0) << "not in the menu";

  Restart(dir);
  Open(kHighway);
  Play(3.0);
  cd::Input& in = game->input();
  EXPECT_EQ(in.Axis("Throttle"), 1);
  const auto* car = engine().FindComponent<cd::VehicleController>();
  ASSERT_NE(car, nullptr);
  EXPECT_GT(car->Speed(), 10) << "it drives on with no pedal held";
  in.SetAxis("Brake", 1);
  Frame();
  EXPECT_EQ(in.Axis("Throttle"), 0) << "the brake lets go of the throttle";
  in.SetAxis("Brake", 0);
  Frame();
  EXPECT_EQ(in.Axis("Throttle"), 1);
  // It stands for a thumb on the gas: nothing a thumb could not press.
  Press("/Canvas/PauseButton");
  Frame();
  EXPECT_EQ(in.Axis("Throttle"), 0) << "under the pause panel";
  Press("/Canvas/PausePanel/Box/Resume");
  Frame();
  EXPECT_EQ(in.Axis("Throttle"), 1);
  Call("/Level:CityManager.Quit(1)");
  Play(0.2);
  EXPECT_EQ(in.Axis("Throttle"), 0) << "leaving the level lets go";

  // A race's start: the cover over the controls holds the car until GO.
  Restart(dir);
  Open(7);
  const auto* racer = engine().FindComponent<cd::VehicleController>();
  ASSERT_NE(racer, nullptr);
  const cd::Vec3 start = racer->gameObject().Position();
  Play(1.5);
  ASSERT_TRUE(Shown("/Canvas/Controls/StartCover"));
  EXPECT_EQ(game->input().Axis("Throttle"), 0);
  EXPECT_LT(glm::length(racer->gameObject().Position() - start), 0.2f) << "no jump start";
  while (Shown("/Canvas/Controls/StartCover") && engine().time.levelTime < 10) Frame();
  Play(1.0);
  EXPECT_EQ(game->input().Axis("Throttle"), 1);
  EXPECT_GT(racer->Speed(), 5) << "off at GO";
}

}  // namespace

namespace {

TEST_F(ArrangeControls, ThePauseButtonOfTheCityFollowsTheSetOnScreen) {
  // In the car the pause goes down the screen; on foot it stays where the HUD has it, however
  // often the player gets in and out.
  const std::string dir = DataDir().string();
  OpenEditor(dir);
  const Vec2 pause = CentreOf(E + "DriveButtons/PauseButton");
  Drag(pause, pause + Vec2(0, 200));
  Press(E + "Bar/Done");

  Restart(dir);
  Open(4);
  Play(0.1);
  const std::string P = "/Canvas/PauseButton";
  ASSERT_TRUE(Shown("/Canvas/Controls")) << "the city starts in the car";
  EXPECT_NEAR(CentreOf(P).y, pause.y + 200, 0.5f) << "in the car";
  Call("/EnterExit:EnterExitSystem.ExitCar");
  Play(0.1);
  ASSERT_TRUE(Shown("/Canvas/OnFootHUD"));
  EXPECT_NEAR(CentreOf(P).y, pause.y, 0.5f) << "on foot: the HUD's own place";
  Call("/EnterExit:EnterExitSystem.EnterCar");
  Play(0.1);
  ASSERT_TRUE(Shown("/Canvas/Controls"));
  EXPECT_NEAR(CentreOf(P).y, pause.y + 200, 0.5f) << "in the car again";
  Call("/EnterExit:EnterExitSystem.ExitCar");
  Play(0.1);
  ASSERT_TRUE(Shown("/Canvas/OnFootHUD"));
  EXPECT_NEAR(CentreOf(P).y, pause.y, 0.5f) << "on foot again";
}

}  // namespace
