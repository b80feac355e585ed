// Fingers on the plate highway as a phone delivers them: SDL finger events pushed into a real
// (hidden) window's queue and pumped by the display, positions in 0..1 of the window. Two thumbs
// steer and drive at once, each control belongs to its own finger, a thumb that slides off a
// pedal lets it go, and a tap on the pause button pauses.
#include <SDL.h>

#include <string>

#include "Scripts/OnFoot/OnFootTouchController.h"
#include "platform/app_platform/Display.h"
#include "platform/render/Renderer.h"
#include "platform/vehicle/VehicleController.h"
#include "tests/e2e_highway/PlayFixture.h"

namespace e2e {
namespace {

// A 19.5:9 phone's shape, small: nothing is drawn, only the shape matters.
constexpr int kWidth = 585, kHeight = 270;
constexpr int kCity = 4;

struct Fingers : PlayFixture {
  void SetUp() override {
    PlayFixture::SetUp();
    ASSERT_TRUE(game->OpenDisplay(/*hidden=*/true, kWidth, kHeight))
        << "no OpenGL window (the test environment sets SDL_VIDEODRIVER=offscreen)";
    engine().RemoveSubsystem(game->renderer());  // the events are the point, not the pictures
    Play(kPlateHighway);
  }
  /// Loads the level and waits until its car is live (the level manager finds the car's
  /// controller after half a second).
  void Play(int scene) {
    ASSERT_TRUE(engine().LoadSceneNow(scene));
    botDrives = false;
    // The window's shape, as the first drawn frame lays it out.
    game->ui().Layout(game->display()->Width(), game->display()->Height());
    Run(45);
    car = PlayerCar() ? PlayerCar()->GetComponent<cd::VehicleController>() : nullptr;
    ASSERT_NE(car, nullptr);
  }
  /// A finger's tap on the control at `path`.
  void TapWith(SDL_FingerID finger, const std::string& path) {
    const cd::Vec2 at = Spot(path);
    Push(SDL_FINGERDOWN, finger, at);
    Push(SDL_FINGERUP, finger, at);
  }
  void TearDown() override {
    if (game && game->renderer()) engine().AddSubsystem(game->renderer());
    PlayFixture::TearDown();
  }

  /// The centre of the control at `path` in 0..1 of the window.
  cd::Vec2 Spot(const std::string& path) {
    game->ui().Layout(game->display()->Width(), game->display()->Height());
    cd::GameObject* o = At(path);
    EXPECT_TRUE(o && o->ActiveInScene()) << "nothing on screen at " << path;
    if (!o) return {-1, -1};
    const cd::Vec2 c = o->GetComponent<cd::UiRect>()->screenRect.Centre();
    return {c.x / float(game->display()->Width()), c.y / float(game->display()->Height())};
  }
  void Push(Uint32 type, SDL_FingerID finger, cd::Vec2 at) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;  // a touch screen, not SDL's copy of the mouse
    e.tfinger.fingerId = finger;
    e.tfinger.x = at.x;
    e.tfinger.y = at.y;
    e.tfinger.pressure = 1;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  }
  /// The display hands the queued events on, then the frame runs, as in the runner's loop.
  void PumpAndRun(int frames) {
    for (int i = 0; i < frames && !HasFatalFailure(); ++i) {
      ASSERT_TRUE(game->display()->PumpEvents());
      Frame();
    }
  }

