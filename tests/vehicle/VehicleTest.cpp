// The car on a flat plane: speed readings, acceleration, drift detection, presets, who drives.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <tuple>

#include "platform/core/Engine.h"
#include "platform/core/EngineRunner.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Colliders.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/DriverInput.h"
#include "platform/vehicle/OpponentDriver.h"
#include "platform/vehicle/VehicleController.h"

namespace {

// These tests drive one car over a flat plane in fixed 0.02 s frames and compare its speed, gear,
// slip and drift readings with wide bounds. A fresh engine, physics world and parked car are set
// up for each test. A test writes the car's input fields, steps frames and reads the results back,
// so an input stays in force until it is written again. The preset, the control type, the
// published speed and the drift flag are static and shared by all cars, so what a test changes
// there must be put back.
constexpr double kStep = 0.02;

// Stands in for the player's controls. The transparent comparator std::less<> lets find take the
// string_view without building a string, and an axis that was not set reads 0.
struct FakeInput : cd::DriverInput {
  std::map<std::string, float, std::less<>> axes;
  float Axis(std::string_view n) const override {
    auto it = axes.find(n);
    return it == axes.end() ? 0.f : it->second;
  }
};

class CarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The preset is static and would carry over from one test to the next, so it is reset here and
    // again in TearDown.
    cd::VehicleController::drivingPreset = 0;
    world.Install(engine);
    auto* ground = engine.CreateObject("Ground");
    // The box is 1 high and centred at -0.5, so its top face lies at y = 0, the level the car's
    // start height is measured from.
    ground->SetPosition({0, -0.5f, 0});
    ground->AddComponent<cd::BoxCollider>()->size = {4000, 1, 4000};
    car = MakeCar("Car", {0, 0.75f, 0});
    engine.Frame(kStep);  // activation
  }
  void TearDown() override { cd::VehicleController::drivingPreset = 0; }

  cd::VehicleController* MakeCar(const char* name, cd::Vec3 at) {
    auto* o = engine.CreateObject(name);
    o->SetPosition(at);
    auto* vc = o->AddComponent<cd::VehicleController>();
    // The car must stand with its engine off until StartEngineNow; the settling test and the
    // engine-off test both depend on it.
    vc->engineStartsOnActivation = false;
    return vc;
  }

  void Run(double seconds) {
    // Rounding instead of truncating keeps a quotient that falls just under a whole number from
    // losing a frame: Run(0.5) is 25 frames.
    for (int i = 0, n = static_cast<int>(std::lround(seconds / kStep)); i < n; ++i)
      engine.Frame(kStep);
  }
  cd::Vec3 Velocity() { return car->gameObject().GetComponent<cd::Rigidbody>()->Velocity(); }

  // Full throttle until the speed is reached; returns the time taken, or -1.
  double AccelerateTo(float kmh, double limit = 40) {
    car->StartEngineNow();
    // With player control on, the car is driven from the input axes; it is switched off so that
    // the throttle written below counts.
    car->playerControl = false;
    car->throttleInput = 1;
    for (double t = 0; t < limit; t += kStep) {
      engine.Frame(kStep);
      // The frame has already run when the speed is read, so its step is added: success on the
      // first frame returns 0.02, not 0. Full throttle stays applied on return, and callers that
      // want less must write it themselves.
      if (car->Speed() >= kmh) return t + kStep;
    }
    return -1;
  }
  // Holds a speed with a simple throttle loop, steering straight.
  void Cruise(float kmh, double seconds) {
    for (double t = 0; t < seconds; t += kStep) {
      // Proportional control: full throttle from 5 km/h below the target, fading to none at it. At
      // 58 with a target of 60 it gives 2 / 5 = 0.4. It does not brake, and it needs the engine
      // running and player control off, which AccelerateTo has seen to before each call.
      car->throttleInput = std::clamp((kmh - car->Speed()) / 5.f, 0.f, 1.f);
      engine.Frame(kStep);
    }
  }

  cd::EngineRunner engine;
  // Declared after the engine, so it is destroyed before it.
  cd::PhysicsWorld world;
  cd::VehicleController* car = nullptr;
};

TEST_F(CarTest, SettlesOnItsWheelsAndStaysPut) {
  Run(2);
  // Two seconds after starting at a height of 0.75, all four wheels must carry the car and its
  // body must rest between 0.45 and 0.95.
  EXPECT_EQ(car->WheelsOnGround(), 4);
  EXPECT_LT(car->Speed(), 0.5f);
  EXPECT_NEAR(car->gameObject().Position().y, 0.7f, 0.25f);
  EXPECT_EQ(car->Gear(), 0) << "the engine has not been started";
}

