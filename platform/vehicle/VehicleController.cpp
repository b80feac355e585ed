#include "platform/vehicle/VehicleController.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/Colliders.h"
#include "platform/physics/PhysicsRecords.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/DriverInput.h"

namespace cd {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kDegToRad = kPi / 180;
constexpr float kDriftSlip = 0.25f;
constexpr float kDriftAngle = 30;     // degrees, the slide angle the drift assist holds
constexpr float kDriftAngleRate = 2;  // 1/s, how fast it brings the angle there
// Degrees the front wheels may point past the direction of travel when steering into a slide.
constexpr float kCounterSteerMargin = 5;
enum Wheel { kFL = 0, kFR = 1, kRL = 2, kRR = 3 };

// What each driving-behaviour preset changes, as factors on the car's own setup.
struct PresetTuning {
  float frontGrip, rearGrip;  // tyre friction
  float steerLock;            // steering angle at low speed
  float highSpeedSteer;       // steering angle left at high speed
  float steerSpeed;           // how fast the wheels turn
  float handbrakeGrip;        // rear grip left under the handbrake
  float rearSlideGrip;        // rear grip left once the rear tyres slide fully
  float stability;            // how hard the car is pulled out of an oversteer
  float rearTorqueShift;      // all-wheel drive: added to the rear axle's share of the torque
  float driftAssist;          // 1/s: how hard a held slide is kept at its angle (0: not at all)
};
// Normal catches a sliding rear at once; sport lets a light-handed driver hold a slide; drift
// keeps the rear loose, its grip falling further once it slides, and helps hold a slide's angle,
// so throttle and counter-steer decide how long it lasts.
constexpr PresetTuning kPresets[VehicleController::kPresetCount] = {
    {1.00f, 1.00f, 1.00f, 1.00f, 1.00f, 1.00f, 1.00f, 1.00f, 0.00f, 0.0f},  // normal
    {1.12f, 1.15f, 0.90f, 1.30f, 1.40f, 1.00f, 0.90f, 0.25f, 0.10f, 4.0f},  // sport
    {0.95f, 0.62f, 1.30f, 2.20f, 1.50f, 0.80f, 0.85f, 0.08f, 0.25f, 8.0f},  // drift
};

const PresetTuning& CurrentPreset() {
  const int p = VehicleController::drivingPreset;
  return kPresets[(p >= 0 && p < VehicleController::kPresetCount) ? p : 0];
}

// The wheels' rays skip triggers, the ignored layer and the car itself.
struct WheelRaycaster : btVehicleRaycaster {
  PhysicsWorld* world = nullptr;
  const Rigidbody* self = nullptr;
  void* castRay(const btVector3& from, const btVector3& to,
                btVehicleRaycasterResult& result) override {
    const Vec3 d = FromBt(to - from);
    const float len = glm::length(d);
    RaycastHit hit;
    if (!world->Raycast(FromBt(from), d, len, hit, self)) return nullptr;
    result.m_hitPointInWorld = ToBt(hit.point);
    result.m_hitNormalInWorld = ToBt(hit.normal);
    result.m_distFraction = hit.distance / len;
    return hit.object;  // Bullet only asks whether something was hit
  }
};

float Clamp01(float v) {
  return std::clamp(v, 0.f, 1.f);
}

// How one tyre grips, set by the controller before every step.
struct Tyre {
  float grip = 1;           // friction coefficient at the peak, below the sliding slip angle
  float slideGrip = 1;      // share of `grip` left once the tyre slides fully
  float stiffness = 16;     // sideways force per radian of slip angle, per newton of load
  float slideAngle = 0.3f;  // radians of slip angle at which only slideGrip is left
};

// Below this forward speed (m/s) a tyre's slip angle is taken against this speed, so that a car
// creeping sideways does not read 90 degrees of slip.
constexpr float kSlipSpeedFloor = 3;
// The sideways push of a tyre never exceeds the share of its contact point's sideways motion
// that one step can take out; more would make the car shiver at low speed.
constexpr float kLateralCatch = 0.2f;

// Bullet's raycast vehicle with our own tyres. Bullet's friction holds a tyre sideways like a
// damper up to a hard limit, so a sliding rear either snaps back or lets go entirely; a car that
// can be held in a slide needs grip that follows the slip angle and falls away past its peak,
// and drive and brake forces that share one friction circle with the sideways force.
class CarBody : public btRaycastVehicle {
 public:
  using btRaycastVehicle::btRaycastVehicle;
  Tyre tyres[4];
  // Set by the controller's physics tick: the wheels run in the world's next step with this
  // step length. A car whose script did not tick does not push either.
  float dueStep = 0;

