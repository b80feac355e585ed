#include "platform/ui/ControlLayout.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/storage/StoredSettings.h"
#include "platform/ui/Button.h"
#include "platform/ui/ControlLayoutStore.h"
#include "platform/ui/Image.h"
#include "platform/ui/JoystickPad.h"
#include "platform/ui/Label.h"
#include "platform/ui/OnScreenControls.h"
#include "platform/ui/UiSystem.h"

namespace cd {

using json = nlohmann::json;

// Text form ---------------------------------------------------------------------------------

bool ControlSetLayout::IsDefault() const {
  if (mirrored) return false;
  for (const auto& [name, a] : controls)
    if (!(a == ControlAdjust{})) return false;
  return true;
}

namespace {

float Rounded(float v, float step) {
  return std::round(v / step) * step;
}

// "0.2", "5", "4000": a limit as a person writes it.
std::string Plain(float v) {
  std::string t = std::to_string(Rounded(v, 0.001f));
  while (!t.empty() && t.back() == '0') t.pop_back();
  if (!t.empty() && t.back() == '.') t.pop_back();
  return t;
}

// Reads a number at `where` within [lo, hi]; false with `why` otherwise.
bool Number(const json& j, const std::string& where, float lo, float hi, float& out,
            std::string& why) {
  if (!j.is_number() || !std::isfinite(j.get<double>()) || j.get<double>() < lo ||
      j.get<double>() > hi) {
    why =
        where + ": expected a number from " + Plain(lo) + " to " + Plain(hi) + ", not " + j.dump();
    return false;
  }
  out = j.get<float>();
  return true;
}

}  // namespace

std::string WriteControlLayout(const ControlSetLayout& layout) {
  json controls = json::object();
  for (const auto& [name, a] : layout.controls) {
    if (a == ControlAdjust{}) continue;
    controls[name] = {{"x", Rounded(a.offset.x, 0.1f)},
                      {"y", Rounded(a.offset.y, 0.1f)},
                      {"size", Rounded(a.size, 0.001f)},
                      {"opacity", Rounded(a.opacity, 0.001f)}};
  }
  return json{{"mirror", layout.mirrored}, {"controls", controls}}.dump();
}

bool ReadControlLayout(std::string_view text, ControlSetLayout& out, std::string& why) {
  const json j = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (j.is_discarded()) {
    why = "not valid JSON";
    return false;
  }
  if (!j.is_object()) {
    why = "/: expected an object with \"mirror\" and \"controls\"";
    return false;
  }
  ControlSetLayout l;
  for (const auto& [key, v] : j.items()) {
    if (key == "mirror") {
      if (!v.is_boolean()) {
        why = "/mirror: expected true or false, not " + v.dump();
        return false;
      }
      l.mirrored = v.get<bool>();
    } else if (key == "controls") {
      if (!v.is_object()) {
        why = "/controls: expected an object of controls by name";
        return false;
      }
      for (const auto& [name, c] : v.items()) {
        const std::string where = "/controls/" + name;
        if (!c.is_object()) {
          why = where + ": expected an object with \"x\", \"y\", \"size\", \"opacity\"";
          return false;
        }
        ControlAdjust a;
        for (const auto& [field, n] : c.items()) {
          bool ok = true;
          if (field == "x")
            ok = Number(n, where + "/x", -kLayoutMaxOffset, kLayoutMaxOffset, a.offset.x, why);
          else if (field == "y")
            ok = Number(n, where + "/y", -kLayoutMaxOffset, kLayoutMaxOffset, a.offset.y, why);
          else if (field == "size")
            ok = Number(n, where + "/size", kLayoutMinSize, kLayoutMaxSize, a.size, why);
          else if (field == "opacity")
            ok = Number(n, where + "/opacity", kLayoutMinOpacity, 1, a.opacity, why);
          else {
            why = where + "/" + field + ": not a setting of a control (x, y, size, opacity)";
            ok = false;
          }
          if (!ok) return false;
        }
        l.controls[name] = a;
      }
    } else {
      why = "/" + key + ": not part of a layout (mirror, controls)";
      return false;
    }
  }
  out = std::move(l);
  return true;
}

ControlSetLayout LoadControlLayout(Engine& engine, const std::string& set) {
  ControlLayoutStore& store = ControlLayoutStore::Of(engine);
  ControlSetLayout layout;
  const std::string* text = store.Text(set);
  if (!text) return layout;
  std::string why;
  if (ReadControlLayout(*text, layout, why)) return layout;
  if (store.FirstComplaint(set))
    Log::Error("Control layout \"" + set + "\" in " + store.Where() + " is damaged at " + why +
               "; the default layout is used.");
  return {};
}

void SaveControlLayout(Engine& engine, const std::string& set, const ControlSetLayout& layout) {
  ControlLayoutStore& store = ControlLayoutStore::Of(engine);
  if (layout.IsDefault())
    store.Forget(set);
  else
    store.Keep(set, WriteControlLayout(layout));
}

// Placing -----------------------------------------------------------------------------------

namespace {

// The rect `r` is placed in: its parent's, cut to the safe rect when it keeps out of a notch.
Rect Within(const UiRect& r, const Rect& parent, const UiSystem& ui) {
  if (!r.safeArea) return parent;
  const Rect safe = ui.SafeRect();
  Rect within;
  within.min = glm::max(parent.min, safe.min);
  within.max = glm::max(within.min, glm::min(parent.max, safe.max));
  return within;
}

struct Placed {
  Rect rect;
  float scale = 1;
};

// Where the layout puts `o` (the whole screen for none) and the scale its children take, worked
// out from the screen down as UiSystem::Layout does it: a group that has only just been shown has
// no screen rect of its own yet, and the screen may have changed since the last layout.
Placed PlaceOf(const GameObject* o, const UiSystem& ui) {
  const Insets& in = ui.Metrics().safe;
  const Rect safe = ui.SafeRect();
  const Vec2 screen(safe.max.x + in.right, safe.max.y + in.bottom);
  if (!o) return {{{0, 0}, screen}, screen.y / 1080.f};
  const Placed p = PlaceOf(o->Parent(), ui);
  if (const Canvas* c = o->GetComponent<Canvas>())
    return {{{0, 0}, screen}, c->ScaleFor(int(std::lround(screen.x)), int(std::lround(screen.y)))};
  if (const UiRect* r = o->GetComponent<UiRect>())
    return {r->Place(Within(*r, p.rect, ui), p.scale), p.scale};
  return p;
}

// The HUD's own values, mirrored about the parent's vertical centre line.
void Mirror(Vec2& anchorMin, Vec2& anchorMax, Vec2& pivot, Vec2& position) {
  const float lo = 1 - anchorMax.x, hi = 1 - anchorMin.x;
  anchorMin.x = lo;
  anchorMax.x = hi;
  pivot.x = 1 - pivot.x;
  position.x = -position.x;
}

}  // namespace

void ControlLayout::Declare(Fields<ControlLayout>& f) {
  f.Add("controlSet", &ControlLayout::controlSet);
  f.Add("wheelControlSet", &ControlLayout::wheelControlSet);
  f.Add("controls", &ControlLayout::controls);
  f.Add("swapOnMirror", &ControlLayout::swapOnMirror);
  f.Add("mirrorWith", &ControlLayout::mirrorWith);
  f.Add("holdsThrottle", &ControlLayout::holdsThrottle);
  f.Add("throttleControl", &ControlLayout::throttleControl);
  f.Add("appliesStored", &ControlLayout::appliesStored);
}

std::string ControlLayout::ActiveSet() const {
  if (wheelControlSet.empty()) return controlSet;
  const ControlTypeSource& source = engine().Service<ControlTypeSource>();
  return source.read && source.read() == 1 ? wheelControlSet : controlSet;
}

std::string ControlLayout::MirrorPartner(std::string_view name) const {
  for (size_t i = 0; i + 1 < swapOnMirror.size(); i += 2) {
    if (swapOnMirror[i] == name) return swapOnMirror[i + 1];
    if (swapOnMirror[i + 1] == name) return swapOnMirror[i];
  }
  return std::string(name);
}

int ControlLayout::IndexOf(std::string_view name) const {
  for (size_t i = 0; i < controls_.size(); ++i)
    if (controls_[i].name == name) return int(i);
  return -1;
}

namespace {
// The HUD's own place of `o`, kept on it the first time any set arranges or mirrors it.
ControlHome* HomeOf(GameObject& o, const UiRect& r, bool& made) {
  ControlHome* home = o.GetComponent<ControlHome>();
  made = !home;
  if (!home) {
    home = o.AddComponent<ControlHome>();
    home->anchorMin = r.anchorMin;
    home->anchorMax = r.anchorMax;
    home->pivot = r.pivot;
    home->position = r.position;
    home->size = r.size;
  }
  return home;
}
}  // namespace

void ControlLayout::Capture() {
  if (captured_) return;
  captured_ = true;
  // The rect of a listed object; nullptr, said in the log, when it has none.
  auto rectOf = [this](GameObject& o, const char* what) {
    UiRect* r = o.GetComponent<UiRect>();
    if (!r)
      Log::Error("ControlLayout on " + gameObject().Path() + ": " + o.Path() +
                 " has no UiRect and cannot be " + what + ".");
    return r;
  };
  for (const Ref<GameObject>& ref : mirrorWith) {
    GameObject* o = ref.get();
    UiRect* r = o ? rectOf(*o, "mirrored") : nullptr;
    if (!r) continue;
    bool made = false;
    followers_.emplace_back(r, HomeOf(*o, *r, made));
  }
  for (const Ref<GameObject>& ref : controls) {
    GameObject* o = ref.get();
    UiRect* r = o ? rectOf(*o, "arranged") : nullptr;
    if (!r) continue;
    bool made = false;
    ControlHome* home = HomeOf(*o, *r, made);
    if (made) {
      auto keep = [home](float& a) { home->alphas.emplace_back(&a, a); };
      if (auto* b = o->GetComponent<Button>()) {
        keep(b->colour.a);
        keep(b->textColour.a);
      }
      if (auto* w = o->GetComponent<OnScreenSteeringWheel>()) {
        keep(w->colour.a);
        keep(w->rimColour.a);
      }
      if (auto* p = o->GetComponent<JoystickPad>()) {
        keep(p->baseColour.a);
        keep(p->rimColour.a);
        keep(p->handleColour.a);
      }
      if (auto* i = o->GetComponent<Image>()) keep(i->colour.a);
      if (auto* l = o->GetComponent<Label>()) keep(l->colour.a);
    }
    Control c{
        o->name,        ref,        r,           home->anchorMin, home->anchorMax, home->pivot,
        home->position, home->size, home->alphas};
    controls_.push_back(std::move(c));
  }
}

namespace {

// The UiRect values of control `c` placed at the HUD place of `base` (itself, or its mirror
// partner), mirrored or not, then moved and sized by `a` about its centre.
void Values(const ControlLayout::Control& c, const ControlLayout::Control& base,
            const ControlAdjust& a, bool mirrored, Vec2& anchorMin, Vec2& anchorMax, Vec2& pivot,
            Vec2& position, Vec2& size) {
  anchorMin = base.anchorMin;
  anchorMax = base.anchorMax;
  pivot = base.pivot;
  position = base.position;
  size = c.size;
  if (mirrored) Mirror(anchorMin, anchorMax, pivot, position);
  // A pair that swaps keeps each control's own size: the partner's place is taken at its centre.
  position += (pivot - 0.5f) * (c.size - base.size);
  const Vec2 grown = c.size * a.size;
  position += (pivot - 0.5f) * (grown - c.size) + a.offset;
  size = grown;
}

}  // namespace

Rect LaidOutRect(const GameObject& o, const UiSystem& ui) {
  return PlaceOf(&o, ui).rect;
}

Rect ControlLayout::ScreenRectFor(size_t i, const ControlAdjust& adjust, bool mirrored) const {
  const Control& c = controls_.at(i);
  const int partner = mirrored ? IndexOf(MirrorPartner(c.name)) : -1;
  const Control& base = partner >= 0 ? controls_[size_t(partner)] : c;
  GameObject* o = c.object.get();
  const UiSystem* ui = UiSystem::Of(engine());
  if (!o || !c.rect || !ui) return {};
  Vec2 anchorMin, anchorMax, pivot, position, size;
  Values(c, base, adjust, mirrored, anchorMin, anchorMax, pivot, position, size);
  // As UiSystem::Layout places it, inside the safe rect for a control that keeps out of a notch.
  const Placed placed = PlaceOf(o->Parent(), *ui);
  const Rect parent = Within(*c.rect, placed.rect, *ui);
  const float s = placed.scale;
  const Vec2 a0 = parent.min + anchorMin * parent.Size();
  const Vec2 a1 = parent.min + anchorMax * parent.Size();
  const Vec2 extent = (a1 - a0) + size * s;
  Rect r;
  r.min = a0 + pivot * (a1 - a0) + position * s - pivot * extent;
  r.max = r.min + extent;
  return r;
}

float ControlLayout::ScaleOf(size_t i) const {
  const GameObject* o = controls_.at(i).object.get();
  const UiSystem* ui = UiSystem::Of(engine());
  const float s = o && ui ? PlaceOf(o->Parent(), *ui).scale : 1.f;
  return s > 0 ? s : 1.f;
}

void ControlLayout::SizeRange(size_t i, float minimumMillimetres, float maximumScreenShare,
                              float& lo, float& hi) const {
  const Control& c = controls_.at(i);
  const float s = ScaleOf(i);
  const UiSystem* ui = UiSystem::Of(engine());
  const float minPx = ui ? ui->MillimetresToPixels(minimumMillimetres) : 57.f;
  const Rect safe = ui ? ui->SafeRect() : Rect{{0, 0}, {1920, 1080}};
  const float screenH = safe.max.y + (ui ? ui->Metrics().safe.bottom : 0);
  const float small = std::max(1.f, std::min(c.size.x, c.size.y) * s);
  const float large = std::max(1.f, std::max(c.size.x, c.size.y) * s);
  lo = std::clamp(minPx / small, kLayoutMinSize, kLayoutMaxSize);
  hi = std::clamp(maximumScreenShare * screenH / large, kLayoutMinSize, kLayoutMaxSize);
  // Never larger than the safe area either.
  hi = std::min({hi, safe.Size().x / std::max(1.f, c.size.x * s),
                 safe.Size().y / std::max(1.f, c.size.y * s)});
  if (hi < lo) hi = lo;
}

namespace {

bool Overlap(const Rect& a, const Rect& b) {
  return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

// The place for a rect of `want`'s size nearest to `want`, inside `box` and on none of `taken`;
// false when there is none. The nearest place lies, on each axis, at `want` itself, at an edge of
// the box or just beside an edge of one of the others, so only those are tried.
bool NearestFree(const Rect& want, const Rect& box, const std::vector<Rect>& taken, Rect& out) {
  // A pixel apart, so the layout's own rounding never makes neighbours touch.
  constexpr float kGap = 1;
  const Vec2 size = want.Size();
  std::vector<float> xs{want.min.x, box.min.x, box.max.x - size.x};
  std::vector<float> ys{want.min.y, box.min.y, box.max.y - size.y};
  for (const Rect& t : taken) {
    xs.insert(xs.end(), {t.min.x - size.x - kGap, t.max.x + kGap});
    ys.insert(ys.end(), {t.min.y - size.y - kGap, t.max.y + kGap});
  }
  float best = INFINITY;
  for (float x : xs)
    for (float y : ys) {
      const Vec2 at(std::clamp(x, box.min.x, std::max(box.min.x, box.max.x - size.x)),
                    std::clamp(y, box.min.y, std::max(box.min.y, box.max.y - size.y)));
      const Rect r{at, at + size};
      const float d = glm::length(at - want.min);
      if (d >= best) continue;
      if (std::any_of(taken.begin(), taken.end(), [&](const Rect& t) { return Overlap(r, t); }))
        continue;
      best = d;
      out = r;
    }
  return best < INFINITY;
}

}  // namespace

ControlSetLayout ControlLayout::Fit(const ControlSetLayout& layout,
                                    const std::vector<Rect>& keepClear, float minimumMillimetres,
                                    float maximumScreenShare) const {
  const UiSystem* ui = UiSystem::Of(engine());
  if (!ui) return layout;
  const Rect safe = ui->SafeRect();
  ControlSetLayout out = layout;
  struct Item {
    size_t i;
    ControlAdjust adjust;
    Rect at;      // where the layout puts it, kept to the safe rect
    Rect asked;   // where the layout puts it before that
    bool home;    // at the HUD's own place and size (mirrored or not)
    bool pushed;  // it had to come in from off the safe rect
    bool shown;   // hidden controls (the other steering, a reload with no gun) take no room
  };
  std::vector<Item> items;
  for (size_t i = 0; i < controls_.size(); ++i) {
    const Control& c = controls_[i];
    if (!c.object.get() || !c.rect) continue;
    auto it = layout.controls.find(c.name);
    Item item{i,
              it == layout.controls.end() ? ControlAdjust{} : it->second,
              {},
              {},
              false,
              false,
              c.object->ActiveInScene()};
    item.home = item.adjust.offset == Vec2(0) && item.adjust.size == 1;
    // A size chosen on another screen keeps to this one's limits (a control made as small as a
    // low-density screen allows would be too small to hit on a dense one); the HUD's own size
    // is the HUD's affair.
    if (!item.home) {
      float lo = 1, hi = 1;
      SizeRange(i, minimumMillimetres, maximumScreenShare, lo, hi);
      item.adjust.size = std::clamp(item.adjust.size, lo, hi);
    }
    item.asked = ScreenRectFor(i, item.adjust, layout.mirrored);
    const Vec2 size = item.asked.Size();
    Vec2 at = item.asked.min;
    at.x = std::clamp(at.x, safe.min.x, std::max(safe.min.x, safe.max.x - size.x));
    at.y = std::clamp(at.y, safe.min.y, std::max(safe.min.y, safe.max.y - size.y));
    item.at = {at, at + size};
    item.pushed = at != item.asked.min;
    if (item.pushed) item.home = false;
    items.push_back(item);
  }
  // Those that stay where they were put first: a control brought in from off the screen finds
  // room around them rather than pushing them about.
  std::stable_partition(items.begin(), items.end(), [](const Item& t) { return !t.pushed; });
  std::vector<Rect> taken = keepClear;
  std::vector<bool> takenHome(keepClear.size(), false);
  for (Item& item : items) {
    bool clash = false;
    for (size_t k = 0; k < taken.size() && item.shown && !clash; ++k)
      // Two controls the HUD itself puts together (shown one at a time) stay as it has them.
      clash = Overlap(item.at, taken[k]) && !(item.home && takenHome[k]);
    if (clash) {
      Rect free;
      if (NearestFree(item.at, safe, taken, free)) item.at = free;
    }
    if (item.shown) {
      taken.push_back(item.at);
      takenHome.push_back(item.home && !clash);
    }
    const Control& c = controls_[item.i];
    if (item.at.min != item.asked.min)
      item.adjust.offset += (item.at.min - item.asked.min) / ScaleOf(item.i);
    if (layout.controls.count(c.name) || !(item.adjust == ControlAdjust{}))
      out.controls[c.name] = item.adjust;
  }
  return out;
}

void ControlLayout::Apply(const ControlSetLayout& layout) {
  Capture();
  current_ = layout;
  for (const Control& c : controls_) {
    if (!c.object.get()) continue;
    auto it = layout.controls.find(c.name);
    const ControlAdjust a = it == layout.controls.end() ? ControlAdjust{} : it->second;
    const int partner = layout.mirrored ? IndexOf(MirrorPartner(c.name)) : -1;
    const Control& base = partner >= 0 ? controls_[size_t(partner)] : c;
    UiRect& r = *c.rect;
    Values(c, base, a, layout.mirrored, r.anchorMin, r.anchorMax, r.pivot, r.position, r.size);
    for (const auto& [alpha, own] : c.alphas) *alpha = own * std::clamp(a.opacity, 0.f, 1.f);
  }
  for (const auto& [r, home] : followers_) {
    r->anchorMin = home->anchorMin;
    r->anchorMax = home->anchorMax;
    r->pivot = home->pivot;
    r->position = home->position;
    if (layout.mirrored) Mirror(r->anchorMin, r->anchorMax, r->pivot, r->position);
  }
}

void ControlLayout::ApplyStored() {
  if (!appliesStored) return;
  Capture();
  // Kept to this screen: a layout arranged on another shape of screen may put a control off this
  // one, under its notch or on another control.
  Apply(Fit(LoadControlLayout(engine(), ActiveSet())));
  if (const UiSystem* ui = UiSystem::Of(engine())) {
    fittedSafe_ = ui->SafeRect();
    fittedDpi_ = ui->Metrics().dpi;
  }
  fittedShown_ = ShownNow();
}

std::vector<bool> ControlLayout::ShownNow() const {
  std::vector<bool> shown;
  for (const Control& c : controls_) shown.push_back(c.object.get() && c.object->ActiveInScene());
  return shown;
}

// Auto throttle -----------------------------------------------------------------------------

void ControlLayout::OnFrameTick() {
  // A phone turned round, a window resized, or a control shown or hidden (the steering chosen, a
  // gun picked up): the stored layout is kept to what is on the screen now.
  if (appliesStored && captured_)
    if (const UiSystem* ui = UiSystem::Of(engine());
        ui && (ui->SafeRect() != fittedSafe_ || ui->Metrics().dpi != fittedDpi_ ||
               ShownNow() != fittedShown_))
      ApplyStored();
  if (!holdsThrottle) return;
  const bool on = StoredSettings::Of(engine()).GetInt(kAutoThrottleKey) == 1;
  if (!on) {
    ReleaseThrottle();
    return;
  }
  // A pressed brake lets go of the throttle, so the brake stops the car and, at a standstill,
  // reverses it as the pedals alone would; letting go of the brake drives on.
  Input& input = Input::Of(engine());
  const bool braking = input.Axis("Brake") > 0.1f;
  bool reachable = true;
  if (GameObject* g = throttleControl.get()) {
    const Button* pedal = g->GetComponent<Button>();
    UiSystem* ui = UiSystem::Of(engine());
    reachable = pedal && pedal->interactable && (!ui || ui->PressReaches(*pedal));
  }
  input.SetAxis("Throttle", braking || !reachable ? 0.f : 1.f, InputSource::Assist);
  holding_ = true;
}

void ControlLayout::ReleaseThrottle() {
  if (!holding_) return;
  holding_ = false;
  Input::Of(engine()).SetAxis("Throttle", 0, InputSource::Assist);
}

void ControlLayout::OnDeactivate() {
  ReleaseThrottle();
}

CD_REGISTER(ControlLayout);

}  // namespace cd