TEST_F(CarTest, ReachesHundredFromRestAtFullThrottle) {
  Run(1);
  const double t = AccelerateTo(100);
  std::printf("0-100 km/h: %.2f s\n", t);
  // AccelerateTo returns -1 when its time limit runs out, so this must stop the test before the
  // bounds below judge a time that does not exist.
  ASSERT_GT(t, 0) << "never reached 100 km/h";
  EXPECT_GT(t, 6.0) << "a 1200 kg hatchback is not a rocket";
  EXPECT_LT(t, 14.0);
  EXPECT_GE(car->Gear(), 2);
  EXPECT_GT(car->Rpm(), car->idleRpm);
}

TEST_F(CarTest, PublishedSpeedIsBodySpeedInKmh) {
  Run(1);
  AccelerateTo(50);
  // The throttle is still fully open from AccelerateTo, so the car gains speed past 50 during this
  // half second.
  Run(0.5);
  // Velocity is in metres per second; 3.6 turns it into km/h. Both published readings may differ
  // from it by 1 %, about 0.5 km/h here.
  const float body = glm::length(Velocity()) * 3.6f;
  EXPECT_NEAR(cd::VehicleController::StaticSpeed, body, body * 0.01f);
  EXPECT_NEAR(car->Speed(), body, body * 0.01f);
  car->throttleInput = 0;
  car->brakeInput = 1;
  double stopped = -1;
  for (double t = 0; t < 5 && stopped < 0; t += kStep) {
    engine.Frame(kStep);
    EXPECT_GE(cd::VehicleController::StaticSpeed, 0.f);
    // Setting the time also ends the loop. That matters because a brake held at a standstill puts
    // the car into reverse, as another test here expects. If the car does not stop within 5 s, the
    // value stays -1 and fails the lower bound.
    if (car->ForwardSpeed() < 0.3f) stopped = t;
  }
  EXPECT_GT(stopped, 0.5) << "brakes stop a car from about 55 km/h, but not at once";
  EXPECT_LT(stopped, 3.0);
}

TEST_F(CarTest, GasCutAndEngineOffGiveNoDrive) {
  Run(1);
  car->playerControl = false;
  // The throttle stays at 1 through all three phases, so only the engine and the gas cut can
  // explain the difference in speed.
  car->throttleInput = 1;
  Run(2);
  EXPECT_LT(car->Speed(), 1.f) << "engine not started";
  car->StartEngineNow();
  car->gasCut = true;
  Run(2);
  EXPECT_LT(car->Speed(), 1.f) << "gas cut";
  car->gasCut = false;
  Run(2);
  EXPECT_GT(car->Speed(), 10.f);
}

TEST_F(CarTest, NoDriftDrivingStraight) {
  Run(1);
  AccelerateTo(80);
  bool drifted = false;
  for (int i = 0; i < 150; ++i) {
    car->throttleInput = std::clamp((80 - car->Speed()) / 5.f, 0.f, 1.f);
    engine.Frame(kStep);
    // The flag describes the current frame only, so it is gathered over all 150 frames (3 s); a
    // single drifting frame is enough to fail.
    drifted = drifted || cd::VehicleController::IsDriftNow;
  }
  EXPECT_FALSE(drifted);
  EXPECT_LT(std::abs(car->RearSlip()), 0.05f);
}

TEST_F(CarTest, NoDriftInALaneChangeAtEighty) {
  Run(1);
  AccelerateTo(80);
  bool drifted = false;
  // One lane to the left and back, over three seconds: a firm but ordinary swerve.
  for (int i = 0; i < 150; ++i) {
    const double t = i * kStep;
    car->throttleInput = std::clamp((80 - car->Speed()) / 5.f, 0.f, 1.f);
    // One full sine wave in 3 s with a peak of 0.6: hardest left at 0.75 s (-0.6), straight at 1.5
    // s, hardest right at 2.25 s (+0.6).
    car->steerInput = -0.6f * static_cast<float>(std::sin(t * 2 * 3.14159265 / 3));
    engine.Frame(kStep);
    drifted = drifted || cd::VehicleController::IsDriftNow;
  }
  EXPECT_FALSE(drifted) << "rear slip " << car->RearSlip();
  EXPECT_GT(car->Speed(), 70.f);
}