  // Inside the world's step, before the bodies move, so that gravity and the springs cancel
  // within one step (a parked car reads a speed of 0, not 0.7 km/h) and the wheel rays see the
  // world synced once for the step.
  void updateAction(btCollisionWorld*, btScalar) override {
    if (dueStep <= 0) return;
    const float dt = dueStep;
    dueStep = 0;
    updateVehicle(dt);
  }

  void updateFriction(btScalar dt) override {
    btRigidBody& body = *getRigidBody();
    if (body.getInvMass() == 0) return;  // a kinematic or frozen chassis is not ours to push
    const btVector3 com = body.getCenterOfMassPosition();
    const btMatrix3x3& basis = body.getCenterOfMassTransform().getBasis();
    const btVector3 up = basis.getColumn(1);
    const int n = std::min(getNumWheels(), 4);
    btVector3 fwd[4], side[4], rel[4];
    float jx[4] = {}, jy[4] = {};
    // All four tyres read the same motion before any of them pushes.
    for (int i = 0; i < n; ++i) {
      btWheelInfo& w = getWheelInfo(i);
      w.m_skidInfo = 1;
      if (!w.m_raycastInfo.m_isInContact) continue;
      const btVector3& normal = w.m_raycastInfo.m_contactNormalWS;
      const btScalar s = w.m_steering;  // positive: the wheel points right
      btVector3 f = basis * btVector3(std::sin(s), 0, std::cos(s));
      f -= normal * f.dot(normal);
      if (f.length2() < btScalar(1e-6)) continue;
      fwd[i] = f.normalized();
      side[i] = fwd[i].cross(normal).normalized();
      const btVector3& at = w.m_raycastInfo.m_contactPointWS;
      rel[i] = at - com;
      const btVector3 v = body.getVelocityInLocalPoint(rel[i]);
      const float vx = v.dot(fwd[i]), vy = v.dot(side[i]);
      const float load = std::clamp(w.m_wheelsSuspensionForce, btScalar(0), w.m_maxSuspensionForce);
      const Tyre& t = tyres[i];

      const float alpha = std::atan2(std::abs(vy), std::max(std::abs(vx), kSlipSpeedFloor));
      const float stiffness = std::max(t.stiffness, 0.1f);
      const float peak = t.grip / stiffness;  // the slip angle where the linear tyre saturates
      float mu = t.grip;
      if (alpha > peak) {
        const float slid = Clamp01((alpha - peak) / std::max(t.slideAngle - peak, 0.01f));
        mu *= 1 + (t.slideGrip - 1) * slid;
      }
      const float limit = std::max(mu, 0.f) * load * dt;

      const float sideMass = 1 / body.computeImpulseDenominator(at, side[i]);
      const float pushY =
          std::min(stiffness * load * alpha * dt, kLateralCatch * sideMass * std::abs(vy));
      jy[i] = vy > 0 ? -pushY : pushY;

      // Brakes and rolling resistance hold the wheel, never more than stops it this step.
      const float fwdMass = 1 / body.computeImpulseDenominator(at, fwd[i]);
      const float hold = std::max(w.m_brake, btScalar(0));
      jx[i] = w.m_engineForce * dt + std::clamp(-vx * fwdMass, -hold, hold);

      // Drive and brake come first: what they leave of the friction circle holds the tyre
      // sideways. A wheel spun by the engine or locked by the handbrake loses its side grip.
      const float demand = std::sqrt(jx[i] * jx[i] + jy[i] * jy[i]);
      if (demand > limit) {
        jx[i] = std::clamp(jx[i], -limit, limit);
        const float sideLeft = std::sqrt(std::max(limit * limit - jx[i] * jx[i], 0.f));
        jy[i] = std::clamp(jy[i], -sideLeft, sideLeft);
        w.m_skidInfo = demand > 0 ? limit / demand : 0;
      }
    }
    for (int i = 0; i < n; ++i) {
      const btWheelInfo& w = getWheelInfo(i);
      if (jx[i] != 0) body.applyImpulse(fwd[i] * jx[i], rel[i]);
      if (jy[i] != 0) {
        // Pushing at a point raised toward the centre of mass keeps the body from rolling over.
        const btVector3 r = rel[i] - up * (up.dot(rel[i]) * (1 - w.m_rollInfluence));
        body.applyImpulse(side[i] * jy[i], r);
      }
    }
  }
};

}  // namespace

