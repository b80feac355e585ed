/*
 * Checks how key, mouse, gamepad and on-screen values become named axes, and how a joystick feeds
 * and follows them. Events are built by hand and passed straight to HandleEvent, so no window or
 * device is needed. Input keeps a value per source and reports the one with the largest magnitude;
 * buttons are read from the same axes, with press and release edges that last until EndFrame. The
 * joystick tests share a scene in which the engine's frames end those edges and update the stick.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/EngineRunner.h"
#include "platform/input/Input.h"
#include "platform/input/Joystick.h"

namespace cd {
namespace {

// SDL_Event is a union, so it is zeroed before the fields are set. A repeat carries the same type
// as a real press and differs only in its flag.
SDL_Event Key(SDL_Scancode key, bool down, bool repeat = false) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.scancode = key;
  e.key.repeat = repeat ? 1 : 0;
  return e;
}

// The value is SDL's raw signed 16-bit range, so scaling and dead zone are left to Input. A
// trigger uses only the positive half.
SDL_Event PadAxis(SDL_GameControllerAxis axis, int16_t value) {
  SDL_Event e{};
  e.type = SDL_CONTROLLERAXISMOTION;
  e.caxis.axis = static_cast<uint8_t>(axis);
  e.caxis.value = value;
  return e;
}

SDL_Event PadButton(SDL_GameControllerButton button, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
  e.cbutton.button = static_cast<uint8_t>(button);
  return e;
}

TEST(Input, EachSourceKeepsItsValueAndTheLargestWins) {
  Input input;
  EXPECT_EQ(input.Axis("Throttle"), 0.0f) << "an axis nothing fed";
  // Without a source named, the value counts as on-screen. It is kept while the key is down, which
  // is why 0.6 comes back once the key goes up.
  input.SetAxis("Throttle", 0.6f);  // the on-screen pedal
  input.HandleEvent(Key(SDL_SCANCODE_W, true));
  EXPECT_EQ(input.Axis("Throttle"), 1.0f);
  input.HandleEvent(Key(SDL_SCANCODE_W, false));
  EXPECT_EQ(input.Axis("Throttle"), 0.6f) << "letting go of the key keeps the pedal";

  input.SetAxis("Steering", 0.3f, InputSource::Gamepad);
  input.SetAxis("Steering", -0.8f, InputSource::Screen);
  EXPECT_EQ(input.Axis("Steering"), -0.8f) << "by magnitude, not by sign";
  // Clears the -0.8 of this one source, so the gamepad's 0.3, hidden until now, shows again.
  input.ReleaseAll(InputSource::Screen);
  EXPECT_EQ(input.Axis("Steering"), 0.3f);
}

TEST(Input, ButtonEdgesLastUntilTheEndOfTheFrame) {
  Input input;
  input.SetAxis("CarHorn", 0.4f);
  EXPECT_FALSE(input.Button("CarHorn")) << "0.5 and below is not held";
  input.SetAxis("CarHorn", 1);
  EXPECT_TRUE(input.Button("CarHorn"));
  EXPECT_TRUE(input.ButtonDown("CarHorn"));
  EXPECT_FALSE(input.ButtonUp("CarHorn"));
  // EndFrame drops the edges but not the value: the horn is still held, only no longer newly
  // pressed.
  input.EndFrame();
  EXPECT_TRUE(input.Button("CarHorn"));
  EXPECT_FALSE(input.ButtonDown("CarHorn"));
  input.SetAxis("CarHorn", 0);
  EXPECT_TRUE(input.ButtonUp("CarHorn"));
  input.EndFrame();
  EXPECT_FALSE(input.ButtonUp("CarHorn"));

  // A tap shorter than a frame still reports both edges.
  input.SetAxis("ExitCar", 1);
  // Both edges must be stored apart from the held state. Comparing the state at the two ends of
  // the frame would miss this tap.
  input.SetAxis("ExitCar", 0);
  EXPECT_TRUE(input.ButtonDown("ExitCar"));
  EXPECT_TRUE(input.ButtonUp("ExitCar"));
  EXPECT_FALSE(input.Button("ExitCar"));
}

TEST(Input, OnTheEngineEdgesEndWithEachFrame) {
  EngineRunner engine;
  // Declared after the engine, so it is destroyed first. Passing the engine registers the input
  // there, which is how Of finds it and how Frame ends its edges.
  Input input(engine);
  EXPECT_EQ(&Input::Of(engine), &input);
  input.SetAxis("Pause", 1);
  EXPECT_TRUE(input.ButtonDown("Pause"));
  engine.Frame(0.02);
  EXPECT_FALSE(input.ButtonDown("Pause"));

  // An engine that was given no input falls back to a shared one, and asking twice must give the
  // same object.
  Engine bare;
  Input& fallback = Input::Of(bare);
  EXPECT_EQ(&Input::Of(bare), &fallback) << "the process-wide input, provided once";
  EXPECT_NE(&fallback, &input);
}

TEST(Input, KeysMapToTheirAxes) {
  struct Case {
    SDL_Scancode key;
    const char* axis;
    float value;
  };
  const Case cases[] = {
      {SDL_SCANCODE_UP, "Throttle", 1},     {SDL_SCANCODE_S, "Brake", 1},
      {SDL_SCANCODE_LEFT, "Steering", -1},  {SDL_SCANCODE_D, "Steering", 1},
      {SDL_SCANCODE_A, "Horizontal", -1},   {SDL_SCANCODE_DOWN, "Vertical", -1},
      {SDL_SCANCODE_SPACE, "Handbrake", 1}, {SDL_SCANCODE_H, "CarHorn", 1},
      {SDL_SCANCODE_F, "ExitCar", 1},       {SDL_SCANCODE_RETURN, "ExitCar", 1},
      {SDL_SCANCODE_ESCAPE, "Pause", 1},    {SDL_SCANCODE_P, "Pause", 1},
      {SDL_SCANCODE_LSHIFT, "WalkNow", 1},
  };
  for (const Case& c : cases) {
    // A new input for each case, so no key from an earlier one can add to the axis under test.
    Input input;
    input.HandleEvent(Key(c.key, true));
    EXPECT_EQ(input.Axis(c.axis), c.value) << SDL_GetScancodeName(c.key);
    input.HandleEvent(Key(c.key, false));
    EXPECT_EQ(input.Axis(c.axis), 0.0f) << SDL_GetScancodeName(c.key);
  }
}

TEST(Input, KeysCombineAndRepeatsAndFocusLossAreHandled) {
  Input input;
  input.HandleEvent(Key(SDL_SCANCODE_LEFT, true));
  // Opposite keys add up: -1 + 1 = 0. Letting go of one leaves the full value of the other.
  input.HandleEvent(Key(SDL_SCANCODE_RIGHT, true));
  EXPECT_EQ(input.Axis("Steering"), 0.0f) << "both ways at once";
  input.HandleEvent(Key(SDL_SCANCODE_LEFT, false));
  EXPECT_EQ(input.Axis("Steering"), 1.0f);
  input.HandleEvent(Key(SDL_SCANCODE_UP, true));
  input.HandleEvent(Key(SDL_SCANCODE_W, true));
  EXPECT_EQ(input.Axis("Throttle"), 1.0f) << "two keys for one axis do not add past 1";
  // Ends the edge of the real press. Otherwise ButtonDown would still be true from it and say
  // nothing about the repeat.
  input.EndFrame();
  input.HandleEvent(Key(SDL_SCANCODE_W, true, /*repeat=*/true));
  EXPECT_FALSE(input.ButtonDown("Throttle")) << "key repeat is not a new press";

  // The key releases may go to another window after this, so all held keys are dropped here.
  // Without that, the car would keep its throttle.
  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  input.HandleEvent(focus);
  EXPECT_EQ(input.Axis("Throttle"), 0.0f);
  EXPECT_EQ(input.Axis("Steering"), 0.0f);
  // The key no longer counts as held, so its release must not take anything away and push the axis
  // below zero.
  input.HandleEvent(Key(SDL_SCANCODE_UP, false));  // the late release changes nothing
  EXPECT_EQ(input.Axis("Throttle"), 0.0f);
}