TEST_F(CarTest, HandbrakeTurnAtSixtyDrifts) {
  Run(1);
  AccelerateTo(60);
  Cruise(60, 0.5);
  // Checked before the handbrake goes on, so that a drift found below can only come from the turn
  // itself.
  EXPECT_FALSE(cd::VehicleController::IsDriftNow);
  car->throttleInput = 0;
  car->steerInput = 1;
  car->handbrakeInput = 1;
  bool drifted = false;
  float maxSlip = 0;
  // The drift has 60 frames, 1.2 s, to begin, and the loop ends at the first drifting frame. The
  // largest slip is kept only for the failure message.
  for (int i = 0; i < 60 && !drifted; ++i) {
    engine.Frame(kStep);
    drifted = cd::VehicleController::IsDriftNow;
    maxSlip = std::max(maxSlip, std::abs(car->RearSlip()));
  }
  EXPECT_TRUE(drifted) << "largest rear slip " << maxSlip;
}

// The wheel visuals are placed every frame; placing them must not lose the wheels' ground
// contact, or a car with visible wheels reads as airborne and never drifts.
TEST_F(CarTest, WheelVisualsKeepTheGroundContactAndTheDrift) {
  // Pointers to the four reference fields, so that one loop can give each wheel its own object.
  // They are assigned before the car settles, so the contact check below already runs with visuals
  // in place.
  cd::Ref<cd::GameObject>* visuals[] = {&car->wheelFrontLeftVisual, &car->wheelFrontRightVisual,
                                        &car->wheelRearLeftVisual, &car->wheelRearRightVisual};
  for (cd::Ref<cd::GameObject>* v : visuals) *v = engine.CreateObject("Wheel");
  Run(1);
  EXPECT_EQ(car->WheelsOnGround(), 4);
  AccelerateTo(60);
  Cruise(60, 0.5);
  car->throttleInput = 0;
  car->steerInput = 1;
  car->handbrakeInput = 1;
  bool drifted = false;
  for (int i = 0; i < 60 && !drifted; ++i) {
    engine.Frame(kStep);
    drifted = cd::VehicleController::IsDriftNow;
  }
  EXPECT_TRUE(drifted);
}

TEST_F(CarTest, SteeringLockFallsWithSpeed) {
  Run(1);
  const float still = car->MaxSteerAngleNow();
  AccelerateTo(120);
  EXPECT_LT(car->MaxSteerAngleNow(), still * 0.5f);
}

// Full lock at a steady speed for a few seconds: how far the car turned and how much its rear
// slid. Drift lets the rear go; sport grips hardest.
struct TurnResult {
  float headingChange;  // degrees
  float maxRearSlip;
};
class PresetTest : public CarTest {
 protected:
  // The preset is set before the car settles and speeds up, so the whole run happens under it. The
  // measured part is 75 frames, 1.5 s, at full right lock and 0.6 throttle.
  TurnResult Turn(int preset) {
    cd::VehicleController::SetPreset(preset);
    Run(1);
    AccelerateTo(55);
    Cruise(55, 0.5);
    const cd::Vec3 f0 = car->gameObject().Forward();
    TurnResult r{0, 0};
    car->steerInput = 1;
    for (int i = 0; i < 75; ++i) {
      car->throttleInput = 0.6f;
      engine.Frame(kStep);
      r.maxRearSlip = std::max(r.maxRearSlip, std::abs(car->RearSlip()));
    }
    const cd::Vec3 f1 = car->gameObject().Forward();
    // Rounding can push the dot product of two unit vectors just past 1, where acos returns NaN,
    // hence the clamp. The angle has no sign and tops out at 180 degrees: a turn of 200 would read
    // as 160.
    r.headingChange = std::acos(std::clamp(glm::dot(f0, f1), -1.f, 1.f)) * 57.3f;
    return r;
  }
};

TEST_F(PresetTest, NormalPreset) {
  const TurnResult r = Turn(0);
  std::printf("normal: turned %.1f deg, rear slip %.2f\n", r.headingChange, r.maxRearSlip);
  RecordProperty("slip", std::to_string(r.maxRearSlip));
  // The same limit of 0.25 separates the two presets: normal must stay below it and drift must go
  // above it.
  EXPECT_LT(r.maxRearSlip, 0.25f) << "a normal car does not drift in a plain turn";
}

TEST_F(PresetTest, DriftPresetLetsTheRearGo) {
  const TurnResult r = Turn(2);
  std::printf("drift: turned %.1f deg, rear slip %.2f\n", r.headingChange, r.maxRearSlip);
  EXPECT_GT(r.maxRearSlip, 0.25f);
}