struct VehicleController::Impl {
  WheelRaycaster raycaster;
  btRaycastVehicle::btVehicleTuning tuning;
  std::unique_ptr<CarBody> vehicle;
  btRigidBody* body = nullptr;
  btVector3 lastVelocity{0, 0, 0};
  float travelTurn = 0;  // rad/s, how fast the direction of travel turns, positive to the right
};

// Settings ---------------------------------------------------------------------------------

void VehicleController::Declare(Fields<VehicleController>& f) {
  f.Add("throttleInput", &VehicleController::throttleInput);
  f.Add("brakeInput", &VehicleController::brakeInput);
  f.Add("steerInput", &VehicleController::steerInput);
  f.Add("handbrakeInput", &VehicleController::handbrakeInput);
  f.Add("gasCut", &VehicleController::gasCut);
  f.Add("playerControl", &VehicleController::playerControl);
  f.Add("mass", &VehicleController::mass);
  f.Add("centerOfMass", &VehicleController::centerOfMass);
  f.Add("chassisSize", &VehicleController::chassisSize);
  f.Add("wheelFrontLeft", &VehicleController::wheelFrontLeft);
  f.Add("wheelFrontRight", &VehicleController::wheelFrontRight);
  f.Add("wheelRearLeft", &VehicleController::wheelRearLeft);
  f.Add("wheelRearRight", &VehicleController::wheelRearRight);
  f.Add("wheelRadius", &VehicleController::wheelRadius);
  f.Add("suspensionRest", &VehicleController::suspensionRest);
  f.Add("suspensionTravel", &VehicleController::suspensionTravel);
  f.Add("suspensionStiffness", &VehicleController::suspensionStiffness);
  f.Add("suspensionCompressionDamping", &VehicleController::suspensionCompressionDamping);
  f.Add("suspensionReboundDamping", &VehicleController::suspensionReboundDamping);
  f.Add("frontGrip", &VehicleController::frontGrip);
  f.Add("rearGrip", &VehicleController::rearGrip);
  f.Add("rollInfluence", &VehicleController::rollInfluence);
  f.Add("corneringStiffness", &VehicleController::corneringStiffness);
  f.Add("slideGrip", &VehicleController::slideGrip);
  f.Add("slideAngle", &VehicleController::slideAngle);
  f.Add("stability", &VehicleController::stability);
  f.Add("torqueCurve", &VehicleController::torqueCurve);
  f.Add("idleRpm", &VehicleController::idleRpm);
  f.Add("maxRpm", &VehicleController::maxRpm);
  f.Add("shiftUpRpm", &VehicleController::shiftUpRpm);
  f.Add("shiftDownRpm", &VehicleController::shiftDownRpm);
  f.Add("gearRatios", &VehicleController::gearRatios);
  f.Add("reverseRatio", &VehicleController::reverseRatio);
  f.Add("finalDrive", &VehicleController::finalDrive);
  f.Add("rearTorqueShare", &VehicleController::rearTorqueShare);
  f.Add("drivetrainEfficiency", &VehicleController::drivetrainEfficiency);
  f.Add("shiftTime", &VehicleController::shiftTime);
  f.Enum("driveType", &VehicleController::driveType, {{"Front", 0}, {"Rear", 1}, {"All", 2}});
  f.Add("maxSpeed", &VehicleController::maxSpeed);
  f.Add("engineStartDelay", &VehicleController::engineStartDelay);
  f.Add("engineStartsOnActivation", &VehicleController::engineStartsOnActivation);
  f.Add("brakeForce", &VehicleController::brakeForce);
  f.Add("handbrakeForce", &VehicleController::handbrakeForce);
  f.Add("handbrakeGrip", &VehicleController::handbrakeGrip);
  f.Add("airDrag", &VehicleController::airDrag);
  f.Add("rollingResistance", &VehicleController::rollingResistance);
  f.Add("maxSteerAngle", &VehicleController::maxSteerAngle);
  f.Add("highSpeedSteerAngle", &VehicleController::highSpeedSteerAngle);
  f.Add("highSpeedSteerSpeed", &VehicleController::highSpeedSteerSpeed);
  f.Add("steerSpeed", &VehicleController::steerSpeed);
  f.Add("wheelFrontLeftVisual", &VehicleController::wheelFrontLeftVisual);
  f.Add("wheelFrontRightVisual", &VehicleController::wheelFrontRightVisual);
  f.Add("wheelRearLeftVisual", &VehicleController::wheelRearLeftVisual);
  f.Add("wheelRearRightVisual", &VehicleController::wheelRearRightVisual);
  f.Op("StartEngineNow", &VehicleController::StartEngineNow);
}

