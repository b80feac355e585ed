#pragma once
// A coloured panel: backgrounds, fades, markers, the plates behind buttons and texts.
#include "platform/ui/UiElement.h"

namespace cd {

class Image : public UiElement {
  CD_COMPONENT(Image)
 public:
  static void Declare(Fields<Image>& f);

  /// The colour's alpha, 0 transparent to 1 opaque. Fades write it every frame.
  float Alpha() const { return colour.a; }
  void SetAlpha(float a) { colour.a = a; }

  void Draw(UiPainter& p) override;
  bool BlocksPointer() const override { return blocksPointer && colour.a > 0; }

  // Settings --------------------------------------------------------------------------------
  Color colour{1, 1, 1, 1};
  UiShape shape = UiShape::Rect;
  float cornerRadius = 24;  // reference pixels, for UiShape::Rounded
  Color borderColour{0, 0, 0, 0};
  float borderWidth = 0;  // reference pixels; 0 draws no border
  /// A modal panel: presses inside it do not reach the controls under it.
  bool blocksPointer = false;
};

}  // namespace cd