TEST(Input, MouseLookIsMotionPerFrame) {
  Input input;
  SDL_Event m{};
  m.type = SDL_MOUSEMOTION;
  m.motion.xrel = 10;
  m.motion.yrel = -5;
  input.HandleEvent(m);
  EXPECT_EQ(input.Axis("LookX"), 0.0f) << "moving the pointer over the screen does not look";
  // Looking needs the right button held during the motion. The first event had no button, so it
  // added nothing.
  m.motion.state = SDL_BUTTON_RMASK;  // dragged with the right button
  input.HandleEvent(m);
  input.HandleEvent(m);
  // Two events of 10 pixels at 0.1 each make 2.0. Vertically, twice -5 gives 1.0, because SDL
  // counts y downward and the sign is turned.
  EXPECT_FLOAT_EQ(input.Axis("LookX"), 2.0f);
  EXPECT_FLOAT_EQ(input.Axis("LookY"), 1.0f) << "moving the mouse up looks up";
  input.EndFrame();
  EXPECT_EQ(input.Axis("LookX"), 0.0f);
}

TEST(Input, GamepadSticksTriggersAndButtons) {
  Input input;
  input.HandleEvent(PadAxis(SDL_CONTROLLER_AXIS_LEFTX, -32767));
  // About half of the range. SDL reports a stick pushed up as negative, so the sign is turned to
  // give 0.5.
  input.HandleEvent(PadAxis(SDL_CONTROLLER_AXIS_LEFTY, -16384));
  input.HandleEvent(PadAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767));
  // 3000 of 32767 is about 0.09 and must read as exactly zero, so that a worn trigger does not
  // drag the brake.
  input.HandleEvent(PadAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 3000));  // inside the dead zone
  EXPECT_FLOAT_EQ(input.Axis("Steering"), -1.0f);
  EXPECT_FLOAT_EQ(input.Axis("Horizontal"), -1.0f);
  EXPECT_NEAR(input.Axis("Vertical"), 0.5f, 1e-3f) << "stick pushed up walks forward";
  EXPECT_FLOAT_EQ(input.Axis("Throttle"), 1.0f);
  EXPECT_EQ(input.Axis("Brake"), 0.0f);
  input.HandleEvent(PadButton(SDL_CONTROLLER_BUTTON_Y, true));
  EXPECT_TRUE(input.ButtonDown("ExitCar"));
  input.HandleEvent(PadButton(SDL_CONTROLLER_BUTTON_Y, false));
  EXPECT_FALSE(input.Button("ExitCar"));
  // Divided by 32767 this would be slightly past -1, so the result has to be cut to the range.
  input.HandleEvent(PadAxis(SDL_CONTROLLER_AXIS_LEFTX, -32768));  // the one value past -32767
  EXPECT_FLOAT_EQ(input.Axis("Steering"), -1.0f);
}

