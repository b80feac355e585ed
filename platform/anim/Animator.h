#pragma once
// An animation controller for the low-poly characters: named float and bool parameters that
// scripts set, and the procedural poses they drive. The model is a tree of child objects; the
// animator turns the ones named in its settings every frame tick, in game time (a paused game
// holds the pose):
//   - idle: slow breathing of the torso and arms;
//   - walking: legs and arms swing; cycle rate and swing grow with "Forward" (0 stands, 1 walks,
//     above 1 hurries), and the run cycle replaces the walk while "RunNow" or "RunningState" is
//     set;
//   - death: when "DeathState" turns true the body tips over backwards within `fallDuration`,
//     then lies still. Turning it false again stands the body up.
//
//   anim->SetFloat("Forward", 0.35f);
//   anim->SetBool("DeathState", true);
#include <map>
#include <string>
#include <string_view>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace cd {

class GameObject;

class Animator : public Component {
  CD_COMPONENT(Animator)
 public:
  // Settings --------------------------------------------------------------------------------
  Ref<GameObject> leftLeg, rightLeg, leftArm, rightArm, torso, head;
  /// What tips over on death; the animator's own object when empty. A child that holds the
  /// model is best: a navigation agent or a script turning the root will not fight the fall.
  Ref<GameObject> body;
  float walkCycleRate = 1.0f;  // full steps (left and right) per second at "Forward" 1
  float runCycleRate = 1.6f;
  float walkSwing = 28.0f;  // degrees each way at "Forward" 1
  float runSwing = 50.0f;
  float fallDuration = 0.6f;  // seconds to hit the ground
  /// When set, walking also follows how fast the object really moves across the ground, so a
  /// character walked by a navigation agent walks without a script setting "Forward".
  bool followMotion = true;
  float walkSpeed = 1.5f;  // metres per second that count as "Forward" 1

  static void Declare(Fields<Animator>& f) {
    f.Add("leftLeg", &Animator::leftLeg);
    f.Add("rightLeg", &Animator::rightLeg);
    f.Add("leftArm", &Animator::leftArm);
    f.Add("rightArm", &Animator::rightArm);
    f.Add("torso", &Animator::torso);
    f.Add("head", &Animator::head);
    f.Add("body", &Animator::body);
    f.Add("walkCycleRate", &Animator::walkCycleRate);
    f.Add("runCycleRate", &Animator::runCycleRate);
    f.Add("walkSwing", &Animator::walkSwing);
    f.Add("runSwing", &Animator::runSwing);
    f.Add("fallDuration", &Animator::fallDuration);
    f.Add("followMotion", &Animator::followMotion);
    f.Add("walkSpeed", &Animator::walkSpeed);
  }

  // Parameters ------------------------------------------------------------------------------
  /// Unknown names read 0 and false. Setting a name creates it.
  void SetFloat(std::string_view name, float value);
  float GetFloat(std::string_view name) const;
  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name) const;

  // What the pose shows (for tests and effects) ---------------------------------------------
  /// Position in the step cycle, 0..1; stands still while idle.
  float CyclePhase() const { return phase_; }
  /// 0 standing, rising to 1 once the body lies on the ground.
  float Fallen() const { return fallen_; }

  void OnActivate() override;
  void OnFrameTick() override;

 private:
  struct Limb {
    Ref<GameObject> object;
    Quat rest{1, 0, 0, 0};
  };
  enum LimbIndex { kLeftLeg, kRightLeg, kLeftArm, kRightArm, kTorso, kHead, kLimbs };
  void Pose(int limb, float pitchDegrees, float yawDegrees = 0);
  GameObject* Body() const;

  std::map<std::string, float, std::less<>> floats_;
  std::map<std::string, bool, std::less<>> bools_;
  Limb limbs_[kLimbs];
  Quat bodyRest_{1, 0, 0, 0};
  Vec3 lastPosition_{0};
  float phase_ = 0;
  float breath_ = 0;
  float gait_ = 0;  // eased "Forward", so starting and stopping do not snap the legs
  float fallTime_ = 0;
  float fallen_ = 0;
  bool dead_ = false;
};

/// Sets a bool parameter of an animator when its own object is switched on: a pose object that
/// the game shows at a moment (the money a fallen character drops) can tip the body over with it.
class AnimatorBoolOnActivate : public Component {
  CD_COMPONENT(AnimatorBoolOnActivate)
 public:
  Ref<Animator> animator;
  std::string parameter = "DeathState";
  bool value = true;

  static void Declare(Fields<AnimatorBoolOnActivate>& f) {
    f.Add("animator", &AnimatorBoolOnActivate::animator);
    f.Add("parameter", &AnimatorBoolOnActivate::parameter);
    f.Add("value", &AnimatorBoolOnActivate::value);
  }
  void OnActivate() override { Apply(); }
  void OnReactivate() override { Apply(); }

 private:
  void Apply() {
    if (Animator* a = animator.get()) a->SetBool(parameter, value);
  }
};

}  // namespace cd
