#pragma once
// The drivable car, on Bullet's raycast vehicle. The chassis is the Rigidbody and the colliders
// of the controller's object (a Rigidbody and a box the size of a hatchback are added when the
// level data gives none). Defaults are a 1200 kg rear-driven hatchback.
//
//   auto* car = engine.CreateObject("Car");
//   auto* vc = car->AddComponent<cd::VehicleController>();
//   vc->StartEngineNow();
//   vc->playerControl = false;   // scripts drive it
//   vc->throttleInput = 1;
//
// Inputs take effect at the next physics tick. With playerControl on, every physics tick reads
// the axes "Throttle", "Brake", "Steering", "Handbrake" from the DriverInput service into the
// inputs; with it off the inputs are whatever scripts last wrote. Holding the brake while
// (nearly) stopped drives backwards, unless the handbrake is held too (brake + handbrake is how
// scripts park a car); the throttle then brakes.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameState.h"
#include "platform/core/Math.h"

class btRaycastVehicle;
class btRigidBody;

namespace cd {

class Engine;
class PhysicsWorld;
class Rigidbody;

enum class ControlType : int32_t { TouchButtons = 0, SteeringWheel = 1 };
enum class DriveType : int32_t { Front = 0, Rear = 1, All = 2 };

class VehicleController : public Component {
  CD_COMPONENT(VehicleController)
 public:
  static void Declare(Fields<VehicleController>& f);

  // Game state, written by every live controller on each of its frame ticks ---------------------
  /// km/h: the body's speed × 3.6, taken at the controller's physics tick. Never negative.
  CD_STATE(float, StaticSpeed);
  /// True while the rear wheels slide sideways: the mean of the two rear wheels' slip (with its
  /// sign) exceeds 0.25 in magnitude. A wheel's slip is the speed of its ground contact point
  /// along the wheel's axle divided by max(contact point speed, 1 m/s), refreshed at every
  /// physics tick; a wheel off the ground counts 0. See RearSlip().
  CD_STATE(bool, IsDriftNow);

  // App-wide choices, kept for the run of the app (the menu sets them); registered with the game
  // state so that a fresh start (GameState::ResetAll) forgets them too --------------------------
  CD_STATE(ControlType, controlType);  // starts at touch buttons
  CD_STATE(int, drivingPreset);        // starts at normal
  enum Preset : int { kNormal = 0, kSport = 1, kDrift = 2, kPresetCount = 3 };
  /// 0 touch buttons, 1 steering wheel; other values are ignored (with an error line).
  static void SetControlType(int type);
  /// 0 normal, 1 sport, 2 drift; other values are ignored (with an error line).
  static void SetPreset(int preset);

  // Inputs ------------------------------------------------------------------------------------
  float throttleInput = 0;   // 0..1
  float brakeInput = 0;      // 0..1
  float steerInput = 0;      // -1 left .. 1 right
  float handbrakeInput = 0;  // 0..1, rear wheels
  bool gasCut = false;       // no engine torque while set
  bool playerControl = true;

  /// Runs the engine from now on, skipping the start-up delay.
  void StartEngineNow();
  bool EngineRunning() const { return engineRunning_; }

  // Readings ----------------------------------------------------------------------------------
  /// km/h, the body's speed (never negative).
  float Speed() const { return speedKmh_; }
  /// m/s along the car's forward axis; negative when rolling backwards.
  float ForwardSpeed() const { return forwardSpeed_; }
  float Rpm() const { return rpm_; }
  /// 1.. forward gears, -1 reverse, 0 neutral (engine off).
  int Gear() const { return gear_; }
  /// Degrees, positive to the right: the front wheels' current steering angle.
  float SteerAngle() const { return steerAngle_; }
  /// Degrees: the largest steering angle at the current speed (falls as the car goes faster).
  float MaxSteerAngleNow() const;
  /// The signed mean sideways slip of the two rear wheels (positive: sliding to the right).
  float RearSlip() const { return rearSlip_; }
  /// Degrees between where the car points and where it goes, positive when it travels to the
  /// right of its nose; 0 below 2 m/s. In a slide it has the sign of RearSlip, and steering
  /// that way is counter-steering.
  float BodySlipAngle() const { return bodySlip_; }
  /// Wheels touching the ground, 0..4.
  int WheelsOnGround() const { return wheelsOnGround_; }

