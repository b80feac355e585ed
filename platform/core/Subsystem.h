#pragma once
// An engine part that joins the frame: physics, audio, rendering, input, storage. Parts join with
// Engine::AddSubsystem and leave with RemoveSubsystem; scripts never implement one.
#include "platform/core/Engine.h"

namespace cd {

/// An engine part that joins the frame (physics, audio, rendering, storage). Every hook is
/// optional; the engine calls them in the order the subsystems were added.
class Subsystem {
 public:
  virtual ~Subsystem() = default;
  /// Step 3: advance the world by one fixed step (seconds of game time).
  virtual void StepPhysics(double) {}
  /// Step 3, after each world step: deliver the contacts collected during it.
  virtual void DeliverContacts() {}
  /// Step 7: the frame is over; the scene is settled.
  virtual void EndFrame() {}
  /// Step 7, after EndFrame, only when a renderer runs.
  virtual void Render() {}
  /// Before the objects of a scene are destroyed for a scene load.
  virtual void SceneUnloading() {}
  /// The engine is being shut down (quit): last chance to write things down.
  virtual void Shutdown() {}
};

}  // namespace cd