  cd::VehicleController* car = nullptr;
};

TEST_F(Fingers, TwoThumbsSteerAndDriveAndEachLetsGoOfItsOwn) {
  const cd::Vec2 right = Spot("/Canvas/Controls/SteerButtons/Right");
  const cd::Vec2 gas = Spot("/Canvas/Controls/Gas");
  Push(SDL_FINGERDOWN, 11, right);
  Push(SDL_FINGERDOWN, 12, gas);
  PumpAndRun(60);
  EXPECT_FLOAT_EQ(car->steerInput, 1);
  EXPECT_FLOAT_EQ(car->throttleInput, 1);
  EXPECT_GT(car->SteerAngle(), 1);
  EXPECT_GT(car->Speed(), 10);

  Push(SDL_FINGERUP, 11, right);  // the steering thumb lifts
  PumpAndRun(2);
  EXPECT_FLOAT_EQ(car->steerInput, 0);
  EXPECT_FLOAT_EQ(car->throttleInput, 1);

  // The other thumb slides off the pedal towards the middle of the screen and back.
  Push(SDL_FINGERMOTION, 12, {0.5f, gas.y});
  PumpAndRun(2);
  EXPECT_FLOAT_EQ(car->throttleInput, 0);
  Push(SDL_FINGERMOTION, 12, gas);
  PumpAndRun(2);
  EXPECT_FLOAT_EQ(car->throttleInput, 0) << "a pedal is pressed only by a finger coming down on it";
  Push(SDL_FINGERUP, 12, gas);
  PumpAndRun(1);
  EXPECT_FLOAT_EQ(car->throttleInput, 0);
}

TEST_F(Fingers, ATapOnThePauseButtonPausesWhileTheOtherThumbHoldsThePedal) {
  const cd::Vec2 gas = Spot("/Canvas/Controls/Gas");
  const cd::Vec2 pause = Spot("/Canvas/PauseButton");
  Push(SDL_FINGERDOWN, 3, gas);
  PumpAndRun(10);
  ASSERT_FLOAT_EQ(car->throttleInput, 1);
  // A tap that slides off before it lifts is no tap.
  Push(SDL_FINGERDOWN, 4, pause);
  Push(SDL_FINGERMOTION, 4, {0.5f, 0.5f});
  Push(SDL_FINGERUP, 4, {0.5f, 0.5f});
  PumpAndRun(2);
  EXPECT_EQ(engine().time.timeScale, 1);
  EXPECT_FALSE(Active("/Canvas/PausePanel"));

  TapWith(4, "/Canvas/PauseButton");
  PumpAndRun(2);
  EXPECT_EQ(engine().time.timeScale, 0);
  EXPECT_TRUE(Active("/Canvas/PausePanel"));
  // The thumb lifts from under the panel: the pedal lets go all the same (the car, frozen, reads
  // it when the game resumes).
  Push(SDL_FINGERUP, 3, gas);
  PumpAndRun(1);
  EXPECT_FLOAT_EQ(game->input().Axis("Throttle"), 0);
}

TEST_F(Fingers, OnFootOneThumbWalksAndTheOtherLooksRound) {
  Play(kCity);
  TapWith(1, "/Canvas/CarHUD/ExitCar");
  PumpAndRun(30);
  ASSERT_TRUE(Active("/Canvas/OnFootHUD"));
  cd::GameObject* walker = At("/OnFootPlayer");
  ASSERT_TRUE(walker && walker->ActiveInScene());
  const cd::Vec3 from = walker->Position();
  const cd::GameObject* pad = At("/Canvas/OnFootHUD/MoveJoystick");
  const float reach = 0.5f * pad->GetComponent<cd::UiRect>()->screenRect.Size().y /
                      float(game->display()->Height());
  const cd::Vec2 move = Spot("/Canvas/OnFootHUD/MoveJoystick");
  const cd::Vec2 look = Spot("/Canvas/OnFootHUD/LookJoystick");
  Push(SDL_FINGERDOWN, 21, move);
  Push(SDL_FINGERMOTION, 21, move - cd::Vec2(0, reach));  // all the way up: walk ahead
  Push(SDL_FINGERDOWN, 22, look);
  // Past the rim and off the pad: the thumb keeps its stick, held at the rim.
  Push(SDL_FINGERMOTION, 22, look + cd::Vec2(0.2f, 0));
  PumpAndRun(60);
  EXPECT_GT(OnFootTouchController::move.y, 0.8f);
  EXPECT_GT(OnFootTouchController::mouse.x, 0.8f);
  EXPECT_GT(glm::length(walker->Position() - from), 1) << "the walker did not walk";

  Push(SDL_FINGERUP, 22, look + cd::Vec2(0.2f, 0));
  PumpAndRun(2);
  EXPECT_EQ(OnFootTouchController::mouse.x, 0);
  EXPECT_GT(OnFootTouchController::move.y, 0.8f) << "lifting the look thumb stopped the walk";
  Push(SDL_FINGERUP, 21, move);
  PumpAndRun(2);
  EXPECT_EQ(OnFootTouchController::move, cd::Vec2(0));
}

}  // namespace
}  // namespace e2e
