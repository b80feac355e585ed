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
enum Wheel { kFL = 0, kFR = 1, kRL = 2, kRR = 3 };

// What each driving-behaviour preset changes, as factors on the car's own setup.
struct PresetTuning {
  float frontGrip, rearGrip;  // tyre friction
  float steerLock;            // steering angle at low speed
  float highSpeedSteer;       // steering angle left at high speed
  float steerSpeed;           // how fast the wheels turn
  float handbrakeGrip;        // rear grip left under the handbrake
};
constexpr PresetTuning kPresets[VehicleController::kPresetCount] = {
    {1.00f, 1.00f, 1.00f, 1.00f, 1.00f, 1.00f},  // normal: planted, forgiving
    {1.12f, 1.15f, 0.90f, 1.30f, 1.40f, 1.00f},  // sport: more grip, quicker, more direct
    {0.95f, 0.62f, 1.30f, 2.20f, 1.50f, 0.80f},  // drift: the rear lets go under power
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

}  // namespace

struct VehicleController::Impl {
  WheelRaycaster raycaster;
  btRaycastVehicle::btVehicleTuning tuning;
  std::unique_ptr<btRaycastVehicle> vehicle;
  btRigidBody* body = nullptr;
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
  f.Add("torqueCurve", &VehicleController::torqueCurve);
  f.Add("idleRpm", &VehicleController::idleRpm);
  f.Add("maxRpm", &VehicleController::maxRpm);
  f.Add("shiftUpRpm", &VehicleController::shiftUpRpm);
  f.Add("shiftDownRpm", &VehicleController::shiftDownRpm);
  f.Add("gearRatios", &VehicleController::gearRatios);
  f.Add("reverseRatio", &VehicleController::reverseRatio);
  f.Add("finalDrive", &VehicleController::finalDrive);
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
  m.vehicle = std::make_unique<btRaycastVehicle>(m.tuning, body, &m.raycaster);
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
  // The wheels push before the world steps (not as a Bullet action after it), so that gravity
  // and the springs cancel within one step and a parked car reads a speed of 0, not 0.7 km/h.
  impl_->vehicle->updateVehicle(dt);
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
    v->updateWheelTransform(i, false);
    const btWheelInfo& info = v->getWheelInfo(i);
    const Quat steer = glm::angleAxis(info.m_steering, Vec3(0, 1, 0));
    const Quat spin = glm::angleAxis(info.m_rotation, Vec3(1, 0, 0));
    w->SetPositionAndRotation(FromBt(info.m_worldTransform.getOrigin()), chassis * steer * spin);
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

  // Steering: toward the input times the lock left at this speed, at a limited rate.
  const float target = std::clamp(steerInput, -1.f, 1.f) * MaxSteerAngleNow();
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

  // Gearbox.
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
    } else if (r < shiftDownRpm && gear_ > 1 &&
               wheelRpm * gearRatios[gear_ - 2] * finalDrive < shiftUpRpm * 0.9f) {
      --gear_;
      shiftTimer_ = shiftTime;
    }
    ratio = gearRatios[gear_ - 1];
  }
  shiftTimer_ = std::max(0.f, shiftTimer_ - dt);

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

  const float brakeN = stop * brakeForce;
  const float rolling = rollingResistance / 4;
  for (int i = 0; i < 4; ++i) {
    const bool front = i < kRL;
    const bool isDriven = front ? frontDriven : rearDriven;
    float engineForce = isDriven && driven ? wheelForce / driven : 0;
    // The clutch opens under the handbrake, and the brake pedal wins over the throttle.
    if (!front && hb > 0.1f) engineForce = 0;
    if (stop > 0.05f) engineForce = 0;
    float brakeOnWheel = brakeN * (front ? 0.3f : 0.2f) + rolling;
    if (!front) brakeOnWheel += hb * handbrakeForce / 2;
    veh.applyEngineForce(engineForce, i);
    veh.setBrake(brakeOnWheel * dt, i);  // Bullet takes the brake as an impulse per step
    btWheelInfo& w = veh.getWheelInfo(i);
    w.m_frictionSlip =
        front ? frontGrip * preset.frontGrip
              : rearGrip * preset.rearGrip * (1 + (handbrakeGrip * preset.handbrakeGrip - 1) * hb);
  }

  const btVector3 v = body.getLinearVelocity();
  body.applyCentralForce(-v * v.length() * airDrag);
}

CD_REGISTER(VehicleController);

}  // namespace cd