void VehicleController::SetControlType(int type) {
  if (type != 0 && type != 1) {
    Log::Error("VehicleController: control type " + std::to_string(type) +
               " is neither 0 (touch buttons) nor 1 (steering wheel); kept the current one.");
    return;
  }
  controlType = static_cast<ControlType>(type);
}

void VehicleController::SetPreset(int preset) {
  if (preset < 0 || preset >= kPresetCount) {
    Log::Error("VehicleController: driving preset " + std::to_string(preset) +
               " does not exist (0 normal, 1 sport, 2 drift); kept the current one.");
    return;
  }
  drivingPreset = preset;
}

VehicleController* FindActiveController(Engine& engine) {
  return engine.FindComponent<VehicleController>();
}

// Lifecycle --------------------------------------------------------------------------------

void VehicleController::OnActivate() {
  impl_ = std::make_unique<Impl>();
  world_ = engine().Get<PhysicsWorld>();
  if (!world_) {
    Log::Error("VehicleController of " + gameObject().Path() +
               ": no physics world is provided; the car cannot drive.");
    return;
  }
  GameObject& o = gameObject();
  body_ = o.GetComponent<Rigidbody>();
  if (!body_) body_ = o.AddComponent<Rigidbody>();
  if (!o.GetComponentInChildren<Collider>()) o.AddComponent<BoxCollider>()->size = chassisSize;
  body_->mass = mass;
  body_->centerOfMass = centerOfMass;
  body_->drag = 0;  // air drag and rolling resistance are the car's own
  body_->angularDrag = 0.1f;
  body_->onBulletBodyGone = [this](btRigidBody*) { DropVehicle(); };
  bodyRef_ = body_;
  impl_->raycaster.world = world_;
  impl_->raycaster.self = body_;
  engineStartAt_ = time().levelTime + engineStartDelay;
  if (engineStartsOnActivation && engineStartDelay <= 0) engineRunning_ = true;
}

void VehicleController::StartEngineNow() {
  engineRunning_ = true;
}

void VehicleController::OnDeactivate() {
  // The body leaves the world too and takes the vehicle with it (onBulletBodyGone).
  speedKmh_ = 0;
}

void VehicleController::OnDestroy() {
  DropVehicle();
}

VehicleController::VehicleController() = default;

VehicleController::~VehicleController() {
  // The body may have gone first (components of one object are freed in order).
  if (Rigidbody* b = bodyRef_.get()) b->onBulletBodyGone = nullptr;
  DropVehicle();
}

