#pragma once
// The runner's --autopilot: a bot that drives the player's car on a highway through the input
// axes only, as a player's thumbs would. It keeps to a lane, changes lanes to pass traffic, and
// asks for more speed as the run goes on, so that sooner or later it misjudges a gap and crashes.
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Random.h"
#include "platform/core/Ref.h"

namespace cd {
class Engine;
class Input;
class GameObject;
class VehicleController;
}  // namespace cd

class Autopilot {
 public:
  explicit Autopilot(unsigned long long seed) : random_(seed) {}
  /// Looks at the scene and sets the driving axes for the coming frame. Call before each frame.
  void Drive(cd::Engine& engine, cd::Input& input);

  /// The lane the bot is aiming for, and how many lane changes it made (for the log).
  float TargetX() const { return targetX_; }
  int LaneChanges() const { return laneChanges_; }

 private:
  void FindLanes(float carX);
  bool LaneClear(float laneX, float carZ, float ahead, float behind) const;

  cd::Random random_;
  std::vector<cd::Vec3> traffic_;
  std::vector<float> lanes_;
  float targetX_ = 0;
  float runTime_ = 0;
  float decideIn_ = 0;
  int laneChanges_ = 0;
  cd::Ref<cd::VehicleController> car_;  // found again only when it goes away
  double lastLevelTime_ = 0;
  bool hasLane_ = false;
};
