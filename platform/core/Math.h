#pragma once
// The math vocabulary of the game. The world is left-handed like the car package expects:
// +X right, +Y up, +Z forward. Angles in degrees unless a name says otherwise.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace cd {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Quat = glm::quat;
using Mat4 = glm::mat4;

/// Linear RGBA, each 0..1.
struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  bool operator==(const Color&) const = default;
};

/// Rotation from Euler angles in degrees, applied as yaw (Y), then pitch (X), then roll (Z).
/// A positive yaw turns +Z toward +X (to the right).
Quat EulerDegrees(Vec3 degrees);
/// The inverse of EulerDegrees, in degrees.
Vec3 ToEulerDegrees(Quat q);

}  // namespace cd