class JoystickScene : public ::testing::Test {
 protected:
  // The input is tied to the engine before the stick exists, and one frame lets the stick start
  // before a test touches it.
  JoystickScene() : input(engine) {
    stick = engine.CreateObject("MoveJoystick")->AddComponent<Joystick>();
    engine.Frame(0.02);
  }
  EngineRunner engine;
  Input input;
  Joystick* stick = nullptr;
};

TEST_F(JoystickScene, DeadZoneRescalesAndTheAxesFollow) {
  stick->deadZone = 0.2f;
  // Beyond the dead zone the length is rescaled to start at 0, so there is no jump at its edge.
  // The touch at (0.1, 0.1) has length 0.14, which is below 0.2 and gives nothing.
  struct Case {
    Vec2 touch;
    Vec2 input;
  };
  const Case cases[] = {
      {{0.1f, 0.1f}, {0, 0}},    // inside the dead zone
      {{0, 0.6f}, {0, 0.5f}},    // (0.6 - 0.2) / 0.8
      {{0, 1}, {0, 1}},          // full
      {{3, 0}, {1, 0}},          // past the rim: cut to the rim
      {{-0.6f, 0}, {-0.5f, 0}},  //
  };
  for (const Case& c : cases) {
    stick->SetTouch(c.touch);
    EXPECT_NEAR(stick->inputVector.x, c.input.x, 1e-5f) << c.touch.x << "," << c.touch.y;
    EXPECT_NEAR(stick->inputVector.y, c.input.y, 1e-5f) << c.touch.x << "," << c.touch.y;
    // No frame runs here: SetTouch feeds the axes at once, and so does Release below.
    EXPECT_NEAR(input.Axis("Horizontal"), c.input.x, 1e-5f);
    EXPECT_NEAR(input.Axis("Vertical"), c.input.y, 1e-5f);
  }
  stick->Release();
  EXPECT_EQ(stick->inputVector, Vec2(0));
  EXPECT_EQ(input.Axis("Vertical"), 0.0f);
  EXPECT_FALSE(stick->IsHeld());
}

TEST_F(JoystickScene, ScriptsMayEditTheInputAndHidingReleases) {
  stick->axisX = "LookX";
  stick->axisY = "";
  stick->SetTouch(Vec2(0.7f, 0.7f));
  // The next frame must feed the axes from inputVector as it now stands. Going back to the touch
  // would undo the script's edit.
  stick->inputVector.y = 0;  // what a look joystick's own script does
  engine.Frame(0.02);
  EXPECT_GT(input.Axis("LookX"), 0.5f);
  EXPECT_EQ(input.Axis("Vertical"), 0.0f) << "no axis named, none fed";

  // A hidden stick gets no release from the finger, so hiding has to clear both the vector and the
  // axis itself, without waiting for a frame.
  stick->gameObject().SetActive(false);
  EXPECT_EQ(input.Axis("LookX"), 0.0f);
  EXPECT_EQ(stick->inputVector, Vec2(0));
}

}  // namespace
}  // namespace cd

