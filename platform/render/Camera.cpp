#include "platform/render/Camera.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/GameObject.h"

namespace cd {

CD_REGISTER(Camera);

Mat4 Camera::View() const {
  // Scale is dropped: a scaled parent must not squash the picture.
  const GameObject& o = gameObject();
  const Mat4 pose = glm::translate(Mat4(1), o.Position()) * glm::mat4_cast(o.Rotation());
  return glm::inverse(pose);
}

Mat4 Camera::Projection(float aspect) const {
  const float n = std::max(nearClip, 0.001f);
  const float f = std::max(farClip, n * 2);
  const float fovY = glm::radians(std::clamp(fov, 1.0f, 179.0f));
  // View space is left-handed (+Z into the screen), and so is this projection: no axis flip.
  return glm::perspectiveLH_NO(fovY, std::max(aspect, 1e-3f), n, f);
}

}  // namespace cd
