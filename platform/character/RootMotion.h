#pragma once
// Carries a character's body along by its walking animation: every physics tick the body moves
// forward (its object's facing, level) at the animator's "Forward" parameter times
// `speedAtForward1`, keeping its fall speed. A character a script only animates ("Forward" 0.35
// for a stroll, 0.75 for a run) thus walks at the matching pace. With `whileActive` set (the
// walking pose) it carries the body only while that object is shown, so a character that stands
// to shoot stops walking. A frozen or kinematic body is left alone.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace cd {

class Animator;
class GameObject;
class Rigidbody;

class RootMotion : public Component {
  CD_COMPONENT(RootMotion)
 public:
  static void Declare(Fields<RootMotion>& f);

  Ref<Animator> animator;        // empty: the one on this object
  float speedAtForward1 = 1.5f;  // metres per second at "Forward" 1
  Ref<GameObject> whileActive;   // empty: always

  void OnPhysicsTick() override;
};

}  // namespace cd
