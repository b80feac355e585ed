#pragma once
// Walking and driving: the player walks as a WalkingCharacter, gets into a car that stands near
// (EnterCar), drives it, and gets out again (ExitCar). The walking player's object is active
// exactly while the player walks. The car the player sits in has playerControl on; every other
// car of the system has it off and is held with brake and handbrake.
//
// Put the system on an object that stays active (not on the player, who is switched off while
// driving). Door sounds and the seated start read values that the game owns, through bindings
// that the game provides through the engine while it runs (the null version binds nothing: no
// door sounds, no seated start):
//
//   bindings.startVehicle = &CityManager::CarKivstatic;
//   bindings.useDoorSound = &CityManager::UseDoorSoundStatic;
//   bindings.enterSound = [] { ...play the door sound... };
//   engine.Provide(&bindings);
#include <functional>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace cd {

class VehicleController;
class EnterableVehicle;

struct EnterExitBindings {
  Ref<EnterableVehicle>* startVehicle = nullptr;  // the car of a seated start
  bool* useDoorSound = nullptr;                   // door sounds play only while this is true
  std::function<void()> enterSound, exitSound;
};

/// Marks a car that the player can get into.
class EnterableVehicle : public Component {
  CD_COMPONENT(EnterableVehicle)
 public:
  static void Declare(Fields<EnterableVehicle>& f);

  Ref<VehicleController> vehicle;  // empty: the controller on this object
  Ref<GameObject> door;            // where the player must stand to get in; empty: the car
  Ref<GameObject> exitPoint;       // where the player is put when getting out; empty: beside it
  std::vector<Ref<GameObject>> activeWhileDriving;  // car camera, in-car controls...

  VehicleController* Controller() const;
  Vec3 DoorPosition() const;
  Vec3 ExitPosition() const;
};

class EnterExitSystem : public Component {
  CD_COMPONENT(EnterExitSystem)
 public:
  static void Declare(Fields<EnterExitSystem>& f);

  Ref<GameObject> player;                       // the walking character's object
  std::vector<Ref<EnterableVehicle>> vehicles;  // empty: every EnterableVehicle live at activation
  float enterDistance = 3.5f;                   // m from the door
  float maxExitSpeed = 25;                      // km/h; faster, ExitCar does nothing
  std::vector<Ref<GameObject>> activeWhileWalking;  // on-foot camera and controls...
  Ref<GameObject> enterButton;  // shown only while walking within enterDistance of a car

  // Button operations ---------------------------------------------------------------------------
  /// Gets in when walking, out when driving.
  void EnterExitToggle();
  /// Gets into the nearest car within enterDistance; does nothing if none or already driving.
  void EnterCar();
  /// Gets out of the current car if it is slow enough; does nothing when walking. The player
  /// steps out at the door side, or where that is blocked on the other side, or behind the car;
  /// with every way out blocked the player stays in.
  void ExitCar();

  /// Puts the player in this car at once (no distance check, no door sound).
  void Seat(EnterableVehicle& car);
  bool IsDriving() const { return static_cast<bool>(current_); }
  EnterableVehicle* CurrentVehicle() const { return current_.get(); }

  void OnActivate() override;
  void OnPhysicsTick() override;
  void OnFrameTick() override;

 private:
  /// The nearest car the walking player can get into now; nullptr if none is near enough.
  EnterableVehicle* NearestCar() const;
  void Enter(EnterableVehicle& car, bool doorSound);
  void Park(EnterableVehicle& car);
  void ShowWalking(bool walking);
  const EnterExitBindings& Bindings() const;
  bool DoorSoundsOn() const { return Bindings().useDoorSound && *Bindings().useDoorSound; }

  Ref<EnterableVehicle> current_;
  enum class StartSeat { Watching, Waiting, Done } startSeat_ = StartSeat::Watching;
};

}  // namespace cd