// The drill a player learns for a held drift: at about 60 km/h flick the car into a left turn
// with the handbrake, then full throttle and steer into the slide, the more the rear slides the
// more. After four seconds, off the throttle and the wheel straight.
struct DriftDrill {
  float heldSeconds = 0;    // of the four seconds of throttle and counter-steer
  float turnedDegrees = 0;  // heading change over those seconds, every way it turned
  float endsAfter = -1;     // seconds from letting go until the rear grips again; -1 never
};
class DriftTest : public CarTest, public ::testing::WithParamInterface<std::tuple<int, float>> {
 protected:
  float Heading() {
    // Degrees from +Z towards +X, so facing +X reads 90. The result jumps from 180 to -180 behind
    // the car, which Drill has to allow for when it takes differences.
    const cd::Vec3 f = car->gameObject().Forward();
    return std::atan2(f.x, f.z) * 57.2958f;
  }
  // Runs the drill in order: settle, reach 62 km/h, flick with the handbrake, 4 s of throttle and
  // counter-steer, then let go and time the end of the slide. The throttle is closed only for the
  // flick and after letting go.
  DriftDrill Drill(int preset, float counterSteer) {
    cd::VehicleController::SetPreset(preset);
    Run(1);
    AccelerateTo(62);
    Cruise(62, 0.5);
    car->throttleInput = 0;
    car->steerInput = -1;
    car->handbrakeInput = 1;
    // Waits at most 0.6 s for the slide to begin. The handbrake is then held 0.1 s longer, so that
    // the drift is established before it is released.
    for (int i = 0; i < 30 && !cd::VehicleController::IsDriftNow; ++i) engine.Frame(kStep);
    Run(0.1);
    car->handbrakeInput = 0;
    DriftDrill d;
    float last = Heading();
    for (int i = 0; i < 200; ++i) {
      car->throttleInput = 1;
      // Steering follows the slip left by the previous frame. With a counter-steer of 1.2, a slip
      // of 0.5 gives 0.6; with 1.8, a slip of 0.6 would give 1.08 and is held at full lock.
      car->steerInput = std::clamp(counterSteer * car->RearSlip(), -1.f, 1.f);
      engine.Frame(kStep);
      // Adds up drifting frames, so a slide that breaks off and returns counts for both parts.
      if (cd::VehicleController::IsDriftNow) d.heldSeconds += kStep;
      const float h = Heading();
      // The remainder takes out the jump at half a turn: from 179 to -179 the raw difference is
      // -358, which becomes 2. Taking the size of each step makes swings to both sides add up
      // instead of cancelling.
      d.turnedDegrees += std::abs(std::remainder(h - last, 360.f));
      last = h;
    }
    car->throttleInput = 0;
    car->steerInput = 0;
    for (int i = 0; i < 150 && d.endsAfter < 0; ++i) {
      engine.Frame(kStep);
      // Counting from i + 1 makes even an end on the first frame 0.02 s, so a real end is above 0
      // and differs from the -1 that means the drift outlasted the 3 s watched.
      if (!cd::VehicleController::IsDriftNow) d.endsAfter = (i + 1) * kStep;
    }
    return d;
  }
};

// The drift preset holds the slide for a wide range of counter-steer (how hard the thumb
// reacts); normal catches it whatever the player does. Nothing spins.
TEST_P(DriftTest, HeldWithThrottleAndCounterSteer) {
  const auto [preset, counterSteer] = GetParam();
  const DriftDrill d = Drill(preset, counterSteer);
  std::printf(
      "preset %d, counter-steer %.1f: drift held %.2f s of 4, turned %.0f deg, ends %.2f s "
      "after letting go\n",
      preset, counterSteer, d.heldSeconds, d.turnedDegrees, d.endsAfter);
  // One full circle is 360 degrees, so this leaves 40 more for a held slide before it counts as a
  // spin.
  EXPECT_LT(d.turnedDegrees, 400) << "spun";
  EXPECT_GT(d.endsAfter, 0) << "letting go ends the drift";
  EXPECT_LT(d.endsAfter, 2.5f);
  if (preset == cd::VehicleController::kDrift) {
    EXPECT_GE(d.heldSeconds, 3);
  } else if (preset == cd::VehicleController::kNormal) {
    EXPECT_LT(d.heldSeconds, 1);
  }
}
// Every preset meets every counter-steer strength, nine runs in all. Preset 1 is held only to the
// limits shared by all three.
INSTANTIATE_TEST_SUITE_P(Presets, DriftTest,
                         ::testing::Combine(::testing::Values(0, 1, 2),
                                            ::testing::Values(0.7f, 1.2f, 1.8f)));

