#pragma once
// What a trigger or collision contact tells a script about the other side.
#include <string>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace cd {

class GameObject;
class Component;

struct Contact {
  Ref<GameObject> other;  // the other collider's object; may read empty later in the frame
  Ref<Component> otherCollider;
  std::string otherName;  // copies, so a contact stays readable after the other side is gone
  std::string otherTag;
  int otherLayer = 0;
  Vec3 point{0};      // world position of the contact (collision contacts)
  Vec3 normal{0};     // from the other object toward this one
  float impulse = 0;  // newtons × seconds (collision contacts)
};

}  // namespace cd