btRaycastVehicle* VehicleController::BulletVehicle() const {
  return impl_ ? impl_->vehicle.get() : nullptr;
}

void VehicleController::BuildVehicle(btRigidBody* body) {
  DropVehicle();
  Impl& m = *impl_;
  m.body = body;
  m.vehicle = std::make_unique<CarBody>(m.tuning, body, &m.raycaster);
  world_->AddStepAction(m.vehicle.get());
  m.vehicle->setCoordinateSystem(0, 1, 2);  // +X right, +Y up, +Z forward
  const Vec3 points[4] = {wheelFrontLeft, wheelFrontRight, wheelRearLeft, wheelRearRight};
  const float travel = std::max(suspensionTravel, 0.01f);
  for (int i = 0; i < 4; ++i) {
    // Bullet's wheel points are on the body's frame, which sits at the centre of mass.
    btWheelInfo& w = m.vehicle->addWheel(ToBt(points[i] - centerOfMass), btVector3(0, -1, 0),
                                         btVector3(-1, 0, 0), std::max(suspensionRest, 0.01f),
                                         std::max(wheelRadius, 0.05f), m.tuning, i < 2);
    w.m_suspensionStiffness = suspensionStiffness;
    w.m_wheelsDampingCompression = suspensionCompressionDamping;
    w.m_wheelsDampingRelaxation = suspensionReboundDamping;
    w.m_maxSuspensionTravelCm = travel * 100;
    w.m_maxSuspensionForce = std::max(mass, 1.f) * 9.81f * 4;
    w.m_rollInfluence = rollInfluence;
    w.m_frictionSlip = i < 2 ? frontGrip : rearGrip;
  }
  body->setActivationState(DISABLE_DEACTIVATION);
}

void VehicleController::DropVehicle() {
  if (!impl_ || !impl_->vehicle) return;
  if (world_) world_->RemoveStepAction(impl_->vehicle.get());
  impl_->vehicle.reset();
  impl_->body = nullptr;
}

// Ticks ------------------------------------------------------------------------------------

void VehicleController::OnPhysicsTick() {
  if (!world_ || !body_) return;
  body_->mass = mass;
  body_->centerOfMass = centerOfMass;
  btRigidBody* body = body_->BulletBody();
  if (!body) return;
  if (!impl_->vehicle || impl_->body != body) BuildVehicle(body);
  if (playerControl) ReadPlayer();
  Measure();
  const auto dt = static_cast<float>(Time::kFixedStep);
  Drive(dt);
  impl_->vehicle->dueStep = dt;  // the wheels push at the start of the world's step
}

void VehicleController::OnFrameTick() {
  StaticSpeed = speedKmh_;
  IsDriftNow = drifting_;
  btRaycastVehicle* v = BulletVehicle();
  if (!v) return;
  const Ref<GameObject>* visuals[4] = {&wheelFrontLeftVisual, &wheelFrontRightVisual,
                                       &wheelRearLeftVisual, &wheelRearRightVisual};
  const Quat chassis = gameObject().Rotation();
  for (int i = 0; i < 4; ++i) {
    GameObject* w = visuals[i]->get();
    if (!w) continue;
    // Bullet's wheel placement starts by marking the wheel off the ground; the contact of the
    // last physics step is put back, or the drift and ground readings of the next tick would
    // see every wheel in the air.
    btWheelInfo& info = v->getWheelInfo(i);
    const btWheelInfo::RaycastInfo contact = info.m_raycastInfo;
    v->updateWheelTransform(i, false);
    const Quat steer = glm::angleAxis(info.m_steering, Vec3(0, 1, 0));
    const Quat spin = glm::angleAxis(info.m_rotation, Vec3(1, 0, 0));
    w->SetPositionAndRotation(FromBt(info.m_worldTransform.getOrigin()), chassis * steer * spin);
    info.m_raycastInfo = contact;
  }
}

