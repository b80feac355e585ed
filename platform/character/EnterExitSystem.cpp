/*
 * Moves one player between walking and sitting in a car by switching objects on and off and
 * handing over the vehicle's controls. The shared state is current_: Enter sets it, ExitCar clears
 * it, and IsDriving reads it. Activation parks the listed cars and shows the walking objects, and
 * the physics tick then deals once with a seated start. EnterCar and Seat both end in Enter, which
 * hides the player; ExitCar places the player before showing it again.
 */
#include "platform/character/EnterExitSystem.h"

#include "platform/character/WalkingCharacter.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/VehicleController.h"

namespace cd {

// The car -------------------------------------------------------------------------------------

void EnterableVehicle::Declare(Fields<EnterableVehicle>& f) {
  f.Add("vehicle", &EnterableVehicle::vehicle);
  f.Add("door", &EnterableVehicle::door);
  f.Add("exitPoint", &EnterableVehicle::exitPoint);
  f.Add("activeWhileDriving", &EnterableVehicle::activeWhileDriving);
}

VehicleController* EnterableVehicle::Controller() const {
  if (VehicleController* v = vehicle.get()) return v;
  return gameObject().GetComponent<VehicleController>();
}

Vec3 EnterableVehicle::DoorPosition() const {
  if (GameObject* d = door.get()) return d->Position();
  return gameObject().Position();
}

Vec3 EnterableVehicle::ExitPosition() const {
  if (GameObject* e = exitPoint.get()) return e->Position();
  // The driver's side, a step away from the body.
  const GameObject& o = gameObject();
  return o.Position() - o.Right() * 1.8f;
}

// The system ----------------------------------------------------------------------------------

void EnterExitSystem::Declare(Fields<EnterExitSystem>& f) {
  f.Add("player", &EnterExitSystem::player);
  f.Add("vehicles", &EnterExitSystem::vehicles);
  f.Add("enterDistance", &EnterExitSystem::enterDistance);
  f.Add("maxExitSpeed", &EnterExitSystem::maxExitSpeed);
  f.Add("activeWhileWalking", &EnterExitSystem::activeWhileWalking);
  f.Add("enterButton", &EnterExitSystem::enterButton);
  // Operations are kept apart from the settings and found by these strings through
  // ComponentType::Op, so renaming one breaks whatever refers to it by name.
  f.Op("EnterExitToggle", &EnterExitSystem::EnterExitToggle);
  f.Op("EnterCar", &EnterExitSystem::EnterCar);
  f.Op("ExitCar", &EnterExitSystem::ExitCar);
}

void EnterExitSystem::OnActivate() {
  if (!player) Log::Error("EnterExitSystem of " + gameObject().Path() + " has no player set.");
  // The list is filled once, so a car created later has to be added to vehicles before NearestCar
  // can see it.
  if (vehicles.empty()) {
    std::vector<EnterableVehicle*> found;
    engine().FindComponents(found);
    for (EnterableVehicle* v : found) vehicles.emplace_back(v);
  }
  // Nobody sits in any car yet.
  for (const Ref<EnterableVehicle>& v : vehicles)
    if (v) Park(*v);
  ShowWalking(true);
}

const EnterExitBindings& EnterExitSystem::Bindings() const {
  // Asked for on each call rather than kept, so bindings provided after activation still count.
  return engine().Service<EnterExitBindings>();
}

void EnterExitSystem::ShowWalking(bool walking) {
  for (const Ref<GameObject>& o : activeWhileWalking)
    if (o) o->SetActive(walking);
}

void EnterExitSystem::OnPhysicsTick() {
  // The seated start: once the walking player is active and set to start in a vehicle, one
  // physics tick passes (the car's body has settled into the world), then the player is seated.
  if (startSeat_ == StartSeat::Done) return;
  GameObject* p = player.get();
  auto* walker = p ? p->GetComponent<WalkingCharacter>() : nullptr;
  // The state stays Watching until the walker is activated, and startInVehicle is read only then.
  // The return after the change is what spends the one tick: Seat runs on a later call.
  if (startSeat_ == StartSeat::Watching) {
    if (!walker || !walker->IsActivated()) return;
    startSeat_ = walker->startInVehicle ? StartSeat::Waiting : StartSeat::Done;
    return;
  }
  // Set before the car is looked up, so a missing start vehicle logs one error instead of one
  // every tick.
  startSeat_ = StartSeat::Done;
  const EnterExitBindings& bindings = Bindings();
  // Two things can be empty here: the pointer to the game's Ref, and the Ref itself.
  EnterableVehicle* car = bindings.startVehicle ? bindings.startVehicle->get() : nullptr;
  if (!car) {
    Log::Error("EnterExitSystem: the player should start in a vehicle, but none is given.");
    return;
  }
  Seat(*car);
}

void EnterExitSystem::EnterExitToggle() {
  if (IsDriving())
    ExitCar();
  else
    EnterCar();
}

EnterableVehicle* EnterExitSystem::NearestCar() const {
  GameObject* p = player.get();
  // This test is also what makes EnterCar do nothing while driving and keeps the enter button
  // hidden then.
  if (IsDriving() || !p || !p->ActiveInScene()) return nullptr;
  EnterableVehicle* best = nullptr;
  // Starting from enterDistance makes the limit and the search one comparison: with 3.5, doors at
  // 4, 3 and 2 m give the car at 2 m, and the one at 4 m never counts. At equal distances the
  // later car in the list wins.
  float bestDist = enterDistance;
  for (const Ref<EnterableVehicle>& r : vehicles) {
    EnterableVehicle* v = r.get();
    if (!v || !v->gameObject().ActiveInScene() || !v->Controller()) continue;
    const float d = glm::length(v->DoorPosition() - p->Position());
    if (d <= bestDist) {
      bestDist = d;
      best = v;
    }
  }
  return best;
}

void EnterExitSystem::EnterCar() {
  if (EnterableVehicle* best = NearestCar()) Enter(*best, true);
}

void EnterExitSystem::OnFrameTick() {
  if (GameObject* b = enterButton.get()) b->SetActive(NearestCar() != nullptr);
}

void EnterExitSystem::Seat(EnterableVehicle& car) {
  Enter(car, false);
}

void EnterExitSystem::Enter(EnterableVehicle& car, bool doorSound) {
  // Checked before anything changes, so a car without a controller leaves the player and the
  // current car as they were.
  VehicleController* vc = car.Controller();
  if (!vc) {
    Log::Error("EnterExitSystem: " + car.gameObject().Path() + " has no VehicleController.");
    return;
  }
  // Seat may be called while another car is being driven; that car must be parked or it would keep
  // playerControl. Entering the same car again skips this.
  if (EnterableVehicle* old = current_.get(); old && old != &car) Park(*old);
  current_ = &car;
  if (GameObject* p = player.get()) p->SetActive(false);
  ShowWalking(false);
  vc->playerControl = true;
  // Releases the brakes that Park set to 1; throttle and steering were already zeroed there.
  vc->brakeInput = 0;
  vc->handbrakeInput = 0;
  vc->StartEngineNow();
  for (const Ref<GameObject>& o : car.activeWhileDriving)
    if (o) o->SetActive(true);
  if (doorSound && DoorSoundsOn() && Bindings().enterSound) Bindings().enterSound();
}

namespace {

// Whether a walker fits at `at` beside the car: nothing solid between the car's middle and there,
// at knee and at chest height, with a body's width to spare.
bool ClearWayOut(PhysicsWorld& world, const EnterableVehicle& car, Vec3 at) {
  const GameObject& o = car.gameObject();
  const Rigidbody* own = o.GetComponent<Rigidbody>();
  for (float h : {0.5f, 1.4f}) {
    const Vec3 from = o.Position() + Vec3(0, h, 0);
    Vec3 d = at + Vec3(0, h, 0) - from;
    // Only the level part of the way is tested, so an exit point set higher or lower than the car
    // does not tilt the ray.
    d.y = 0;
    const float len = glm::length(d);
    // An exit straight above or below the car's middle gives the ray no direction, so it counts as
    // clear at this height.
    if (len < 1e-3f) continue;
    RaycastHit hit;
    // For a level car the default exit is 1.8 m from the middle, so the ray runs 2.25 m. It starts
    // inside the car, which is why the car's own body is handed over.
    if (world.Raycast(from, d, len + 0.45f, hit, own)) return false;
  }
  return true;
}

}  // namespace

void EnterExitSystem::ExitCar() {
  EnterableVehicle* car = current_.get();
  if (!car) {
    current_.reset();
    return;
  }
  VehicleController* vc = car->Controller();
  // Without a controller there is no speed to compare, so the limit does not apply.
  if (vc && vc->Speed() > maxExitSpeed) return;
  // The door side first; with that blocked (a wall, a parked car) the other side, then behind.
  // With every way out blocked the player stays in the car rather than stepping into a wall.
  Vec3 at = car->ExitPosition();
  auto* world = engine().Get<PhysicsWorld>();
  // With no physics world nothing can be tested, and the exit position is taken as it is.
  if (world) {
    const GameObject& o = car->gameObject();
    const Vec3 side = at - o.Position();
    // Subtracting the offset mirrors the exit through the car's middle: 1.8 m to the left becomes
    // 1.8 m to the right. The place behind is then 1.8 + 2.5 = 4.3 m back.
    const Vec3 ways[] = {at, o.Position() - side,
                         o.Position() - o.Forward() * (glm::length(side) + 2.5f)};
    bool found = false;
    for (const Vec3& w : ways)
      if (ClearWayOut(*world, *car, w)) {
        at = w;
        found = true;
        break;
      }
    if (!found) return;
  }
  // The player and car change only from here on; the returns for speed and blocked ways leave both
  // untouched.
  current_.reset();
  Park(*car);
  if (GameObject* p = player.get()) {
    // Stand on whatever is below the exit point, facing the way the car faces.
    RaycastHit hit;
    // The ray covers from 2 m above the exit to 4 m below it. Without a hit the player keeps the
    // exit's own height; with one, 0.02 m keeps the feet just clear of the surface.
    if (world && world->Raycast(at + Vec3(0, 2, 0), {0, -1, 0}, 6, hit,
                                car->gameObject().GetComponent<Rigidbody>()))
      at = hit.point + Vec3(0, 0.02f, 0);
    const Vec3 f = car->gameObject().Forward();
    p->SetPositionAndRotation(at, EulerDegrees({0, std::atan2(f.x, f.z) * 57.29578f, 0}));
    if (auto* rb = p->GetComponent<Rigidbody>()) rb->SetVelocity({0, 0, 0});
    p->SetActive(true);
    if (auto* w = p->GetComponent<WalkingCharacter>()) w->PlaceCamera();
  }
  ShowWalking(true);
  if (DoorSoundsOn() && Bindings().exitSound) Bindings().exitSound();
}

void EnterExitSystem::Park(EnterableVehicle& car) {
  for (const Ref<GameObject>& o : car.activeWhileDriving)
    if (o) o->SetActive(false);
  // Looked up after the driving objects are switched off, so a car without a controller still
  // loses its camera and in-car controls.
  VehicleController* vc = car.Controller();
  if (!vc) return;
  vc->playerControl = false;
  vc->throttleInput = 0;
  vc->steerInput = 0;
  vc->brakeInput = 1;
  vc->handbrakeInput = 1;
}

CD_REGISTER(EnterableVehicle);
CD_REGISTER(EnterExitSystem);

}  // namespace cd
