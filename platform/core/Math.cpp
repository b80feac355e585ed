#include "platform/core/Math.h"

#include <cmath>

namespace cd {

Quat EulerDegrees(Vec3 d) {
  const Vec3 r = glm::radians(d);
  return glm::angleAxis(r.y, Vec3(0, 1, 0)) * glm::angleAxis(r.x, Vec3(1, 0, 0)) *
         glm::angleAxis(r.z, Vec3(0, 0, 1));
}

Vec3 ToEulerDegrees(Quat q) {
  // Matrix of yaw * pitch * roll; recover the three angles from its columns.
  const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  const float pitch = std::asin(glm::clamp(-m[2][1], -1.0f, 1.0f));
  float yaw, roll;
  if (std::abs(m[2][1]) < 0.9999f) {
    yaw = std::atan2(m[2][0], m[2][2]);
    roll = std::atan2(m[0][1], m[1][1]);
  } else {
    yaw = std::atan2(-m[0][2], m[0][0]);
    roll = 0;
  }
  return glm::degrees(Vec3(pitch, yaw, roll));
}

}  // namespace cd
