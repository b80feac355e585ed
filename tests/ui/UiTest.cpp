// The user interface without a window: layout on several screens, presses, axes, the advert
// card. Every test builds a small canvas in code and presses it by screen position.
#include <SDL.h>
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Engine.h"
#include "platform/core/EngineRunner.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/input/Joystick.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/JoystickPad.h"
#include "platform/ui/Label.h"
#include "platform/ui/OnScreenControls.h"
#include "platform/ui/Text3D.h"
#include "platform/ui/UiSystem.h"

namespace {

using namespace cd;

// A script whose operations the buttons call.
class UiTestCounter : public Component {
  CD_COMPONENT(UiTestCounter)
 public:
  // Makes Add callable by name from operation strings such as "/Target:UiTestCounter.Add(1)",
  // which is how the buttons reach it.
  static void Declare(Fields<UiTestCounter>& f) { f.Op("Add", &UiTestCounter::Add); }
  void Add(int n) { total += n; }
  int total = 0;
};
CD_REGISTER(UiTestCounter);

// Members are built from top to bottom, so the engine exists before the input and the UI that take
// it, and is destroyed after them. A test places its objects, calls Settle, sends pointer events
// or sets axes, and then reads counter->total, an axis or a screenRect.
struct UiFixture : ::testing::Test {
  EngineRunner engine;
  Input input{engine};
  UiSystem ui{engine};
  GameObject* canvas = nullptr;
  UiTestCounter* counter = nullptr;

  void SetUp() override {
    Log::Clear();
    canvas = engine.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    // The name and the place at the root matter: the operation strings in MakeButton look for
    // "/Target".
    counter = engine.CreateObject("Target")->AddComponent<UiTestCounter>();
  }

