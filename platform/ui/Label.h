#pragma once
// A line (or a block) of text in its object's rect: scores, speeds, notices, button captions.
#include <string>

#include "platform/ui/UiElement.h"

namespace cd {

class Label : public UiElement {
  CD_COMPONENT(Label)
 public:
  static void Declare(Fields<Label>& f);

  /// The style this label draws with at `scale` screen pixels per reference pixel.
  TextStyle Style(float scale) const;
  void Draw(UiPainter& p) override;

  // Settings --------------------------------------------------------------------------------
  std::string text;
  Color colour{1, 1, 1, 1};
  float fontSize = 36;  // reference pixels
  TextAlign align = TextAlign::Centre;
  TextVAlign valign = TextVAlign::Middle;
  bool bold = true;
  bool outline = false;
  Color outlineColour{0, 0, 0, 0.85f};
  float outlineWidth = 2;  // reference pixels
  bool shadow = true;
  bool wrap = false;
  bool fit = false;  // shrink long text to the rect instead of spilling out
};

}  // namespace cd
