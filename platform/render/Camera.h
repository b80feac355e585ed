#pragma once
// The eye of the scene. The first live camera (in scene order) renders; scripts change "fov"
// (zoom, speed effects) at run time.
#include "platform/core/Component.h"

namespace cd {

class Camera : public Component {
  CD_COMPONENT(Camera)

  float fov = 60;                             // vertical, degrees
  float nearClip = 0.1f;                      // metres
  float farClip = 1000;                       // metres
  Color clearColour{0.55f, 0.68f, 0.85f, 1};  // behind everything when there is no Environment

  static void Declare(Fields<Camera>& f) {
    f.Add("fov", &Camera::fov);
    f.Add("near", &Camera::nearClip);
    f.Add("far", &Camera::farClip);
    f.Add("clearColour", &Camera::clearColour);
  }

  /// World to view: the object's pose inverted (left-handed, looking along its +Z).
  Mat4 View() const;
  /// View to clip for this width / height; x stays right and y up on screen, so the picture is
  /// not mirrored.
  Mat4 Projection(float aspect) const;
};

}  // namespace cd