  /// An object under `parent` with a UiRect pinned at `anchor`, pivot `pivot`.
  GameObject* Place(const char* name, GameObject* parent, Vec2 anchor, Vec2 pivot, Vec2 position,
                    Vec2 size) {
    GameObject* o = engine.CreateObject(name, parent);
    auto* r = o->AddComponent<UiRect>();
    // With both anchors on one point the rect does not stretch, so size is its full size in
    // reference pixels.
    r->anchorMin = r->anchorMax = anchor;
    r->pivot = pivot;
    r->position = position;
    r->size = size;
    return o;
  }
  Button* MakeButton(const char* name, GameObject* parent, Vec2 position, Vec2 size) {
    Button* b =
        Place(name, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, position, size)->AddComponent<Button>();
    // Each event adds its own decimal digit, so the total tells which ones ran and how often: 111
    // is one press, one release and one click, 11 is a press and release without a click.
    b->onPress = {"/Target:UiTestCounter.Add(1)"};
    b->onRelease = {"/Target:UiTestCounter.Add(10)"};
    b->onClick = {"/Target:UiTestCounter.Add(100)"};
    return b;
  }
  // Call it after the objects are placed: the frame activates them and the layout then fills in
  // each screenRect. The default size is the reference screen, where one reference pixel is one
  // screen pixel.
  void Settle(int w = 1920, int h = 1080) {
    engine.Frame(0.02);  // activation
    ui.Layout(w, h);
  }
  // Meaningful only after a layout, which is what sets screenRect.
  static Vec2 Centre(const UiElement* e) { return e->screenRect.Centre(); }
};

// Layout ------------------------------------------------------------------------------------

TEST_F(UiFixture, TopRightLabelKeepsItsCornerDistanceOnEveryScreen) {
  // Screen y grows downwards, so this offset moves the label left and down from the top right
  // corner. At 1280x720 the scale is 2/3, which puts its right edge at 1280 - 26.7 = 1253.3 and
  // its top at 20.
  auto* label = Place("Speed", canvas, {1, 0}, {1, 0}, {-40, 30}, {300, 80})->AddComponent<Label>();
  auto* panel = engine.CreateObject("Panel", canvas);
  auto* stretch = panel->AddComponent<UiRect>();
  stretch->anchorMin = {0, 0};
  stretch->anchorMax = {1, 1};
  // With the anchors apart, size is added to the span between them, so a negative size shrinks the
  // rect.
  stretch->size = {-100, -60};  // 50 and 30 reference pixels in from every edge
  // Pinned to the panel's bottom left corner. On the reference screen the panel's left edge is 50
  // and its bottom 1050, so this rect starts at x 60 and ends at y 1040.
  auto* inner = Place("Inner", panel, {0, 1}, {0, 1}, {10, -10}, {200, 50})->GetComponent<UiRect>();
  engine.Frame(0.02);

  struct Screen {
    int w, h;
  };
  // The reference screen, a wider one of the same height and a smaller one of the same shape. On
  // the wider one the scale stays 1 and only the distance between left and right controls grows.
  for (Screen s : {Screen{1920, 1080}, Screen{2400, 1080}, Screen{1280, 720}}) {
    SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
    ui.Layout(s.w, s.h);
    const float k = float(s.h) / 1080.f;  // match height
    const Rect r = label->screenRect;
    EXPECT_NEAR(r.max.x, s.w - 40 * k, 1e-3);
    EXPECT_NEAR(r.min.y, 30 * k, 1e-3);
    EXPECT_NEAR(r.Size().x, 300 * k, 1e-3);
    EXPECT_NEAR(r.Size().y, 80 * k, 1e-3);
    EXPECT_GE(r.min.x, 0);
    EXPECT_LE(r.max.y, s.h);
    EXPECT_FLOAT_EQ(label->scale, k);

    const Rect p = stretch->screenRect;
    EXPECT_NEAR(p.min.x, 50 * k, 1e-3);
    EXPECT_NEAR(p.max.x, s.w - 50 * k, 1e-3);
    EXPECT_NEAR(p.min.y, 30 * k, 1e-3);
    EXPECT_NEAR(p.max.y, s.h - 30 * k, 1e-3);
    // A child is placed inside its parent's rect, not the screen's.
    EXPECT_NEAR(inner->screenRect.min.x, p.min.x + 10 * k, 1e-3);
    EXPECT_NEAR(inner->screenRect.max.y, p.max.y - 10 * k, 1e-3);
  }
}

TEST(CanvasScale, MatchWidthAndBlend) {
  Canvas c;
  EXPECT_FLOAT_EQ(c.ScaleFor(1920, 1080), 1);
  EXPECT_FLOAT_EQ(c.ScaleFor(2400, 1080), 1);
  c.matchHeight = 0;
  // The width ratio alone: 2400 / 1920 = 1.25.
  EXPECT_FLOAT_EQ(c.ScaleFor(2400, 1080), 1.25f);
  c.matchHeight = 0.5f;  // geometric mean of the width and height ratios
  // The width ratio is 2 and the height ratio 1, so halfway between them is the root of 2 * 1.
  EXPECT_NEAR(c.ScaleFor(3840, 1080), std::sqrt(2.f), 1e-5);
}

TEST(CanvasScale, ExpandKeepsTheWholeReferenceScreen) {
  Canvas c;
  c.expand = true;
  struct Case {
    int w, h;
    float scale;
  };
  // Expand takes the smaller of the two ratios. For 2048x1536 these are 1.067 by width and 1.422
  // by height; the larger would push the sides of the reference screen out of view.
  for (Case k : {Case{1920, 1080, 1}, Case{2400, 1080, 1}, Case{1280, 720, 2 / 3.f},
                 Case{2048, 1536, 2048 / 1920.f}}) {  // a 4:3 tablet keeps the 16:9 width
    SCOPED_TRACE(std::to_string(k.w) + "x" + std::to_string(k.h));
    EXPECT_FLOAT_EQ(c.ScaleFor(k.w, k.h), k.scale);
  }
}

TEST_F(UiFixture, SafeAreaKeepsEdgeControlsClearOfTheNotchAndBackgroundsFull) {
  auto* shade = engine.CreateObject("Shade", canvas);
  auto* full = shade->AddComponent<UiRect>();
  full->anchorMin = {0, 0};
  full->anchorMax = {1, 1};
  full->size = {0, 0};
  GameObject* group = engine.CreateObject("Controls", canvas);
  auto* groupRect = group->AddComponent<UiRect>();
  groupRect->anchorMin = {0, 0};
  groupRect->anchorMax = {1, 1};
  groupRect->size = {0, 0};
  // Anchors of a rect with this flag refer to the safe rect instead of the whole parent, and its
  // children follow from there.
  groupRect->safeArea = true;
  auto* corner =
      Place("Corner", group, {0, 0}, {0, 0}, {20, 20}, {100, 100})->GetComponent<UiRect>();
  auto* right =
      Place("Pause", canvas, {1, 1}, {1, 1}, {-20, -20}, {100, 100})->GetComponent<UiRect>();
  right->safeArea = true;
  // The insets run left, top, right, bottom. On a 2340x1080 screen they leave x from 130 to 2340 -
  // 90 = 2250 and y from 10 to 1080 - 40 = 1040.
  ui.SetScreenMetrics({400, {130, 10, 90, 40}});
  Settle(2340, 1080);

  EXPECT_EQ(ui.SafeRect(), (Rect{{130, 10}, {2250, 1040}}));
  EXPECT_EQ(full->screenRect, (Rect{{0, 0}, {2340, 1080}}));
  EXPECT_EQ(corner->screenRect, (Rect{{150, 30}, {250, 130}}));  // within the group's safe rect
  // The flag works on a single control directly under the canvas too: its far corner is (2250 -
  // 20, 1040 - 20) and the near one lies 100 before that on both axes.
  EXPECT_EQ(right->screenRect, (Rect{{2130, 920}, {2230, 1020}}));
  // Insets wider than the screen leave an empty rect at the edge, never a turned-over one.
  ui.SetScreenMetrics({0, {2000, 0, 2000, 0}});
  // Taken literally, the left edge would be at 2000 and the right one at 2340 - 2000 = 340, a
  // width of -1660.
  ui.Layout(2340, 1080);
  EXPECT_GE(ui.SafeRect().Size().x, 0);
  EXPECT_GE(groupRect->screenRect.Size().x, 0);
}

// Buttons -----------------------------------------------------------------------------------

TEST_F(UiFixture, PressAndReleaseCallTheirOperations) {
  Button* b = MakeButton("Go", canvas, {0, 0}, {300, 120});
  Settle();
  const Vec2 at = Centre(b);

  ui.PointerDown(at);
  EXPECT_TRUE(b->IsHeld());
  EXPECT_EQ(counter->total, 1);
  ui.PointerUp(at);
  // Lifting on the button adds the release's 10 and the click's 100 to the 1 from the press.
  EXPECT_EQ(counter->total, 111);

  // Slid off before lifting: released, but no click.
  counter->total = 0;
  ui.PointerDown(at);
  // The button is 300 wide and centred on the pointer, so 1000 pixels to the side is well clear of
  // it.
  ui.PointerMove(at + Vec2(1000, 0));
  ui.PointerUp(at + Vec2(1000, 0));
  EXPECT_EQ(counter->total, 11);

  counter->total = 0;
  // A click from code runs all three lists, as a full tap would, and leaves the button up.
  b->Click();
  EXPECT_EQ(counter->total, 111);
  EXPECT_FALSE(b->IsHeld());
  EXPECT_EQ(Log::Count(LogLevel::Error, ""), 0);
}

TEST_F(UiFixture, HotkeyTapsTheButtonOnScreenOnce) {
  Button* out = MakeButton("Out", canvas, {0, 0}, {300, 120});
  Button* in = MakeButton("In", canvas, {0, 200}, {300, 120});
  // Both buttons listen to one axis and do not overlap, so nothing but the handling of the tap can
  // keep the second from answering it.
  out->hotkey = in->hotkey = "ExitCar";
  // Appended to the counting operation, so the click both counts and swaps the two buttons.
  out->onClick.push_back("/Canvas/Out:GameObject.SetActive(false)");
  out->onClick.push_back("/Canvas/In:GameObject.SetActive(true)");
  in->gameObject().SetActive(false);
  Settle();
  input.SetAxis("ExitCar", 1);
  // The tap adds 111 once. Had the newly shown button taken the same press, the total would be
  // 222.
  engine.Frame(0.02);
  EXPECT_EQ(counter->total, 111) << "one tap: the button it brings up does not take it as well";
  EXPECT_TRUE(in->gameObject().ActiveSelf());
  engine.Frame(0.02);
  EXPECT_EQ(counter->total, 111) << "holding the key is not tapping again";
  // The axis has to be seen at 0 for a frame before a new press can count; without it the next
  // check would only prove that holding does nothing.
  input.SetAxis("ExitCar", 0);
  in->interactable = false;
  engine.Frame(0.02);
  input.SetAxis("ExitCar", 1);
  engine.Frame(0.02);
  EXPECT_EQ(counter->total, 111) << "an unusable button ignores its key";
}

// Esc on a paused level: the pause button under the pause panel must leave the press to the
// panel's own resume button, as a finger on it would.
TEST_F(UiFixture, AHotkeyTapsOnlyTheButtonAFingerCouldReach) {
  Button* pause = MakeButton("Pause", canvas, {0, 0}, {200, 200});
  pause->onClick = {"/Target:UiTestCounter.Add(1)"};
  GameObject* panel = Place("Panel", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {1200, 800});
  panel->AddComponent<Image>()->blocksPointer = true;
  // Inside the panel but below its middle, so it does not cover the pause button, which is hidden
  // by the panel itself.
  Button* resume = MakeButton("Resume", panel, {0, 300}, {300, 120});
  resume->onClick = {"/Target:UiTestCounter.Add(100)"};
  pause->hotkey = resume->hotkey = "Pause";
  // Only clicks count here, so the total reads as 100 for each resume and 1 for each pause.
  for (Button* b : {pause, resume}) b->onPress = b->onRelease = {};
  Settle();
  // One frame with the axis up and one with it down, so every call is a separate press.
  auto tap = [&] {
    input.SetAxis("Pause", 1);
    engine.Frame(0.02);
    input.SetAxis("Pause", 0);
    engine.Frame(0.02);
  };
  tap();
  EXPECT_EQ(counter->total, 100) << "the panel's button only";
  // This takes the resume button away too, since it is a child of the panel, and leaves the pause
  // button as the only one to answer.
  panel->SetActive(false);
  tap();
  EXPECT_EQ(counter->total, 101) << "with the panel gone the button under it is reachable";
  // A panel that lets presses through (a HUD box) does not shield it.
  panel->SetActive(true);
  panel->GetComponent<Image>()->blocksPointer = false;
  // Resume would otherwise be on screen with the same key, so it is hidden to leave the pause
  // button alone again.
  resume->gameObject().SetActive(false);
  tap();
  EXPECT_EQ(counter->total, 102);
}

TEST_F(UiFixture, NonInteractableButtonDoesNothingAndShieldsWhatIsUnder) {
  // Made first and centred on the same point, so the greyed button lies on top of it.
  Button* under = MakeButton("Under", canvas, {0, 0}, {400, 200});
  Button* b = MakeButton("Greyed", canvas, {0, 0}, {300, 120});
  b->interactable = false;
  Settle();

  // The greyed button still takes the hit: it does not react, and the press does not fall through
  // to the one below.
  ui.PointerDown(Centre(b));
  ui.PointerUp(Centre(b));
  // Calls from code are refused just like a finger.
  b->Click();
  b->Press();
  EXPECT_FALSE(b->IsHeld());
  EXPECT_FALSE(under->IsHeld());
  EXPECT_EQ(counter->total, 0);

  b->interactable = true;
  b->Click();
  EXPECT_EQ(counter->total, 111);
}

TEST_F(UiFixture, InactiveButtonsAreNotHit) {
  Button* under = MakeButton("Under", canvas, {0, 0}, {400, 200});
  Button* top = MakeButton("Top", canvas, {0, 0}, {300, 120});
  GameObject* group = engine.CreateObject("Group", canvas);
  // The group has no UiRect of its own, yet the nested button still lands in the middle of the
  // canvas, above the two made before it.
  Button* nested = MakeButton("Nested", group, {0, 0}, {200, 80});
  Settle();
  EXPECT_EQ(ui.HitTest(Centre(under)), nested);

  // The nested button's own active flag is untouched; an inactive parent is enough to take it out
  // of the hit test.
  group->SetActive(false);
  top->gameObject().SetActive(false);
  ui.Layout(1920, 1080);
  EXPECT_EQ(ui.HitTest(Centre(under)), under);
  ui.PointerDown(Centre(under));
  EXPECT_TRUE(under->IsHeld());
  EXPECT_FALSE(top->IsHeld());
  EXPECT_FALSE(nested->IsHeld());
}

TEST_F(UiFixture, HitTestFollowsDrawOrder) {
  // Later siblings draw over earlier ones, children over their parents.
  Button* first = MakeButton("First", canvas, {0, 0}, {400, 200});
  // On the reference screen First spans x 760 to 1160 and Second 860 to 1260, so they share 860 to
  // 1160. The child, at 930 to 990, lies wholly in that shared part.
  Button* second = MakeButton("Second", canvas, {100, 0}, {400, 200});
  Button* child = MakeButton("Child", &first->gameObject(), {0, 0}, {60, 60});
  Settle();
  const auto& order = ui.DrawOrder();
  // Position in the draw order: a higher number is drawn later and so lies on top.
  auto pos = [&](UiElement* e) { return std::find(order.begin(), order.end(), e) - order.begin(); };
  EXPECT_LT(pos(first), pos(child));
  // The order is depth first: a whole branch is drawn before the next sibling, so even First's
  // child stays under Second.
  EXPECT_LT(pos(child), pos(second));

  const Rect a = first->screenRect, b = second->screenRect;
  EXPECT_EQ(ui.HitTest({(b.min.x + a.max.x) / 2, a.Centre().y}), second);  // the overlap
  EXPECT_EQ(ui.HitTest({a.min.x + 5, a.Centre().y}), first);
  // The child is inside First's rect at (960 - 100 + ...): centred on First, under Second.
  EXPECT_EQ(ui.HitTest(Centre(child)), second);
  second->gameObject().SetActive(false);
  ui.Layout(1920, 1080);
  EXPECT_EQ(ui.HitTest(Centre(child)), child);
  // No button covers this corner, and the canvas itself does not count as a hit.
  EXPECT_EQ(ui.HitTest({5, 5}), nullptr);
}

TEST_F(UiFixture, MistypedOperationIsReportedWithItsButton) {
  Button* b = MakeButton("Broken", canvas, {0, 0}, {300, 120});
  // The closing bracket is missing on purpose.
  b->onClick = {"/Target:UiTestCounter.Add(100"};
  Settle();
  // The error comes when the button is activated, before anyone clicks, and names the button's
  // path and the index in the list.
  EXPECT_EQ(Log::Count(LogLevel::Error, "Button /Canvas/Broken: onClick[0]"), 1);
  b->Click();  // the good calls still run; the bad one reports and is skipped
  EXPECT_EQ(counter->total, 11);
}

TEST_F(UiFixture, MouseStandsForAFingerAndTouchCopiesAreSkipped) {
  Button* b = MakeButton("Go", canvas, {0, 0}, {300, 120});
  // The scale is 2/3 here, so the button is 200x80 around (640, 360), whole numbers that survive
  // the casts to int below.
  Settle(1280, 720);
  const Vec2 at = Centre(b);
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = int(at.x);
  e.button.y = int(at.y);
  e.button.which = SDL_TOUCH_MOUSEID;  // SDL's mouse copy of a touch: the finger event counts
  ui.HandleEvent(e);
  EXPECT_FALSE(b->IsHeld());
  e.button.which = 0;
  ui.HandleEvent(e);
  EXPECT_TRUE(b->IsHeld());
  e.type = SDL_MOUSEBUTTONUP;
  // Only the type changes; the event keeps its position and button, so the lift lands on the same
  // spot and counts as a click.
  ui.HandleEvent(e);
  EXPECT_EQ(counter->total, 111);

  SDL_Event f{};
  f.type = SDL_FINGERDOWN;
  f.tfinger.fingerId = 7;
  // 640 / 1280 and 360 / 720 both give 0.5, which has to be turned back into pixels before the hit
  // test.
  f.tfinger.x = at.x / 1280;  // fingers come in 0..1 of the window
  f.tfinger.y = at.y / 720;
  ui.HandleEvent(f);
  EXPECT_TRUE(b->IsHeld());
  f.type = SDL_FINGERUP;
  ui.HandleEvent(f);
  EXPECT_EQ(counter->total, 222);
}

// Controls ----------------------------------------------------------------------------------

TEST_F(UiFixture, AxisButtonsHoldTheirAxisAndAddUp) {
  auto axisButton = [&](const char* name, float x, float value) {
    auto* b = Place(name, canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {x, 0}, {200, 200})
                  ->AddComponent<OnScreenAxisButton>();
    b->axis = "Steering";
    b->value = value;
    return b;
  };
  auto* left = axisButton("Left", -300, -1);
  auto* right = axisButton("Right", 300, 1);
  Settle();

  // The number is the finger's id; it ties later moves and the lift to the button that finger
  // pressed.
  ui.PointerDown(Centre(left), 1);
  EXPECT_FLOAT_EQ(ui.Axis("Steering"), -1);
  EXPECT_FLOAT_EQ(input.Axis("Steering"), -1);  // what the vehicle reads
  ui.PointerDown(Centre(right), 2);             // a second finger
  // Held buttons on one axis add up: -1 + 1 = 0. Lifting one finger leaves the other's value
  // standing.
  EXPECT_FLOAT_EQ(ui.Axis("Steering"), 0);
  ui.PointerUp(Centre(right), 2);
  EXPECT_FLOAT_EQ(ui.Axis("Steering"), -1);
  ui.PointerUp(Centre(left) + Vec2(0, 900), 1);  // lifted elsewhere: still let go
  EXPECT_FLOAT_EQ(ui.Axis("Steering"), 0);

  // Hidden while held (the player got out of the car): the axis must not stick.
  ui.PointerDown(Centre(right), 3);
  EXPECT_FLOAT_EQ(ui.Axis("Steering"), 1);
  // Hiding the button lets go at once; no frame or layout is run before the check.
  right->gameObject().SetActive(false);
  EXPECT_FLOAT_EQ(ui.Axis("Steering"), 0);
  // The finger is still down when its button disappears, so its late lift must pass without
  // effect.
  ui.PointerUp(Centre(right), 3);
  EXPECT_FLOAT_EQ(ui.Axis("Steering"), 0);
  EXPECT_FLOAT_EQ(input.Axis("Steering"), 0);
}

TEST_F(UiFixture, AHoldButtonSlidOffLetsGoAndIsNotPressedAgainOnTheWayBack) {
  auto axisButton = [&](const char* name, float x, const char* axis) {
    auto* b = Place(name, canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {x, 0}, {200, 200})
                  ->AddComponent<OnScreenAxisButton>();
    b->axis = axis;
    // No operation is set for the press, so a total of 10 means released once and not clicked.
    b->onRelease = {"/Target:UiTestCounter.Add(10)"};
    b->onClick = {"/Target:UiTestCounter.Add(100)"};
    return b;
  };
  auto* gas = axisButton("Gas", 300, "Throttle");
  auto* brake = axisButton("Brake", -300, "Brake");
  Settle();
  ui.PointerDown(Centre(gas), 1);
  ui.PointerDown(Centre(brake), 2);
  // The button reaches 100 pixels from its centre each way, so 90 is still inside while the 150
  // further down is not.
  ui.PointerMove(Centre(gas) + Vec2(90, 90), 1);  // still on the button
  EXPECT_FLOAT_EQ(input.Axis("Throttle"), 1);

  ui.PointerMove(Centre(gas) + Vec2(0, 150), 1);  // off it
  EXPECT_FALSE(gas->IsHeld());
  EXPECT_FLOAT_EQ(input.Axis("Throttle"), 0);
  EXPECT_EQ(counter->total, 10);   // released, not clicked
  ui.PointerMove(Centre(gas), 1);  // back on: stays up
  EXPECT_FALSE(gas->IsHeld());
  EXPECT_FLOAT_EQ(input.Axis("Throttle"), 0);
  // Lifting over the button is no click either, because this finger lost its hold when it slid
  // off.
  ui.PointerUp(Centre(gas), 1);
  EXPECT_EQ(counter->total, 10);
  // The other finger's pedal never noticed.
  EXPECT_TRUE(brake->IsHeld());
  EXPECT_FLOAT_EQ(input.Axis("Brake"), 1);
  // A finger that comes down on a pedal again presses it as usual.
  ui.PointerDown(Centre(gas), 1);
  EXPECT_FLOAT_EQ(input.Axis("Throttle"), 1);
}

TEST_F(UiFixture, TwoJoysticksFollowTheirOwnFingers) {
  auto stick = [&](const char* name, Vec2 anchor, float x, const char* ax, const char* ay) {
    GameObject* o = Place(name, canvas, anchor, anchor, {x, -80}, {400, 400});
    auto* j = o->AddComponent<Joystick>();
    j->axisX = ax;
    j->axisY = ay;
    return std::pair{j, o->AddComponent<JoystickPad>()};
  };
  auto [move, movePad] = stick("Move", {0, 1}, 80, "Horizontal", "Vertical");
  auto [look, lookPad] = stick("Look", {1, 1}, -80, "LookX", "LookY");
  Settle();
  // Up on the screen is negative y. The stick's centre is at (280, 800) and the other one's at
  // (1640, 800) on the reference screen.
  ui.PointerDown(Centre(movePad) + Vec2(0, -150), 4);  // up
  ui.PointerDown(Centre(lookPad) + Vec2(150, 0), 9);   // right
  // A finger dragged far over the other stick still steers its own.
  ui.PointerMove(Centre(lookPad) + Vec2(0, -150), 4);
  // inputVector and the input axes are read after a frame, which carries the pads' state over to
  // them.
  engine.Frame(0.02);
  EXPECT_GT(move->inputVector.x, 0.5f);
  EXPECT_GT(look->inputVector.x, 0.5f);
  EXPECT_NEAR(look->inputVector.y, 0, 1e-5);
  ui.PointerUp(Centre(lookPad), 9);
  engine.Frame(0.02);
  EXPECT_FALSE(look->IsHeld());
  EXPECT_EQ(input.Axis("LookX"), 0);
  EXPECT_TRUE(move->IsHeld());
  EXPECT_GT(input.Axis("Horizontal"), 0.5f);
}

TEST_F(UiFixture, JoystickHandleFollowsTheFinger) {
  GameObject* o = Place("Move", canvas, {0, 1}, {0, 1}, {80, -80}, {400, 400});
  auto* stick = o->AddComponent<Joystick>();
  auto* pad = o->AddComponent<JoystickPad>();
  Settle();
  const Vec2 c = Centre(pad);
  const float r = 200;                     // half the rect at 1080p
  ui.PointerDown(c + Vec2(0, -r * 0.5f));  // half way up
  EXPECT_TRUE(stick->IsHeld());
  engine.Frame(0.02);
  // The finger went to negative screen y, while the stick counts up as positive, so the sign is
  // turned on the way.
  EXPECT_GT(stick->inputVector.y, 0.3f);
  EXPECT_NEAR(stick->inputVector.x, 0, 1e-5);
  EXPECT_GT(input.Axis("Vertical"), 0.3f);
  ui.PointerMove(c + Vec2(3 * r, 0));  // far past the rim to the right
  // 600 pixels over a radius of 200 is 3, and the handle is held at the rim, length 1. It moves
  // with the pointer call itself, without waiting for a frame.
  EXPECT_NEAR(pad->handle.x, 1, 1e-5);
  EXPECT_NEAR(pad->handle.y, 0, 1e-5);
  ui.PointerUp(c + Vec2(3 * r, 0));
  EXPECT_FALSE(stick->IsHeld());
  EXPECT_EQ(pad->handle, Vec2(0));
  engine.Frame(0.02);
  EXPECT_EQ(input.Axis("Vertical"), 0);
}

TEST_F(UiFixture, SteeringWheelTurnsWithTheFingerAndSpringsBack) {
  auto* wheel = Place("Wheel", canvas, {0, 1}, {0, 1}, {60, -60}, {400, 400})
                    ->AddComponent<OnScreenSteeringWheel>();
  // Full lock each way, so the quarter turn below gives 90 / 180 = 0.5.
  wheel->maxAngle = 180;
  Settle();
  const Vec2 c = Centre(wheel);
  const float r = 150;
  // Touching the rim does not turn the wheel; it only sets the angle from which the next moves are
  // measured.
  ui.PointerDown(c + Vec2(0, -r));  // top of the wheel
  ui.PointerMove(c + Vec2(r * 0.7071f, -r * 0.7071f));
  ui.PointerMove(c + Vec2(r, 0));  // a quarter turn clockwise: right
  EXPECT_NEAR(wheel->Value(), 0.5f, 1e-3);
  EXPECT_NEAR(ui.Axis("Steering"), 0.5f, 1e-3);
  // Angles are clockwise from the top and go on in steps of 45 degrees. From 180 to -135 is again
  // a step of +45, not -315, so the wheel must not swing back when the angle wraps.
  for (float a : {135.f, 180.f, -135.f, -90.f, -45.f}) {  // on round past full lock
    // Cosine and sine start at the right, so 90 is taken off: a = 90 gives t = 0, the right side.
    // With y downwards, growing angles run clockwise.
    const float t = glm::radians(a - 90);
    ui.PointerMove(c + Vec2(std::cos(t), std::sin(t)) * r);
  }
  // The finger has gone round to 315 degrees, but the wheel stops at its limit of 180.
  EXPECT_FLOAT_EQ(wheel->Value(), 1);
  ui.PointerUp(c);
  // One and a half seconds of frames, enough for the spring to bring it back to the centre.
  for (int i = 0; i < 30; ++i) engine.Frame(0.05);
  EXPECT_FLOAT_EQ(wheel->Value(), 0);
  EXPECT_FLOAT_EQ(ui.Axis("Steering"), 0);
}

TEST_F(UiFixture, ControlSwitchShowsButtonsOrWheel) {
  GameObject* buttons = engine.CreateObject("Buttons", canvas);
  GameObject* wheel = engine.CreateObject("Wheel", canvas);
  auto* sw = engine.CreateObject("Switch", canvas)->AddComponent<SteeringControlSwitch>();
  sw->buttons = buttons;
  sw->wheel = wheel;
  // controlType is left at its default, which shows the buttons; 1 shows the wheel.
  engine.Frame(0.02);
  EXPECT_TRUE(buttons->ActiveSelf());
  EXPECT_FALSE(wheel->ActiveSelf());
  sw->controlType = 1;
  engine.Frame(0.02);
  EXPECT_FALSE(buttons->ActiveSelf());
  EXPECT_TRUE(wheel->ActiveSelf());
  cd::ControlTypeSource buttonsChosen{[] { return 0; }};
  // controlType is still 1, so the buttons coming back proves that a provided source wins over the
  // component's own field.
  engine.Provide(&buttonsChosen);
  engine.Frame(0.02);
  // Withdrawn before the checks, because the source is local to this test while the engine belongs
  // to the fixture and outlives it.
  engine.Provide<cd::ControlTypeSource>(nullptr);
  EXPECT_TRUE(buttons->ActiveSelf());
  EXPECT_FALSE(wheel->ActiveSelf());
}

// Advert card -------------------------------------------------------------------------------

TEST_F(UiFixture, AdvertCardTakesThePointerUntilItCanClose) {
  auto* pedal = Place("Throttle", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {300, 300})
                    ->AddComponent<OnScreenAxisButton>();
  pedal->axis = "Throttle";
  AdCardView card{false, true, 3, "Citydrive Pro", "Watch to continue"};
  int closed = 0;
  // The card is captured by reference, so changes made to it below are what the UI gets at its
  // next query. The second function is the close action and takes the card down itself.
  ui.SetAdCardSource([&] { return card; }, [&] { ++closed, card.up = false; });
  Settle();
  ui.PointerDown(Centre(pedal), 1);
  EXPECT_FLOAT_EQ(ui.Axis("Throttle"), 1);

  card.up = true;
  // The UI notices the card during a frame and lets go of the pedal, though the finger has not
  // lifted.
  engine.Frame(0.02);
  EXPECT_TRUE(ui.AdCard().up);
  EXPECT_FLOAT_EQ(ui.Axis("Throttle"), 0);  // let go when the card came up
  // The pedal lies under the card, so a new finger on it is swallowed.
  ui.PointerDown(Centre(pedal), 2);
  EXPECT_FALSE(pedal->IsHeld());

  const Vec2 close = ui.AdCardCloseRect().Centre();
  ui.PointerDown(close);
  ui.PointerUp(close);
  EXPECT_EQ(closed, 0);  // "Close in 3"
  // No frame runs after this change, so the press on the close button has to work with the current
  // count.
  card.secondsLeft = 0;
  ui.PointerDown(close);
  ui.PointerUp(close);
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(ui.AdCard().up);
  // The close action has already lowered the card, so the pedal answers again at once.
  ui.PointerDown(Centre(pedal), 4);
  EXPECT_TRUE(pedal->IsHeld());
}

// World text --------------------------------------------------------------------------------

TEST_F(UiFixture, WorldTextProjectsWithTheCamera) {
  auto* ahead = engine.CreateObject("Ahead")->AddComponent<Text3D>();
  ahead->gameObject().SetPosition({0, 0, 10});
  ahead->text = "+250";
  auto* behind = engine.CreateObject("Behind")->AddComponent<Text3D>();
  behind->gameObject().SetPosition({0, 0, -10});
  Settle(1280, 720);
  // No view-projection has been given to the UI so far, so world text has nowhere to go on the
  // screen.
  EXPECT_FALSE(ahead->visible);  // no camera yet

  // A camera at the origin looking down +Z (the world is left-handed).
  const Mat4 view = glm::lookAtLH(Vec3(0), Vec3(0, 0, 1), Vec3(0, 1, 0));
  const Mat4 proj = glm::perspectiveLH_NO(glm::radians(60.f), 1280.f / 720.f, 0.1f, 500.f);
  // The view is applied first and the projection second; it has to be set before the layout that
  // places the text.
  ui.SetViewProjection(proj * view);
  ui.Layout(1280, 720);
  EXPECT_TRUE(ahead->visible);
  // A point straight behind the camera would also divide out to the middle of the screen, so it
  // must be rejected by its depth, not by its position.
  EXPECT_FALSE(behind->visible);
  EXPECT_NEAR(ahead->screenPosition.x, 640, 0.5);
  EXPECT_NEAR(ahead->screenPosition.y, 360, 0.5);
  // 0.6 m at 10 m with a 60 degree view over 720 pixels.
  EXPECT_NEAR(ahead->pixelHeight, 0.6f / (10 * std::tan(glm::radians(30.f))) * 360, 0.5);
  // About 37.4 pixels at 10 m. At half the distance the height doubles to about 74.8, which the
  // factor of 1.9 below allows some slack.
  const float nearHeight = ahead->pixelHeight;
  ahead->gameObject().SetPosition({0, 0, 5});
  ui.Layout(1280, 720);
  EXPECT_GT(ahead->pixelHeight, nearHeight * 1.9f);
  EXPECT_EQ(ui.DrawOrder().front(), ahead);
}

}  // namespace