void VehicleController::ReadPlayer() {
  const DriverInput* in = engine().Get<DriverInput>();
  if (!in) return;
  throttleInput = in->Axis("Throttle");
  brakeInput = in->Axis("Brake");
  steerInput = in->Axis("Steering");
  handbrakeInput = in->Axis("Handbrake");
}

float VehicleController::MaxSteerAngleNow() const {
  const PresetTuning& p = CurrentPreset();
  const float low = maxSteerAngle * p.steerLock;
  const float high = std::min(highSpeedSteerAngle * p.highSpeedSteer, low);
  const float t = highSpeedSteerSpeed > 0 ? Clamp01(speedKmh_ / highSpeedSteerSpeed) : 1.f;
  // Falls fast at first, then flattens: most of the lock is gone by half the speed.
  const float k = 1 - (1 - t) * (1 - t);
  return low + (high - low) * k;
}

void VehicleController::Measure() {
  const btRigidBody& body = *impl_->body;
  const btVector3 v = body.getLinearVelocity();
  speedKmh_ = v.length() * 3.6f;
  const btMatrix3x3& basis = body.getWorldTransform().getBasis();
  const btVector3 forward = basis * btVector3(0, 0, 1);
  const btVector3 right = basis * btVector3(1, 0, 0);
  forwardSpeed_ = v.dot(forward);
  const btVector3 up = basis * btVector3(0, 1, 0);
  const btVector3 accel = (v - impl_->lastVelocity) / static_cast<btScalar>(Time::kFixedStep);
  impl_->lastVelocity = v;
  impl_->travelTurn = v.length2() > 4 ? v.cross(accel).dot(up) / v.length2() : 0;
  bodySlip_ = v.length() > 2 ? std::atan2(v.dot(right), std::abs(forwardSpeed_)) / kDegToRad : 0;

  btRaycastVehicle& veh = *impl_->vehicle;
  wheelsOnGround_ = 0;
  float slip = 0;
  for (int i = 0; i < 4; ++i) {
    const btWheelInfo& w = veh.getWheelInfo(i);
    if (!w.m_raycastInfo.m_isInContact) continue;
    ++wheelsOnGround_;
    if (i < kRL) continue;
    const btVector3 rel = w.m_raycastInfo.m_contactPointWS - body.getCenterOfMassPosition();
    const btVector3 cv = body.getVelocityInLocalPoint(rel);
    slip += cv.dot(right) / std::max(cv.length(), btScalar(1));
  }
  rearSlip_ = slip / 2;
  drifting_ = std::abs(rearSlip_) > kDriftSlip;
}

