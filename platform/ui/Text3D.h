#pragma once
// Text standing in the 3D world at its object's position (a name over a car, points over a
// drift), always facing the camera. UiSystem projects it with the camera it is given and draws it
// under the screen layout.
#include <string>

#include "platform/ui/UiElement.h"

namespace cd {

class Text3D : public UiElement {
  CD_COMPONENT(Text3D)
 public:
  static void Declare(Fields<Text3D>& f);

  void Draw(UiPainter& p) override;

  // Settings --------------------------------------------------------------------------------
  std::string text;
  Color colour{1, 1, 1, 1};
  float height = 0.6f;      // metres: how tall a line of text stands in the world
  Vec3 offset{0, 0, 0};     // metres from the object's position, in world axes
  float maxDistance = 250;  // metres from the camera beyond which it is not drawn
  bool bold = true;
  bool outline = true;

  // Written by UiSystem::Layout -------------------------------------------------------------
  bool visible = false;       // in front of the camera, within maxDistance, on a screen
  Vec2 screenPosition{0, 0};  // pixels, the projected anchor point
  float pixelHeight = 0;      // the text's line height on screen
};

}  // namespace cd