  // Setup (level data) --------------------------------------------------------------------------
  float mass = 1200;                   // kg
  Vec3 centerOfMass{0, -0.3f, 0.05f};  // object frame, metres
  Vec3 chassisSize{1.7f, 0.7f, 3.9f};  // the box added when the object has no collider
  // Wheel connection points in the object's frame: left -X, front +Z.
  Vec3 wheelFrontLeft{-0.76f, -0.1f, 1.25f};
  Vec3 wheelFrontRight{0.76f, -0.1f, 1.25f};
  Vec3 wheelRearLeft{-0.76f, -0.1f, -1.25f};
  Vec3 wheelRearRight{0.76f, -0.1f, -1.25f};
  float wheelRadius = 0.31f;       // m
  float suspensionRest = 0.32f;    // m, spring length at rest without load
  float suspensionTravel = 0.22f;  // m
  float suspensionStiffness = 32;  // N per m of compression per kg of car
  float suspensionCompressionDamping = 2.6f;
  float suspensionReboundDamping = 3.6f;
  float frontGrip = 1.5f;  // tyre friction coefficient
  float rearGrip = 1.45f;
  float rollInfluence = 0.08f;  // 0 never rolls, 1 full roll torque
  // A tyre's sideways force grows with its slip angle (corneringStiffness × load × angle) up to
  // its grip; past that it slides, and its grip falls to slideGrip × grip by slideAngle.
  float corneringStiffness = 16;  // per radian of slip angle
  float slideGrip = 0.85f;        // share of the grip left once a tyre slides fully
  float slideAngle = 20;          // degrees of slip angle
  /// 1/s: how fast a yaw beyond what the steering asks for (an oversteer) is taken out. Off
  /// while the handbrake is held; the preset scales it (drift leaves almost none).
  float stability = 4;

  // Engine (torque curve points: x rpm, y N·m, rising rpm) and automatic gearbox.
  std::vector<Vec2> torqueCurve{{800, 105}, {2000, 130}, {3500, 148}, {5000, 142}, {6500, 118}};
  float idleRpm = 850;
  float maxRpm = 6800;
  float shiftUpRpm = 6300;
  float shiftDownRpm = 2600;
  std::vector<float> gearRatios{3.4f, 2.05f, 1.42f, 1.08f, 0.86f};
  float reverseRatio = 3.3f;
  float finalDrive = 3.9f;
  float drivetrainEfficiency = 0.88f;
  float shiftTime = 0.15f;  // s without torque while a gear changes
  DriveType driveType = DriveType::Rear;
  float rearTorqueShare = 0.5f;   // all-wheel drive: the rear's share (the preset may shift it)
  float maxSpeed = 190;           // km/h, the engine stops pulling beyond it
  float engineStartDelay = 0.5f;  // s after activation unless StartEngineNow
  bool engineStartsOnActivation = true;

  // Brakes and resistance.
  float brakeForce = 11000;       // N, all four wheels, at full brake input
  float handbrakeForce = 6000;    // N, rear wheels
  float handbrakeGrip = 0.45f;    // rear grip factor while the handbrake is full on
  float airDrag = 0.42f;          // N per (m/s)²
  float rollingResistance = 180;  // N

  // Steering.
  float maxSteerAngle = 34;         // degrees at a standstill
  float highSpeedSteerAngle = 7;    // degrees at highSpeed and above
  float highSpeedSteerSpeed = 150;  // km/h
  float steerSpeed = 200;           // degrees per second the wheels turn

  // Wheel visuals, placed from the simulated wheels every frame (any may be empty).
  Ref<GameObject> wheelFrontLeftVisual, wheelFrontRightVisual, wheelRearLeftVisual,
      wheelRearRightVisual;

  // Lifecycle ---------------------------------------------------------------------------------
  void OnActivate() override;
  void OnPhysicsTick() override;
  void OnFrameTick() override;
  void OnDeactivate() override;
  void OnDestroy() override;
  VehicleController();
  ~VehicleController() override;

  /// The raycast vehicle (for benchmarks and tests); nullptr before the first physics tick.
  btRaycastVehicle* BulletVehicle() const;

  struct Impl;

 private:
  void BuildVehicle(btRigidBody* body);
  void DropVehicle();
  void ReadPlayer();
  void Measure();
  void Drive(float dt);

  std::unique_ptr<Impl> impl_;
  PhysicsWorld* world_ = nullptr;
  Rigidbody* body_ = nullptr;  // on our own object: lives as long as we are live
  Ref<Rigidbody> bodyRef_;
  bool engineRunning_ = false;
  double engineStartAt_ = 0;
  float speedKmh_ = 0;
  float forwardSpeed_ = 0;
  float rpm_ = 0;
  int gear_ = 0;
  float steerAngle_ = 0;
  float rearSlip_ = 0;
  float bodySlip_ = 0;
  bool drifting_ = false;
  int wheelsOnGround_ = 0;
  float shiftTimer_ = 0;
  bool reversing_ = false;
};

/// The first live vehicle controller in the scene (the car the player drives), or nullptr.
VehicleController* FindActiveController(Engine& engine);

}  // namespace cd