void VehicleController::Drive(float dt) {
  btRaycastVehicle& veh = *impl_->vehicle;
  btRigidBody& body = *impl_->body;
  const PresetTuning& preset = CurrentPreset();

  // Steering: toward the input times the lock left at this speed, at a limited rate. Steering
  // into a slide may turn the wheels as far as the direction of travel and a little past it
  // (up to the full lock), which is what holds a drift; no further, or the front would throw
  // the car back straight.
  const float steer = std::clamp(steerInput, -1.f, 1.f);
  float lock = MaxSteerAngleNow();
  if (steer * bodySlip_ > 0 && forwardSpeed_ > 0)
    lock = std::max(lock, std::min(std::abs(bodySlip_) + kCounterSteerMargin,
                                   maxSteerAngle * preset.steerLock));
  const float target = steer * lock;
  const float maxMove = steerSpeed * preset.steerSpeed * dt;
  steerAngle_ += std::clamp(target - steerAngle_, -maxMove, maxMove);
  veh.setSteeringValue(steerAngle_ * kDegToRad, kFL);
  veh.setSteeringValue(steerAngle_ * kDegToRad, kFR);

  if (!engineRunning_ && engineStartsOnActivation && time().levelTime >= engineStartAt_)
    engineRunning_ = true;

  // Pedals: the brake held at a standstill selects reverse; the throttle then brakes.
  const float thr = Clamp01(throttleInput), brk = Clamp01(brakeInput);
  const float hb = Clamp01(handbrakeInput);
  // A held handbrake means "stay": then the brake never selects reverse.
  if (!reversing_ && brk > 0.1f && thr < 0.1f && hb < 0.1f && forwardSpeed_ < 0.5f)
    reversing_ = true;
  if (reversing_ && thr > 0.1f && forwardSpeed_ > -0.5f) reversing_ = false;
  const float drive = reversing_ ? brk : thr;
  const float stop = reversing_ ? thr : brk;

  const bool frontDriven = driveType != DriveType::Rear;
  const bool rearDriven = driveType != DriveType::Front;
  // Driven wheels that spin (lost grip) let the engine rev up.
  float driveSkid = 0;
  int driven = 0;
  for (int i = 0; i < 4; ++i)
    if ((i < kRL) ? frontDriven : rearDriven) {
      driveSkid += 1 - veh.getWheelInfo(i).m_skidInfo;
      ++driven;
    }
  driveSkid = driven ? driveSkid / driven : 0;
  // Gearbox. It holds its gear while the driven wheels spin: the car slows along its nose in a
  // slide, but its wheels do not.
  const float wheelRpm = std::abs(forwardSpeed_) / std::max(wheelRadius, 0.05f) * 60 / (2 * kPi);
  float ratio = 0;
  const int gears = static_cast<int>(gearRatios.size());
  if (!engineRunning_ || gears == 0) {
    gear_ = 0;
  } else if (reversing_) {
    gear_ = -1;
    ratio = reverseRatio;
  } else {
    gear_ = std::clamp(gear_, 1, gears);
    const float r = wheelRpm * gearRatios[gear_ - 1] * finalDrive;
    if (r > shiftUpRpm && gear_ < gears) {
      ++gear_;
      shiftTimer_ = shiftTime;
    } else if (r < shiftDownRpm && gear_ > 1 && driveSkid < 0.2f &&
               wheelRpm * gearRatios[gear_ - 2] * finalDrive < shiftUpRpm * 0.9f) {
      --gear_;
      shiftTimer_ = shiftTime;
    }
    ratio = gearRatios[gear_ - 1];
  }
  shiftTimer_ = std::max(0.f, shiftTimer_ - dt);

  if (engineRunning_) {
    const float roadRpm = wheelRpm * ratio * finalDrive;
    const float freeRpm = idleRpm + drive * (maxRpm - idleRpm);
    rpm_ =
        std::clamp(std::max(roadRpm, idleRpm + (freeRpm - idleRpm) * driveSkid), idleRpm, maxRpm);
  } else {
    rpm_ = 0;
  }

  float torque = 0;
  if (engineRunning_ && !gasCut && ratio != 0 && shiftTimer_ <= 0 && speedKmh_ < maxSpeed &&
      rpm_ < maxRpm && !torqueCurve.empty()) {
    // Torque curve: linear between points, flat beyond the ends.
    float t = torqueCurve.front().y;
    for (size_t i = 1; i < torqueCurve.size(); ++i) {
      const Vec2 a = torqueCurve[i - 1], b = torqueCurve[i];
      if (rpm_ <= a.x) break;
      t = rpm_ >= b.x ? b.y : a.y + (b.y - a.y) * (rpm_ - a.x) / std::max(b.x - a.x, 1.f);
    }
    torque = std::max(t, 0.f) * drive;
  }
  float wheelForce =
      torque * ratio * finalDrive * drivetrainEfficiency / std::max(wheelRadius, 0.05f);
  if (reversing_) wheelForce = -wheelForce;

  // All-wheel drive splits the torque between the axles as the preset likes it.
  float share[2] = {0, 0};  // front, rear: of the wheel force, per wheel
  if (frontDriven && rearDriven) {
    const float rear = Clamp01(rearTorqueShare + preset.rearTorqueShift);
    share[0] = (1 - rear) / 2;
    share[1] = rear / 2;
  } else {
    share[frontDriven ? 0 : 1] = 0.5f;
  }

  const float brakeN = stop * brakeForce;
  const float rolling = rollingResistance / 4;
  const float slideAt = std::max(slideAngle, 1.f) * kDegToRad;
  for (int i = 0; i < 4; ++i) {
    const bool front = i < kRL;
    float engineForce = wheelForce * share[front ? 0 : 1];
    // The clutch opens under the handbrake, and the brake pedal wins over the throttle.
    if (!front && hb > 0.1f) engineForce = 0;
    if (stop > 0.05f) engineForce = 0;
    float brakeOnWheel = brakeN * (front ? 0.3f : 0.2f) + rolling;
    if (!front) brakeOnWheel += hb * handbrakeForce / 2;
    veh.applyEngineForce(engineForce, i);
    veh.setBrake(brakeOnWheel * dt, i);  // an impulse per step
    btWheelInfo& w = veh.getWheelInfo(i);
    w.m_frictionSlip =
        front ? frontGrip * preset.frontGrip
              : rearGrip * preset.rearGrip * (1 + (handbrakeGrip * preset.handbrakeGrip - 1) * hb);
    Tyre& t = impl_->vehicle->tyres[i];
    t.grip = w.m_frictionSlip;
    t.slideGrip = Clamp01(front ? slideGrip : slideGrip * preset.rearSlideGrip);
    t.stiffness = corneringStiffness;
    t.slideAngle = slideAt;
  }

  // Stability: a yaw beyond what the steering asks for is taken out at `stability` per second.
  // Only an oversteer is touched (a car turning less than asked is left alone), and never
  // while the handbrake is held, so a handbrake turn still swings the rear out.
  const btMatrix3x3& basis = body.getWorldTransform().getBasis();
  const btVector3 up = basis.getColumn(1);
  const float yaw = body.getAngularVelocity().dot(up);  // rad/s, positive: turning right
  const float wheelbase = std::max(
      0.5f * (wheelFrontLeft.z + wheelFrontRight.z) - 0.5f * (wheelRearLeft.z + wheelRearRight.z),
      0.5f);
  const float grip = frontGrip * preset.frontGrip * 9.81f;  // the sideways pull the front can give
  const float reach = grip / std::max(std::abs(forwardSpeed_), 1.f);
  const float asked =
      std::clamp(forwardSpeed_ * std::tan(steerAngle_ * kDegToRad) / wheelbase, -reach, reach);
  const float excess = yaw - asked;
  const btScalar yawInvInertia = body.computeAngularImpulseDenominator(up);
  const bool canTurn = yawInvInertia > 0 && std::abs(forwardSpeed_) > 3 && wheelsOnGround_ >= 3;
  const float rate = std::clamp(stability * preset.stability * (1 - hb) * dt, 0.f, 1.f);
  if (canTurn && rate > 0 && excess * yaw > 0)
    body.applyTorqueImpulse(up * (-excess * rate / yawInvInertia));

  // Drift assist: while the player holds a slide (throttle on, steering into it) the slide's
  // angle is drawn toward kDriftAngle instead of running away into a spin or snapping back;
  // the yaw is pulled toward the turn of the direction of travel plus that correction. Off the
  // throttle, with the wheel straight or turned into the bend, the tyres alone decide.
  const float slideDeg = std::abs(bodySlip_);
  const float holding = Clamp01((slideDeg - 6) / 6) * Clamp01((thr - 0.3f) / 0.4f) *
                        Clamp01(steer * (bodySlip_ > 0 ? 1.f : -1.f) / 0.15f) * (1 - hb);
  const float assist = std::clamp(preset.driftAssist * holding * dt, 0.f, 1.f);
  if (canTurn && assist > 0 && forwardSpeed_ > 3) {
    const float side = bodySlip_ > 0 ? 1.f : -1.f;
    const float angleError = (side * kDriftAngle - bodySlip_) * kDegToRad;
    const float wantYaw = impl_->travelTurn - kDriftAngleRate * angleError;
    body.applyTorqueImpulse(up * ((wantYaw - yaw) * assist / yawInvInertia));
  }

  const btVector3 v = body.getLinearVelocity();
  body.applyCentralForce(-v * v.length() * airDrag);
}

CD_REGISTER(VehicleController);

}  // namespace cd
