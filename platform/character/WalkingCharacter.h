#pragma once
// The walking player: a capsule body that never tips over, walks or runs by the move input and
// turns by the look input, with a follow camera placed behind and above it every frame.
// A capsule collider and a Rigidbody (70 kg, rotation frozen) are added when the object has none.
//
// Inputs, first found wins: the WalkingInputBindings provided through the engine (the game's
// on-screen joystick values; the null version binds none), the DriverInput axes "MoveX",
// "MoveY", "LookX", "LookY", or moveInput/lookInput as scripts set them.
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace cd {

class Rigidbody;

/// Values the game publishes from its own controls; read every physics tick when set.
struct WalkingInputBindings {
  const Vec2* move = nullptr;  // x right, y forward, -1..1
  const Vec2* look = nullptr;  // x turns right
};

class WalkingCharacter : public Component {
  CD_COMPONENT(WalkingCharacter)
 public:
  static void Declare(Fields<WalkingCharacter>& f);

  float walkSpeed = 2.2f;       // m/s at full stick below runThreshold
  float runSpeed = 5.5f;        // m/s
  float runThreshold = 0.75f;   // stick deflection from which it runs
  float turnSpeed = 160;        // degrees per second at full look input
  float capsuleRadius = 0.35f;  // for the capsule added when there is none
  float capsuleHeight = 1.8f;
  Ref<GameObject> followCamera;
  float cameraDistance = 4;       // m behind
  float cameraHeight = 2.2f;      // m above the feet
  float cameraLookHeight = 1.4f;  // the camera looks at this height above the feet
  float cameraSide = 0;           // m to the right: an over-the-shoulder view
  float cameraLookAhead = 0;      // m ahead of the character that the view aims at
  /// Sit in the enter-exit system's start vehicle when first activated (see EnterExitSystem).
  bool startInVehicle = false;

  Vec2 moveInput{0};  // used when no binding or input service gives one
  Vec2 lookInput{0};

  bool IsRunning() const { return running_; }
  /// Horizontal speed the character is asked to move at, m/s.
  float MoveSpeed() const { return moveSpeed_; }
  /// Places the camera now (also done every frame), e.g. after the character was moved.
  void PlaceCamera();

  void OnActivate() override;
  void OnPhysicsTick() override;
  void OnFrameTick() override;

 private:
  Rigidbody* body_ = nullptr;
  float yaw_ = 0;
  bool running_ = false;
  float moveSpeed_ = 0;
};

}  // namespace cd
