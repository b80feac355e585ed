#pragma once
// The driving camera: it follows a car from behind and above, swinging round with the car's
// heading a little late, as a player expects of a chase view. It moves in game time, so a frozen
// game (a crash, the pause) holds the picture still.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace cd {

class ChaseCamera : public Component {
  CD_COMPONENT(ChaseCamera)
 public:
  static void Declare(Fields<ChaseCamera>& f);

  // Settings --------------------------------------------------------------------------------
  std::vector<Ref<GameObject>> targets;  // the first one active in the scene is followed
  float distance = 7;                    // metres behind the target
  float height = 2.6f;                   // metres above it
  float lookHeight = 1.0f;               // the point looked at, above the target's origin
  float lookAhead = 4;                   // metres ahead of the target that the view aims at
  float followRate = 6;                  // 1/s: how fast the camera catches up with its place
  float turnRate = 4;                    // 1/s: how fast it swings round behind a turning car

  void OnActivate() override;
  void OnFrameTick() override;
  /// Puts the camera at its place at once (at the start, after a teleport).
  void Snap();

 private:
  GameObject* Target() const;
  Vec3 heading_{0, 0, 1};
};

}  // namespace cd
