/*
 * Lets a player rearrange on-screen controls with fingers and sliders, working on copies held in
 * memory until they are stored. Load reads the stored layouts into edited_, which runs parallel to
 * layouts, and ShowSet picks the entry that the other methods work on through shown_. A drag, a
 * pinch or the size slider builds a wanted ControlAdjust, Constrain cuts it back to what is
 * allowed, and SetAdjust writes it to edited_, applies it and refreshes the captions and sliders.
 * LayoutPinch passes a second finger to the editor on its parent, and LayoutSlider reports through
 * onChange. Storage is written in Done, so leaving without it drops the edits at the next Load.
 */
#include "platform/ui/LayoutEditor.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/storage/StoredSettings.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/OnScreenControls.h"
#include "platform/ui/UiSystem.h"

namespace cd {

namespace {

// The comparisons are strict, so rects that merely share an edge do not overlap and a control can
// rest right against its neighbour.
bool Overlap(const Rect& a, const Rect& b) {
  return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

// Blends offset and size; the rest, opacity included, comes from `b` whatever `t` is. A move that
// is stopped halfway therefore still takes the wanted opacity.
ControlAdjust Lerp(const ControlAdjust& a, const ControlAdjust& b, float t) {
  ControlAdjust r = b;
  r.offset = a.offset + (b.offset - a.offset) * t;
  r.size = a.size + (b.size - a.size) * t;
  return r;
}

// "MoveJoystick" reads "MOVE JOYSTICK".
std::string Caption(const std::string& name) {
  std::string out;
  for (size_t i = 0; i < name.size(); ++i) {
    // The cast matters: the <cctype> functions are undefined for negative values, which a plain
    // char can hold.
    const unsigned char c = static_cast<unsigned char>(name[i]);
    // A space goes in where a capital follows a small letter, so a run of capitals stays together:
    // "HUDMap" gives "HUDMAP".
    if (i > 0 && std::isupper(c) && std::islower(static_cast<unsigned char>(name[i - 1])))
      out += ' ';
    out += char(std::toupper(c));
  }
  return out;
}

// Rounds to the nearest whole percent instead of cutting off: 1.256 gives "126%".
std::string Percent(float f) {
  return std::to_string(int(std::lround(f * 100))) + "%";
}

}  // namespace

// The working state (edited_, shown_, selected_, the finger fields) is not declared here; Load and
// the pointer calls set it up.
void LayoutEditor::Declare(Fields<LayoutEditor>& f) {
  f.Add("layouts", &LayoutEditor::layouts);
  f.Add("tabMarks", &LayoutEditor::tabMarks);
  f.Add("keepClear", &LayoutEditor::keepClear);
  f.Add("secondFinger", &LayoutEditor::secondFinger);
  f.Add("sizeSlider", &LayoutEditor::sizeSlider);
  f.Add("opacitySlider", &LayoutEditor::opacitySlider);
  f.Add("selectedText", &LayoutEditor::selectedText);
  f.Add("mirrorButton", &LayoutEditor::mirrorButton);
  f.Add("autoThrottleButton", &LayoutEditor::autoThrottleButton);
  f.Add("wheelSet", &LayoutEditor::wheelSet);
  f.Add("minimumMillimetres", &LayoutEditor::minimumMillimetres);
  f.Add("maximumScreenShare", &LayoutEditor::maximumScreenShare);
  f.Op("ShowSet", &LayoutEditor::ShowSet);
  f.Op("Mirror", &LayoutEditor::Mirror);
  f.Op("Reset", &LayoutEditor::Reset);
  f.Op("ToggleAutoThrottle", &LayoutEditor::ToggleAutoThrottle);
  f.Op("Done", &LayoutEditor::Done);
}

// Sets and operations -----------------------------------------------------------------------

void LayoutEditor::Load() {
  // One entry per layout, even where the object or its ControlLayout is absent, so that an index
  // means the same tab in both lists.
  edited_.assign(layouts.size(), {});
  for (size_t i = 0; i < layouts.size(); ++i) {
    GameObject* g = layouts[i].get();
    ControlLayout* cl = g ? g->GetComponent<ControlLayout>() : nullptr;
    if (!cl) continue;
    edited_[i] = LoadControlLayout(engine(), cl->controlSet);
    cl->Apply(edited_[i]);
  }
  autoThrottle_ = StoredSettings::Of(engine()).GetInt(kAutoThrottleKey) == 1;
  if (auto* s = sizeSlider.get() ? sizeSlider->GetComponent<LayoutSlider>() : nullptr)
    s->onChange = [this](float v) {
      // The callbacks stay on the sliders while nothing is chosen, and Adjust and SetAdjust need a
      // valid index.
      if (selected_ < 0) return;
      float lo = 1, hi = 1;
      SizeRange(size_t(selected_), lo, hi);
      ControlAdjust a = Adjust(size_t(selected_));
      ControlAdjust want = a;
      // Maps the slider's 0..1 onto the sizes allowed for this control: with a range of 0.5 to 2,
      // the middle gives 0.5 + 0.5 * 1.5 = 1.25. Refresh does the reverse, so the two must change
      // together.
      want.size = lo + v * (hi - lo);
      SetAdjust(size_t(selected_), Constrain(size_t(selected_), a, want));
    };
  if (auto* s = opacitySlider.get() ? opacitySlider->GetComponent<LayoutSlider>() : nullptr)
    s->onChange = [this](float v) {
      if (selected_ < 0) return;
      ControlAdjust a = Adjust(size_t(selected_));
      // Opacity moves no edges, so this skips Constrain; the slider's value is already within
      // 0..1, which keeps the result between kLayoutMinOpacity and 1.
      a.opacity = kLayoutMinOpacity + v * (1 - kLayoutMinOpacity);
      SetAdjust(size_t(selected_), a);
    };
  // The first time, the set the player drives with: the wheel's when it is chosen.
  if (shown_ < 0) {
    // Tab 0 is the fallback when no wheel set is found. Later openings skip this block and come
    // back to the tab last shown.
    shown_ = 0;
    const ControlTypeSource& source = engine().Service<ControlTypeSource>();
    if (source.read && source.read() == 1)
      for (size_t i = 0; i < layouts.size(); ++i)
        if (ControlLayout* cl =
                layouts[i].get() ? layouts[i]->GetComponent<ControlLayout>() : nullptr;
            cl && cl->controlSet == wheelSet)
          shown_ = int(i);
  }
  ShowSet(shown_ < int(layouts.size()) ? shown_ : 0);
}

ControlLayout* LayoutEditor::Shown() const {
  if (shown_ < 0 || shown_ >= int(layouts.size())) return nullptr;
  GameObject* g = layouts[size_t(shown_)].get();
  return g ? g->GetComponent<ControlLayout>() : nullptr;
}

void LayoutEditor::ShowSet(int index) {
  if (index < 0 || index >= int(layouts.size())) return;
  // A drag in progress refers to a control index of the old set, so it has to end before shown_
  // changes.
  PointerCancel();
  shown_ = index;
  for (size_t i = 0; i < layouts.size(); ++i)
    if (GameObject* g = layouts[i].get()) g->SetActive(int(i) == index);
  for (size_t i = 0; i < tabMarks.size(); ++i)
    if (GameObject* m = tabMarks[i].get()) m->SetActive(int(i) == index);
  // Kept to this screen (what is stored may have been arranged on another), so the player starts
  // from what the levels will show here. Once kept, it is left as it is.
  if (ControlLayout* cl = Shown()) {
    // A non-null Shown() means shown_ is within layouts, and Load gave edited_ the same length, so
    // this index holds.
    ControlSetLayout& l = edited_[size_t(shown_)];
    l = cl->Fit(l, KeepClearRects(), minimumMillimetres, maximumScreenShare);
    cl->Apply(l);
  }
  Select(Shown() && !Shown()->Controls().empty() ? 0 : -1);
}

void LayoutEditor::Mirror() {
  ControlLayout* cl = Shown();
  if (!cl) return;
  PointerCancel();
  ControlSetLayout& l = edited_[size_t(shown_)];
  // Each control takes its partner's change, turned round, so the new arrangement is the old one
  // seen in a mirror: nothing that did not overlap comes to overlap.
  ControlSetLayout m;
  // Built in a separate layout because partners swap: writing into `l` directly would overwrite a
  // change its partner still has to read.
  m.mirrored = !l.mirrored;
  // Names the editor does not show (kept from another version of the HUD) turn round too.
  for (const auto& [name, a] : l.controls) {
    m.controls[name] = a;
    m.controls[name].offset.x = -a.offset.x;
  }
  for (const ControlLayout::Control& c : cl->Controls()) {
    // If the left control was moved by +10 and its right partner not at all, the right one now
    // gets -10 and the left one returns to no change. This overwrites what the loop above put in
    // for the shown names.
    auto it = l.controls.find(cl->MirrorPartner(c.name));
    ControlAdjust a = it == l.controls.end() ? ControlAdjust{} : it->second;
    a.offset.x = -a.offset.x;
    m.controls[c.name] = a;
  }
  // A notch on one side only: what the mirror put under it comes out, clear of the others.
  l = cl->Fit(m, KeepClearRects(), minimumMillimetres, maximumScreenShare);
  cl->Apply(l);
  Refresh();
}

void LayoutEditor::Reset() {
  ControlLayout* cl = Shown();
  if (!cl) return;
  // A finger still down would otherwise go on from its old dragStart_ and undo the reset with its
  // next move.
  PointerCancel();
  edited_[size_t(shown_)] = {};
  cl->Apply(edited_[size_t(shown_)]);
  Refresh();
}

void LayoutEditor::ToggleAutoThrottle() {
  autoThrottle_ = !autoThrottle_;
  Refresh();
}

void LayoutEditor::Done() {
  PointerCancel();
  // Sets that were not opened are written too, with the values Load read for them.
  for (size_t i = 0; i < layouts.size() && i < edited_.size(); ++i) {
    GameObject* g = layouts[i].get();
    if (ControlLayout* cl = g ? g->GetComponent<ControlLayout>() : nullptr)
      SaveControlLayout(engine(), cl->controlSet, edited_[i]);
  }
  StoredSettings::Of(engine()).SetInt(kAutoThrottleKey, autoThrottle_ ? 1 : 0);
}

// One control -------------------------------------------------------------------------------

ControlAdjust LayoutEditor::Adjust(size_t i) const {
  const ControlLayout* cl = Shown();
  const ControlSetLayout& l = edited_[size_t(shown_)];
  auto it = l.controls.find(cl->Controls()[i].name);
  return it == l.controls.end() ? ControlAdjust{} : it->second;
}

void LayoutEditor::SetAdjust(size_t i, const ControlAdjust& a) {
  ControlLayout* cl = Shown();
  ControlSetLayout& l = edited_[size_t(shown_)];
  l.controls[cl->Controls()[i].name] = a;
  cl->Apply(l);
  // The screen rects follow at the next layout (every press and every drawing starts with one);
  // what the limits test is worked out from the layout values themselves.
  Refresh();
}

float LayoutEditor::ScaleOf(size_t i) const {
  return Shown()->ScaleOf(i);
}

void LayoutEditor::SizeRange(size_t i, float& lo, float& hi) const {
  Shown()->SizeRange(i, minimumMillimetres, maximumScreenShare, lo, hi);
}

// Hidden objects, and those without a UiRect, take up no room. The positions in the result depend
// on which objects are active, so they can be compared between calls only while that stays the
// same.
std::vector<Rect> LayoutEditor::KeepClearRects() const {
  std::vector<Rect> out;
  if (const UiSystem* ui = UiSystem::Of(engine()))
    for (const Ref<GameObject>& k : keepClear)
      if (const GameObject* o = k.get(); o && o->ActiveInScene() && o->GetComponent<UiRect>())
        out.push_back(LaidOutRect(*o, *ui));
  return out;
}

std::vector<size_t> LayoutEditor::Overlapping(size_t i, const ControlAdjust& a) const {
  const ControlLayout* cl = Shown();
  const bool mirrored = edited_[size_t(shown_)].mirrored;
  // Both sides of the test use ScreenRectFor instead of screenRect, which still holds the place
  // from the last layout.
  const Rect r = cl->ScreenRectFor(i, a, mirrored);
  std::vector<size_t> out;
  for (size_t j = 0; j < cl->Controls().size(); ++j) {
    if (j == i) continue;
    const GameObject* o = cl->Controls()[j].object.get();
    // A hidden control blocks nothing.
    if (!o || !o->ActiveInScene()) continue;
    if (Overlap(r, cl->ScreenRectFor(j, Adjust(j), mirrored))) out.push_back(j);
  }
  const std::vector<Rect> bar = KeepClearRects();
  for (size_t k = 0; k < bar.size(); ++k)
    if (Overlap(r, bar[k])) out.push_back(cl->Controls().size() + k);
  return out;
}

bool LayoutEditor::Collides(size_t i, const ControlAdjust& a,
                            const std::vector<size_t>& already) const {
  for (size_t j : Overlapping(i, a))
    if (std::find(already.begin(), already.end(), j) == already.end()) return true;
  return false;
}

ControlAdjust LayoutEditor::Constrain(size_t i, const ControlAdjust& from,
                                      const ControlAdjust& want) const {
  const ControlLayout* cl = Shown();
  const bool mirrored = edited_[size_t(shown_)].mirrored;
  ControlAdjust a = want;
  float lo = 1, hi = 1;
  SizeRange(i, lo, hi);
  // The size is settled before the safe area is tested, since the control's rect depends on it.
  // std::clamp needs lo to be no greater than hi.
  a.size = std::clamp(a.size, lo, hi);
  a.opacity = std::clamp(a.opacity, kLayoutMinOpacity, 1.f);
  if (const UiSystem* ui = UiSystem::Of(engine())) {
    const Rect safe = ui->SafeRect();
    const Rect r = cl->ScreenRectFor(i, a, mirrored);
    // The shift is zero on a side that is already inside. With a safe left edge at 100 and the
    // control's at 80, it is 20 pixels to the right, which at a scale of 2 adds 10 to the offset.
    const Vec2 shift = glm::max(safe.min - r.min, Vec2(0)) + glm::min(safe.max - r.max, Vec2(0));
    a.offset += shift / ScaleOf(i);
  }
  // Where it starts already on another (two controls the HUD itself puts together), it may move
  // over that one, so the player can pull it clear, but onto no other.
  const std::vector<size_t> already = Overlapping(i, from);
  if (!Collides(i, a, already)) return a;
  // As far toward the finger as it goes without touching another, then along each axis alone,
  // so a control slides along a neighbour's edge instead of sticking to it.
  auto furthest = [&](const ControlAdjust& start, const ControlAdjust& goal) {
    // Halves the stretch between a place known to be free and one taken as blocked; 14 rounds
    // narrow it to 1/16384 of the way. Returning `ok` and not `mid` keeps the result on the free
    // side.
    float ok = 0, bad = 1;
    for (int k = 0; k < 14; ++k) {
      const float mid = 0.5f * (ok + bad);
      (Collides(i, Lerp(start, goal, mid), already) ? bad : ok) = mid;
    }
    return Lerp(start, goal, ok);
  };
  ControlAdjust best = furthest(from, a);
  // The two axis passes change the offset alone; the size stays as far as the first pass got it.
  ControlAdjust alongX = best;
  alongX.offset.x = a.offset.x;
  best = furthest(best, alongX);
  ControlAdjust alongY = best;
  alongY.offset.y = a.offset.y;
  best = furthest(best, alongY);
  return best;
}

void LayoutEditor::Select(int index) {
  selected_ = index;
  Refresh();
}

void LayoutEditor::Refresh() {
  ControlLayout* cl = Shown();
  // The choice is checked again on each refresh and dropped if the shown set has no such control,
  // so code that finds selected_ at 0 or above can use it as an index.
  const bool have = cl && selected_ >= 0 && selected_ < int(cl->Controls().size());
  if (!have) selected_ = -1;
  const ControlAdjust a = have ? Adjust(size_t(selected_)) : ControlAdjust{};
  if (auto* s = sizeSlider.get() ? sizeSlider->GetComponent<LayoutSlider>() : nullptr) {
    float lo = 1, hi = 1;
    if (have) SizeRange(size_t(selected_), lo, hi);
    // Set does not call onChange, so this cannot loop back into SetAdjust. It also pulls the knob
    // back when Constrain allowed less than the finger asked for. With no range to divide by, the
    // knob rests in the middle.
    s->Set(hi > lo ? (a.size - lo) / (hi - lo) : 0.5f);
  }
  if (auto* s = opacitySlider.get() ? opacitySlider->GetComponent<LayoutSlider>() : nullptr)
    s->Set((a.opacity - kLayoutMinOpacity) / (1 - kLayoutMinOpacity));
  if (auto* l = selectedText.get() ? selectedText->GetComponent<Label>() : nullptr)
    l->text = have ? Caption(cl->Controls()[size_t(selected_)].name) + "   SIZE " +
                         Percent(a.size) + "   OPACITY " + Percent(a.opacity)
                   : "TOUCH A CONTROL";
  if (auto* b = mirrorButton.get() ? mirrorButton->GetComponent<Button>() : nullptr)
    b->text = shown_ >= 0 && shown_ < int(edited_.size()) && edited_[size_t(shown_)].mirrored
                  ? "MIRRORED"
                  : "MIRROR";
  if (auto* b = autoThrottleButton.get() ? autoThrottleButton->GetComponent<Button>() : nullptr)
    b->text = autoThrottle_ ? "AUTO GAS: ON" : "AUTO GAS: OFF";
}

// Fingers -----------------------------------------------------------------------------------

void LayoutEditor::PointerDown(Vec2 px) {
  down_ = true;
  first_ = px;
  // Switched on even when the press misses all controls; SecondDown then finds dragging_ false and
  // starts no pinch.
  if (GameObject* f = secondFinger.get()) f->SetActive(true);
  ControlLayout* cl = Shown();
  if (!cl) return;
  // The topmost control under the finger: the last one drawn.
  for (size_t i = cl->Controls().size(); i-- > 0;) {
    const ControlLayout::Control& c = cl->Controls()[i];
    const GameObject* o = c.object.get();
    if (!o || !o->ActiveInScene() || !c.rect || !c.rect->screenRect.Contains(px)) continue;
    Select(int(i));
    dragging_ = true;
    dragFrom_ = px;
    // The start of the drag is kept because Update measures the whole movement from here, not step
    // by step.
    dragStart_ = Adjust(i);
    return;
  }
}

void LayoutEditor::PointerMove(Vec2 px) {
  // After ShowSet, Mirror or Reset cancels a drag, the same finger may still be moving; it is
  // ignored until it presses again.
  if (!down_) return;
  first_ = px;
  Update();
}

void LayoutEditor::PointerCancel() {
  // Cleared before the second finger's object is hidden, so a SecondUp that arrives afterwards
  // does nothing.
  down_ = dragging_ = pinching_ = false;
  if (GameObject* f = secondFinger.get()) f->SetActive(false);
}

void LayoutEditor::SecondDown(Vec2 px) {
  second_ = px;
  if (!dragging_ || selected_ < 0) return;
  pinching_ = true;
  // At least 1 pixel, because Update divides by it.
  pinchDistance_ = std::max(1.f, glm::length(second_ - first_));
  pinchSize_ = Adjust(size_t(selected_)).size;
}

void LayoutEditor::SecondMove(Vec2 px) {
  second_ = px;
  if (pinching_) Update();
}

void LayoutEditor::SecondUp() {
  if (!pinching_) return;
  pinching_ = false;
  // The first finger drags on from where the control is now.
  if (dragging_ && selected_ >= 0) {
    // Starts the drag anew from the present finger and control positions. Otherwise the next move
    // would be added to the place before the pinch, losing any change Constrain made meanwhile.
    dragFrom_ = first_;
    dragStart_ = Adjust(size_t(selected_));
  }
}

void LayoutEditor::Update() {
  if (!dragging_ || selected_ < 0 || !Shown()) return;
  const size_t i = size_t(selected_);
  ControlAdjust want = dragStart_;
  // Pixels become layout units here. As the sum starts from dragStart_, a control held back by a
  // neighbour catches up with the finger once the way is free.
  want.offset += (first_ - dragFrom_) / ScaleOf(i);
  // Size follows the ratio of distances: fingers 200 pixels apart at size 1 and then 300 apart ask
  // for 1.5.
  want.size = pinching_ ? pinchSize_ * std::max(1.f, glm::length(second_ - first_)) / pinchDistance_
                        : Adjust(i).size;
  want.opacity = Adjust(i).opacity;
  // The limits work from the present adjustment, not from dragStart_, so a blocked control
  // continues from where it stopped.
  SetAdjust(i, Constrain(i, Adjust(i), want));
}

// Drawing -----------------------------------------------------------------------------------

void LayoutEditor::Draw(UiPainter& p) {
  const ControlLayout* cl = Shown();
  if (!cl) return;
  for (size_t i = 0; i < cl->Controls().size(); ++i) {
    const ControlLayout::Control& c = cl->Controls()[i];
    const GameObject* o = c.object.get();
    if (!o || !o->ActiveInScene() || !c.rect) continue;
    const bool chosen = int(i) == selected_;
    // Corner radius and line widths are multiplied by `scale`, so the frames keep their
    // proportions to the rest of the UI.
    const float r = 14 * scale;
    p.Stroke(c.rect->screenRect, chosen ? Color{1.f, 0.7f, 0.12f, 1} : Color{1, 1, 1, 0.45f},
             UiShape::Rounded, r, (chosen ? 5.f : 2.f) * scale);
  }
}

// LayoutPinch -------------------------------------------------------------------------------

LayoutEditor* LayoutPinch::Editor() const {
  // Looks at the direct parent alone, so this object must sit immediately under the editor's;
  // elsewhere its finger has no effect.
  const GameObject* parent = gameObject().Parent();
  return parent ? parent->GetComponent<LayoutEditor>() : nullptr;
}

void LayoutPinch::PointerDown(Vec2 px) {
  // One more finger than two does nothing: the first two go on.
  if (held_) return;
  held_ = true;
  if (LayoutEditor* e = Editor()) e->SecondDown(px);
}

void LayoutPinch::PointerMove(Vec2 px) {
  if (LayoutEditor* e = Editor(); e && held_) e->SecondMove(px);
}

void LayoutPinch::PointerCancel() {
  // Without a held finger there is no pinch to end, so a repeated cancel does not reach the
  // editor.
  if (!held_) return;
  held_ = false;
  if (LayoutEditor* e = Editor()) e->SecondUp();
}

// LayoutSlider ------------------------------------------------------------------------------

void LayoutSlider::Declare(Fields<LayoutSlider>& f) {
  f.Add("trackColour", &LayoutSlider::trackColour);
  f.Add("fillColour", &LayoutSlider::fillColour);
  f.Add("knobColour", &LayoutSlider::knobColour);
  f.Add("value", &LayoutSlider::value);
}

void LayoutSlider::Set(float v) {
  // std::clamp would let a NaN through, so anything not finite becomes 0 first.
  value = std::isfinite(v) ? std::clamp(v, 0.f, 1.f) : 0.f;
}

void LayoutSlider::PointerMove(Vec2 px) {
  // The knob's half width at each end, so both ends can be reached with the knob in view.
  const float knob = 0.5f * screenRect.Size().y;
  // At least 1, so a slider no wider than it is tall does not divide by zero.
  const float span = std::max(1.f, screenRect.Size().x - 2 * knob);
  // For a slider 300 wide and 40 tall starting at x = 100, the knob's half width is 20 and the
  // span 260; a finger at 250 gives (250 - 100 - 20) / 260 = 0.5.
  Set((px.x - screenRect.min.x - knob) / span);
  // Passes on the clamped value. The callback may call Set in turn, so `value` can differ
  // afterwards.
  if (onChange) onChange(value);
}

void LayoutSlider::Draw(UiPainter& p) {
  const Rect r = screenRect;
  const float h = r.Size().y, knob = 0.5f * h;
  const float y0 = r.min.y + h * 0.4f, y1 = r.min.y + h * 0.6f;
  // The reverse of the sum in PointerMove, which keeps the knob's centre under the finger; change
  // both together.
  const float x = r.min.x + knob + value * std::max(0.f, r.Size().x - 2 * knob);
  p.Fill({{r.min.x + knob, y0}, {r.max.x - knob, y1}}, trackColour, UiShape::Rounded, h * 0.1f);
  p.Fill({{r.min.x + knob, y0}, {x, y1}}, fillColour, UiShape::Rounded, h * 0.1f);
  // The knob is as tall as the slider: a thumb's width, where a finger takes it.
  const Rect k{{x - knob, r.min.y}, {x + knob, r.max.y}};
  p.Fill(k, knobColour, UiShape::Circle, 0);
  p.Stroke(k, fillColour, UiShape::Circle, 0, 6 * scale);
}

CD_REGISTER(LayoutEditor);
CD_REGISTER(LayoutPinch);
CD_REGISTER(LayoutSlider);

}  // namespace cd
