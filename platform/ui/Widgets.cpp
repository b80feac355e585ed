// Label, Image, Button and Text3D: their settings and how each draws itself.
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Operations.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/Text3D.h"

namespace cd {

// Both spellings of centre give 1, so either can be written for a centred label.
const std::vector<EnumName>& TextAlignNames() {
  static const std::vector<EnumName> names{{"left", 0}, {"centre", 1}, {"center", 1}, {"right", 2}};
  return names;
}
const std::vector<EnumName>& TextVAlignNames() {
  static const std::vector<EnumName> names{
      {"top", 0}, {"middle", 1}, {"centre", 1}, {"center", 1}, {"bottom", 2}};
  return names;
}
const std::vector<EnumName>& UiShapeNames() {
  static const std::vector<EnumName> names{{"rect", 0}, {"rounded", 1}, {"circle", 2}};
  return names;
}

// Label -------------------------------------------------------------------------------------

void Label::Declare(Fields<Label>& f) {
  f.Add("text", &Label::text);
  f.Add("colour", &Label::colour);
  f.Add("fontSize", &Label::fontSize);
  f.Enum("align", &Label::align, TextAlignNames());
  f.Enum("valign", &Label::valign, TextVAlignNames());
  f.Add("bold", &Label::bold);
  f.Add("outline", &Label::outline);
  f.Add("outlineColour", &Label::outlineColour);
  f.Add("outlineWidth", &Label::outlineWidth);
  f.Add("shadow", &Label::shadow);
  f.Add("wrap", &Label::wrap);
  f.Add("fit", &Label::fit);
}

// Only the two lengths, fontSize and outlineWidth, grow with s: a fontSize of 20 at s 1.5 gives
// 30. The other settings pass through unchanged.
TextStyle Label::Style(float s) const {
  TextStyle t;
  t.size = fontSize * s;
  t.colour = colour;
  t.bold = bold;
  t.align = align;
  t.valign = valign;
  t.outline = outline;
  t.outlineColour = outlineColour;
  t.outlineWidth = outlineWidth * s;
  t.shadow = shadow;
  t.wrap = wrap;
  t.fit = fit;
  return t;
}

void Label::Draw(UiPainter& p) {
  if (!text.empty()) p.Text(screenRect, text, Style(scale));
}

// Image -------------------------------------------------------------------------------------

void Image::Declare(Fields<Image>& f) {
  f.Add("colour", &Image::colour);
  f.Enum("shape", &Image::shape, UiShapeNames());
  f.Add("cornerRadius", &Image::cornerRadius);
  f.Add("borderColour", &Image::borderColour);
  f.Add("borderWidth", &Image::borderWidth);
  f.Add("blocksPointer", &Image::blocksPointer);
}

// The border goes on after the fill so that it stays visible on top; both use the same scaled
// corner radius, so their edges agree. A width of zero or less draws no border.
void Image::Draw(UiPainter& p) {
  p.Fill(screenRect, colour, shape, cornerRadius * scale);
  if (borderWidth > 0)
    p.Stroke(screenRect, borderColour, shape, cornerRadius * scale, borderWidth * scale);
}

// Button ------------------------------------------------------------------------------------

void Button::Declare(Fields<Button>& f) {
  DeclareButton(f);
}

// Parses each entry only to test it and drops the result. A bad entry is logged with its list and
// index, such as onClick[0], and the remaining entries are still checked.
void Button::OnActivate() {
  // A mistyped operation would otherwise only show up when a player taps the button.
  const std::pair<const char*, const std::vector<std::string>*> lists[] = {
      {"onPress", &onPress}, {"onRelease", &onRelease}, {"onClick", &onClick}};
  for (const auto& [name, calls] : lists)
    for (size_t i = 0; i < calls->size(); ++i) {
      OperationCall call;
      std::string error;
      if (!ParseOperationCall((*calls)[i], call, error))
        Log::Error("Button " + gameObject().Path() + ": " + name + "[" + std::to_string(i) + "] '" +
                   (*calls)[i] + "': " + error + ".");
    }
}

// Ends a press still held when the button goes away, so held_ does not stay set. onRelease runs if
// the button is interactable; onClick does not.
void Button::OnDeactivate() {
  Release(false);
}

void Button::OnFrameTick() {
  // Taken, not just read: a tap that brings another button with the same key on screen (leaving
  // the car shows the get-in button) must not tap that one too in the same frame.
  if (hotkey.empty() || !interactable || held_) return;
  Input& input = Input::Of(engine());
  // Only looks at the press. Taking it here would use it up even when the test below leaves it to
  // another button.
  if (!input.ButtonDown(hotkey)) return;
  // A key taps only what a finger could: a button under an open panel leaves the press to the
  // panel's own button with that key (Esc resumes from the pause panel, it does not pause again).
  if (UiSystem* ui = UiSystem::Of(engine()); ui && !ui->PressReaches(*this)) return;
  if (input.TakeButtonDown(hotkey)) Click();
}

void Button::PointerCancel() {
  Release(false);
}

// held_ is set before the operations run, so one that leads back to Press on this button returns
// at once.
void Button::Press() {
  if (!interactable || held_) return;
  held_ = true;
  Call(onPress);
}

// held_ is cleared first, so an onRelease operation that deactivates the button does not release
// it twice. A button disabled while held drops the press without running either list. interactable
// is read before onRelease, so switching it off there does not stop onClick.
void Button::Release(bool over) {
  if (!held_) return;
  held_ = false;
  if (!interactable) return;
  Call(onRelease);
  if (over) Call(onClick);
}

// When Press refuses because the button is not interactable, held_ stays false and Release does
// nothing.
void Button::Click() {
  Press();
  Release(true);
}

void Button::Call(const std::vector<std::string>& calls) {
  // A copy: an operation may change this button's lists (a script rebinding it).
  const std::vector<std::string> snapshot = calls;
  for (const std::string& c : snapshot) CallOperation(engine(), c);
}

// Paints from back to front: shadow, plate, border, tints, text. With a live Image on the same
// object it leaves out its own shadow, plate and border, and adds just the tints and the text.
void Button::DrawPlate(UiPainter& p, bool pressed) {
  const float radius = cornerRadius * scale;
  Rect plate = screenRect;
  if (pressed) {  // sinks a little under the finger
    // Each side moves in by 3% of the size: a plate 200 wide loses 6 on the left and 6 on the
    // right, leaving 188.
    const Vec2 inset = plate.Size() * 0.03f;
    plate.min += inset;
    plate.max -= inset;
  }
  Image* image = gameObject().GetComponent<Image>();
  const bool hasImage = image && image->IsLive();
  const UiShape plateShape = hasImage ? image->shape : shape;
  const float plateRadius = hasImage ? image->cornerRadius * scale : radius;
  if (!hasImage) {
    Rect drop = plate;
    drop.min.y += 6 * scale;
    drop.max.y += 6 * scale;
    // The shadow fades with the plate: a colour alpha of 0.5 gives it 0.175.
    p.Fill(drop, {0, 0, 0, 0.35f * colour.a}, shape, radius);
    Color c = colour;
    if (!interactable) c = {0.35f, 0.35f, 0.37f, colour.a * 0.7f};
    p.Fill(plate, c, shape, radius);
    p.Stroke(plate, {1, 1, 1, interactable ? 0.22f : 0.1f}, shape, radius, 2.5f * scale);
  }
  if (pressed) p.Fill(plate, {0, 0, 0, 0.28f}, plateShape, plateRadius);
  // The button's own plate was already greyed above, so only an image needs this veil to look
  // disabled.
  if (hasImage && !interactable) p.Fill(plate, {0.3f, 0.3f, 0.3f, 0.55f}, plateShape, plateRadius);
  if (!text.empty()) {
    TextStyle t;
    t.size = fontSize * scale;
    t.colour = interactable ? textColour : Color{0.7f, 0.7f, 0.7f, textColour.a};
    t.shadow = true;
    t.fit = true;
    // Measured from the plate, not screenRect, so the text sinks with it when pressed.
    Rect inner = plate;
    inner.min += Vec2(12 * scale, 4 * scale);
    inner.max -= Vec2(12 * scale, 4 * scale);
    p.Text(inner, text, t);
  }
}

void Button::Draw(UiPainter& p) {
  DrawPlate(p, held_);
}

// Text3D ------------------------------------------------------------------------------------

void Text3D::Declare(Fields<Text3D>& f) {
  f.Add("text", &Text3D::text);
  f.Add("colour", &Text3D::colour);
  f.Add("height", &Text3D::height);
  f.Add("offset", &Text3D::offset);
  f.Add("maxDistance", &Text3D::maxDistance);
  f.Add("bold", &Text3D::bold);
  f.Add("outline", &Text3D::outline);
}

// The text rectangle has no size: both corners are screenPosition, so the text is placed at a
// point.
void Text3D::Draw(UiPainter& p) {
  if (!visible || text.empty()) return;
  TextStyle t;
  t.size = pixelHeight;
  t.colour = colour;
  t.bold = bold;
  t.outline = outline;
  // The outline is 6% of the text height but at least 1: a height of 50 gives 3, while 10 would
  // give 0.6 and is raised to 1.
  t.outlineWidth = std::max(1.f, pixelHeight * 0.06f);
  // Text without an outline gets a shadow instead, so it has one or the other.
  t.shadow = !outline;
  p.Text({screenPosition, screenPosition}, text, t);
}

CD_REGISTER(Label);
CD_REGISTER(Image);
CD_REGISTER(Button);
CD_REGISTER(Text3D);

}  // namespace cd