TEST_F(CarTest, PresetsChangeGripAndSteering) {
  float lock[3];
  for (int p = 0; p < 3; ++p) {
    cd::VehicleController::SetPreset(p);
    // No frame runs between the two calls, so a preset has to take effect at once.
    lock[p] = car->MaxSteerAngleNow();
  }
  EXPECT_NE(lock[0], lock[1]);
  EXPECT_NE(lock[0], lock[2]);
  cd::VehicleController::SetPreset(7);
  EXPECT_EQ(cd::VehicleController::drivingPreset, 2) << "out of range is ignored";
  cd::VehicleController::SetControlType(1);
  EXPECT_EQ(cd::VehicleController::controlType, cd::ControlType::SteeringWheel);
  cd::VehicleController::SetControlType(5);
  EXPECT_EQ(cd::VehicleController::controlType, cd::ControlType::SteeringWheel);
  // The control type is static and TearDown resets only the preset, so it is put back here for the
  // tests that follow.
  cd::VehicleController::SetControlType(0);
}

TEST_F(CarTest, PlayerControlReadsAxesOnlyWhenOn) {
  FakeInput input;
  input.axes["Throttle"] = 1;
  input.axes["Steering"] = -1;
  engine.Provide<cd::DriverInput>(&input);
  car->StartEngineNow();
  car->playerControl = false;
  Run(2);
  EXPECT_LT(car->Speed(), 1.f) << "player input ignored while player control is off";
  // The axis holds 1 but must not reach the car's own throttle field while player control is off.
  EXPECT_EQ(car->throttleInput, 0.f);
  car->playerControl = true;
  Run(2);
  EXPECT_GT(car->Speed(), 10.f);
  EXPECT_LT(car->SteerAngle(), -1.f) << "Steering -1 turns left";
}

TEST_F(CarTest, ReversesWithTheBrakeHeldAtAStandstill) {
  Run(1);
  car->StartEngineNow();
  car->playerControl = false;
  car->brakeInput = 1;
  Run(3);
  EXPECT_EQ(car->Gear(), -1);
  EXPECT_LT(car->ForwardSpeed(), -1.f);
}

TEST_F(CarTest, WheelVisualsFollowTheWheels) {
  auto* w = engine.CreateObject("WheelFL", &car->gameObject());
  car->wheelFrontLeftVisual = w;
  Run(1);
  // Turns the world offset back into the car's own frame, so the comparison with the wheel's
  // mounting point holds even if the car has moved or tilted while settling.
  const cd::Vec3 local =
      glm::inverse(car->gameObject().Rotation()) * (w->Position() - car->gameObject().Position());
  EXPECT_NEAR(local.x, car->wheelFrontLeft.x, 0.01f);
  EXPECT_NEAR(local.z, car->wheelFrontLeft.z, 0.01f);
  // The visual must sit below the mounting point rather than on it.
  EXPECT_LT(local.y, car->wheelFrontLeft.y);
}

TEST_F(CarTest, FindActiveControllerSkipsSwitchedOffCars) {
  EXPECT_EQ(cd::FindActiveController(engine), car);
  car->gameObject().SetActive(false);
  // The second car is made after the first is switched off, and a frame activates it before the
  // search.
  auto* other = MakeCar("Other", {10, 0.75f, 0});
  engine.Frame(kStep);
  EXPECT_EQ(cd::FindActiveController(engine), other);
}

TEST_F(CarTest, OpponentFollowsAClosedRouteAndPassesEveryWaypoint) {
  auto* opp = car->gameObject().AddComponent<cd::OpponentDriver>();
  const cd::Vec3 points[] = {{0, 0, 60}, {50, 0, 90}, {100, 0, 50}, {60, 0, -20}};
  for (int i = 0; i < 4; ++i) {
    auto* wp = engine.CreateObject("WP" + std::to_string(i));
    wp->SetPosition(points[i]);
    opp->waypoints.push_back(wp);
  }
  opp->allowToDrive = false;
  Run(3);
  EXPECT_LT(car->Speed(), 1.f) << "held at the start";
  EXPECT_FALSE(car->playerControl);
  opp->allowToDrive = true;
  for (int i = 0; i < 4000 && opp->Passed() < 9; ++i) engine.Frame(kStep);
  EXPECT_GE(opp->Passed(), 9) << "two laps and a bit";
  // Nine passes over four points are two laps (8) and one more, so the next index is 9 mod 4 = 1.
  // The loop stops as soon as the count reaches nine, before the index can move on.
  EXPECT_EQ(opp->NextWaypoint(), 1);
  cd::AllowToDrive(*car, false);
  Run(6);
  EXPECT_LT(car->Speed(), 1.f);
}

}  // namespace