namespace cd {
namespace {

TEST_F(JoystickScene, KeysAndPadStandInForTheFingerUntilItTouches) {
  stick->axisX = stick->axisY = "";  // the city's sticks feed nothing, scripts read them
  stick->deviceAxisX = "Horizontal";
  stick->deviceAxisY = "Vertical";
  input.HandleEvent(Key(SDL_SCANCODE_W, true));
  input.HandleEvent(Key(SDL_SCANCODE_D, true));
  engine.Frame(0.02);
  // W and D give (1, 1), which has length 1.414. Cut to length 1, each part becomes 0.7071.
  EXPECT_NEAR(stick->inputVector.x, 0.7071f, 1e-3f) << "a diagonal is no longer than the rim";
  EXPECT_NEAR(stick->inputVector.y, 0.7071f, 1e-3f);

  // Both keys are still down here, so the result shows that they are ignored and not mixed in.
  stick->SetTouch({-1, 0});
  engine.Frame(0.02);
  EXPECT_EQ(stick->inputVector, Vec2(-1, 0)) << "the finger wins while it holds the handle";
  stick->Release();
  input.HandleEvent(Key(SDL_SCANCODE_W, false));
  input.HandleEvent(Key(SDL_SCANCODE_D, false));
  input.SetAxis("Vertical", -0.5f);  // what a runner event sets
  engine.Frame(0.02);
  EXPECT_EQ(stick->inputVector, Vec2(0, -0.5f));
}

TEST_F(JoystickScene, FollowingTheAxisItFeedsDoesNotHoldItsOwnValue) {
  // The stick now reads the axis it also writes. If it took its own -1 back as input, the axis
  // would stay there after the key went up.
  stick->deviceAxisX = "Horizontal";  // also its axisX
  input.HandleEvent(Key(SDL_SCANCODE_A, true));
  engine.Frame(0.02);
  EXPECT_EQ(stick->inputVector.x, -1.0f);
  input.HandleEvent(Key(SDL_SCANCODE_A, false));
  engine.Frame(0.02);
  EXPECT_EQ(stick->inputVector.x, 0.0f);
  EXPECT_EQ(input.Axis("Horizontal"), 0.0f);
}

TEST(Input, OnFootKeysMouseLookAndATakenPress) {
  Input input;
  struct Case {
    SDL_Scancode key;
    const char* axis;
    float value;
  };
  const Case cases[] = {{SDL_SCANCODE_Q, "LookX", -1},
                        {SDL_SCANCODE_E, "LookX", 1},
                        {SDL_SCANCODE_SPACE, "Shoot", 1},
                        {SDL_SCANCODE_X, "Punch", 1},
                        {SDL_SCANCODE_RETURN, "ExitCar", 1}};
  for (const Case& c : cases) {
    input.HandleEvent(Key(c.key, true));
    EXPECT_EQ(input.Axis(c.axis), c.value) << c.axis;
    // The same input serves all cases, so each key must be let go before the next one is tried.
    input.HandleEvent(Key(c.key, false));
    EXPECT_EQ(input.Axis(c.axis), 0.0f) << c.axis;
  }
  // Mouse motion is per frame and does not cancel a turn key held at the same time.
  input.HandleEvent(Key(SDL_SCANCODE_E, true));
  SDL_Event m{};
  m.type = SDL_MOUSEMOTION;
  m.motion.state = SDL_BUTTON_RMASK;
  m.motion.xrel = -30;
  input.HandleEvent(m);
  // 30 pixels left give -3, which beats the key's 1 by magnitude. The two are not added, or this
  // would be -2, and motion is not cut to 1.
  EXPECT_FLOAT_EQ(input.Axis("LookX"), -3.0f);
  input.EndFrame();
  EXPECT_EQ(input.Axis("LookX"), 1.0f) << "the key still holds after the motion ends";

  input.HandleEvent(PadButton(SDL_CONTROLLER_BUTTON_X, true));
  // Taking the press uses up its edge, so of several readers in one frame only the first acts on
  // it. The held state is not affected.
  EXPECT_TRUE(input.TakeButtonDown("Punch"));
  EXPECT_FALSE(input.TakeButtonDown("Punch")) << "a press is taken once";
  EXPECT_TRUE(input.Button("Punch")) << "still held";
  // DeviceAxis looks at real devices only, so a gamepad value counts, while the default on-screen
  // source used for the brake does not.
  input.SetAxis("Shoot", 1, InputSource::Gamepad);
  EXPECT_EQ(input.DeviceAxis("Shoot"), 1.0f);
  input.SetAxis("Brake", 1);
  EXPECT_EQ(input.DeviceAxis("Brake"), 0.0f) << "on-screen values are left out";
}

}  // namespace
}  // namespace cd
