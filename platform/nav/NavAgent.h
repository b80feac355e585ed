#pragma once
// A character that walks the navigation mesh. Give it a destination; each frame tick it moves
// its object along the shortest walkable path (in game time, so it stands still at time scale 0),
// turns the object toward its motion, and keeps it on the mesh.
//
//   auto* agent = person->GetComponent<cd::NavAgent>();
//   if (agent->RemainingDistance() <= agent->stoppingDistance) agent->SetDestination(next);
//
// It needs a Navigation on the engine. Without one, or off the mesh, it simply stands.
#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace cd {

class Navigation;

class NavAgent : public Component {
  CD_COMPONENT(NavAgent)
 public:
  // Settings --------------------------------------------------------------------------------
  float speed = 3.5f;             // top speed, metres per second
  float angularSpeed = 120.0f;    // turning, degrees per second
  float acceleration = 8.0f;      // metres per second squared, speeding up and braking
  float stoppingDistance = 0.0f;  // stops this far (along the path) before the destination
  bool autoBraking = true;        // slows down so as to stop at the stopping distance

  static void Declare(Fields<NavAgent>& f) {
    f.Add("speed", &NavAgent::speed);
    f.Add("angularSpeed", &NavAgent::angularSpeed);
    f.Add("acceleration", &NavAgent::acceleration);
    f.Add("stoppingDistance", &NavAgent::stoppingDistance);
    f.Add("autoBraking", &NavAgent::autoBraking);
  }

  NavAgent();
  ~NavAgent() override;

  // Paths -----------------------------------------------------------------------------------
  /// Plans a path to the walkable point nearest `target` at once; the agent follows it from the
  /// next frame tick. When `target` cannot be reached the path ends at the nearest reachable
  /// point. Returns false, and leaves the agent standing without a path, when the agent or the
  /// target is off the mesh (or there is no mesh). Logs nothing: scripts may call it every frame.
  bool SetDestination(Vec3 target);
  /// Where the current path ends (the target snapped onto the mesh).
  Vec3 Destination() const;
  /// Length of the rest of the path in metres; 0 without a path.
  float RemainingDistance() const;
  bool HasPath() const;
  /// Drops the path; the agent stands where it is.
  void ResetPath();

  // Motion ----------------------------------------------------------------------------------
  /// Brakes to a halt but keeps the path; Resume() walks on.
  void Stop();
  void Resume();
  bool IsStopped() const;
  /// Moves the object to the mesh point nearest `position` at once, without walking, and plans
  /// the current path again from there. False (and nothing moves) if no mesh point is near.
  bool Warp(Vec3 position);
  /// World velocity of the last frame tick, metres per second.
  Vec3 Velocity() const;

  void OnFrameTick() override;
  void OnDeactivate() override;

 private:
  struct State;
  Navigation* Nav() const;
  bool Place(Vec3 position);
  bool Plan(Vec3 target);
  float MeasureRemaining() const;
  void Advance(float step);
  void Turn(Vec3 motion, float dt);

  std::unique_ptr<State> s_;
};

}  // namespace cd
