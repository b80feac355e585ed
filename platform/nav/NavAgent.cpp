#include "platform/nav/NavAgent.h"

#include <DetourNavMeshQuery.h>
#include <DetourPathCorridor.h>

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/nav/Navigation.h"

namespace cd {
namespace {

constexpr int kMaxPath = 256;
constexpr int kMaxStraight = 256;
constexpr int kCorners = 4;
const float kSnapExtents[3] = {2.0f, 4.0f, 2.0f};
// Closer than this across the ground to the end of the path is there.
constexpr float kArrived = 1e-3f;
// Where the agent aims when it stops short: a hair inside the stopping distance, so that a
// script comparing RemainingDistance() with stoppingDistance sees it arrive.
constexpr float kInside = 0.01f;
// Rounding a corner starts this close to it.
constexpr float kCornerReach = 0.05f;
// A script moved the object if it stands farther than this from where the agent left it.
constexpr float kMovedByScript = 1e-3f;

Vec3 ToVec3(const float* p) {
  return Vec3(p[0], p[1], p[2]);
}

float Approach(float value, float target, float maxDelta) {
  if (value < target) return std::min(value + maxDelta, target);
  return std::max(value - maxDelta, target);
}

}  // namespace

struct NavAgent::State {
  dtPathCorridor corridor;
  unsigned meshVersion = 0;
  bool placed = false;
  bool hasPath = false;
  bool stopped = false;
  Vec3 wanted{0};       // the destination as asked for, to plan again after a rebuild
  Vec3 destination{0};  // the end of the path, on the mesh
  Vec3 written{0};      // where the agent last put its object
  Vec3 velocity{0};
  float currentSpeed = 0;
  float remaining = 0;
};

NavAgent::NavAgent() : s_(std::make_unique<State>()) {
  s_->corridor.init(kMaxPath);
}
NavAgent::~NavAgent() = default;

Navigation* NavAgent::Nav() const {
  return engine().Get<Navigation>();
}

bool NavAgent::Place(Vec3 position) {
  s_->placed = false;
  Navigation* nav = Nav();
  if (!nav) return false;
  const NavMesh& mesh = nav->Mesh();
  if (!mesh.IsReady()) return false;
  dtPolyRef ref = 0;
  float nearest[3];
  mesh.Query()->findNearestPoly(&position.x, kSnapExtents, &mesh.Filter(), &ref, nearest);
  if (!ref) return false;
  s_->corridor.reset(ref, nearest);
  s_->placed = true;
  s_->meshVersion = nav->Version();
  s_->written = ToVec3(nearest);
  gameObject().SetPosition(s_->written);
  return true;
}

bool NavAgent::Plan(Vec3 target) {
  s_->hasPath = false;
  s_->remaining = 0;
  const NavMesh& mesh = Nav()->CurrentMesh();
  dtNavMeshQuery* q = mesh.Query();
  dtPolyRef endRef = 0;
  float end[3];
  q->findNearestPoly(&target.x, kSnapExtents, &mesh.Filter(), &endRef, end);
  const dtPolyRef startRef = s_->corridor.getFirstPoly();
  if (!endRef || !startRef) {
    s_->corridor.reset(startRef, s_->corridor.getPos());
    return false;
  }
  dtPolyRef path[kMaxPath];
  int npath = 0;
  q->findPath(startRef, endRef, s_->corridor.getPos(), end, &mesh.Filter(), path, &npath, kMaxPath);
  if (npath == 0) return false;
  // Unreachable: walk to the point of the last reachable polygon nearest the target.
  if (path[npath - 1] != endRef) q->closestPointOnPoly(path[npath - 1], end, end, nullptr);
  s_->corridor.setCorridor(end, path, npath);
  s_->hasPath = true;
  s_->wanted = target;
  s_->destination = ToVec3(end);
  s_->remaining = MeasureRemaining();
  return true;
}

float NavAgent::MeasureRemaining() const {
  if (!s_->hasPath) return 0;
  const NavMesh& mesh = Nav()->CurrentMesh();
  float corners[kMaxStraight * 3];
  int n = 0;
  mesh.Query()->findStraightPath(s_->corridor.getPos(), s_->corridor.getTarget(),
                                 s_->corridor.getPath(), s_->corridor.getPathCount(), corners,
                                 nullptr, nullptr, &n, kMaxStraight);
  float total = 0;
  for (int i = 1; i < n; ++i)
    total += glm::length(ToVec3(&corners[i * 3]) - ToVec3(&corners[(i - 1) * 3]));
  // Standing over the end: what is left is the mesh's own height error, not distance.
  Vec3 across = ToVec3(s_->corridor.getTarget()) - ToVec3(s_->corridor.getPos());
  across.y = 0;
  return glm::length(across) < kArrived ? 0.0f : total;
}

bool NavAgent::SetDestination(Vec3 target) {
  Navigation* nav = Nav();
  if (!nav || !nav->Mesh().IsReady()) {
    s_->placed = s_->hasPath = false;
    s_->remaining = 0;
    return false;
  }
  const Vec3 here = gameObject().Position();
  const bool stale = !s_->placed || s_->meshVersion != nav->Version() ||
                     glm::length(here - s_->written) > kMovedByScript;
  if (stale && !Place(here)) {
    s_->hasPath = false;
    s_->remaining = 0;
    return false;
  }
  return Plan(target);
}

Vec3 NavAgent::Destination() const {
  return s_->hasPath ? s_->destination : s_->written;
}
float NavAgent::RemainingDistance() const {
  return s_->hasPath ? s_->remaining : 0.0f;
}
bool NavAgent::HasPath() const {
  return s_->hasPath;
}
void NavAgent::Stop() {
  s_->stopped = true;
}
void NavAgent::Resume() {
  s_->stopped = false;
}
bool NavAgent::IsStopped() const {
  return s_->stopped;
}
Vec3 NavAgent::Velocity() const {
  return s_->velocity;
}

void NavAgent::ResetPath() {
  s_->hasPath = false;
  s_->remaining = 0;
  if (s_->placed) s_->corridor.reset(s_->corridor.getFirstPoly(), s_->corridor.getPos());
}

bool NavAgent::Warp(Vec3 position) {
  const bool had = s_->hasPath;
  const Vec3 wanted = s_->wanted;
  if (!Place(position)) return false;
  s_->currentSpeed = 0;
  s_->velocity = Vec3(0);
  if (had) Plan(wanted);
  return true;
}

void NavAgent::OnDeactivate() {
  s_->currentSpeed = 0;
  s_->velocity = Vec3(0);
}

void NavAgent::OnFrameTick() {
  const float dt = static_cast<float>(time().gameStep);
  if (dt <= 0) return;
  s_->velocity = Vec3(0);
  Navigation* nav = Nav();
  if (!nav) return;
  if (!nav->Mesh().IsReady()) {
    s_->placed = s_->hasPath = false;
    return;
  }
  // The mesh was rebuilt, or a script put the object somewhere else: start from where it is.
  const Vec3 here = gameObject().Position();
  if (!s_->placed || s_->meshVersion != nav->Version() ||
      glm::length(here - s_->written) > kMovedByScript) {
    const bool had = s_->hasPath;
    if (!Place(here)) {
      s_->hasPath = false;
      return;
    }
    if (had) Plan(s_->wanted);
  }

  float desired = 0;
  if (s_->hasPath) {
    s_->remaining = MeasureRemaining();
    const float toGo = s_->remaining - stoppingDistance;
    // There: no creeping on toward the stopping point.
    if (toGo <= 0) s_->currentSpeed = 0;
    if (!s_->stopped && toGo > 0) {
      desired = speed;
      if (autoBraking && acceleration > 0)
        desired = std::min(desired, std::sqrt(2.0f * acceleration * (toGo + kInside)));
    }
  }
  s_->currentSpeed =
      acceleration > 0 ? Approach(s_->currentSpeed, desired, acceleration * dt) : desired;
  if (s_->currentSpeed <= 0 || !s_->hasPath) return;

  // Never past the stopping point: aim a hair inside it.
  const float room = s_->remaining - std::max(0.0f, stoppingDistance - kInside);
  const Vec3 before = ToVec3(s_->corridor.getPos());
  Advance(std::min(s_->currentSpeed * dt, std::max(0.0f, room)));
  const Vec3 after = ToVec3(s_->corridor.getPos());
  s_->remaining = MeasureRemaining();
  s_->velocity = (after - before) / dt;
  s_->written = after;
  gameObject().SetPosition(after);
  Turn(after - before, dt);
}

void NavAgent::Advance(float step) {
  const NavMesh& mesh = Nav()->CurrentMesh();
  dtNavMeshQuery* q = mesh.Query();
  // A long step may round several corners in one frame.
  for (int i = 0; i < 8 && step > 1e-5f; ++i) {
    // The search counts the agent's own spot among the corners and then drops it: ask for
    // enough to still see the corner after next.
    float cv[kCorners * 3];
    unsigned char cf[kCorners];
    dtPolyRef cp[kCorners];
    int n = s_->corridor.findCorners(cv, cf, cp, kCorners, q, &mesh.Filter());
    // The search also drops an end closer than a centimetre; walk that last bit all the same.
    if (n == 0) {
      std::copy_n(s_->corridor.getTarget(), 3, cv);
      n = 1;
    }
    const Vec3 pos = ToVec3(s_->corridor.getPos());
    // Corners lie on the edge of the mesh, where the surface walk may stop a hair short of
    // them: close enough to one counts as rounding it.
    Vec3 corner = ToVec3(cv);
    Vec3 across = corner - pos;
    across.y = 0;
    if (n > 1 && glm::length(across) < kCornerReach) corner = ToVec3(cv + 3);
    const float len = glm::length(corner - pos);
    if (len < 1e-6f) break;
    const Vec3 target = len <= step ? corner : pos + (corner - pos) * (step / len);
    s_->corridor.movePosition(&target.x, q, &mesh.Filter());
    const float moved = glm::length(ToVec3(s_->corridor.getPos()) - pos);
    step -= std::min(len, step);
    if (moved < 1e-4f) break;  // pushing against a wall
  }
}

void NavAgent::Turn(Vec3 motion, float dt) {
  motion.y = 0;
  if (glm::length(motion) < 1e-5f) return;
  const Vec3 f = gameObject().Forward();
  const float current = glm::degrees(std::atan2(f.x, f.z));
  const float wanted = glm::degrees(std::atan2(motion.x, motion.z));
  float delta = std::remainder(wanted - current, 360.0f);
  const float maxTurn = angularSpeed * dt;
  delta = std::clamp(delta, -maxTurn, maxTurn);
  gameObject().SetRotation(EulerDegrees(Vec3(0, current + delta, 0)));
}

CD_REGISTER(NavAgent);

}  // namespace cd
