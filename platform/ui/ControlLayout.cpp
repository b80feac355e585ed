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

// The rect the control's parent had in the last layout: the nearest object above with a UiRect;
// the whole screen under a Canvas.
Rect ParentRect(const GameObject& o) {
  for (const GameObject* p = o.Parent(); p; p = p->Parent()) {
    if (const UiRect* r = p->GetComponent<UiRect>()) return r->screenRect;
    if (p->GetComponent<Canvas>()) {
      if (const UiSystem* ui = UiSystem::Of(p->engine())) {
        const Insets& in = ui->Metrics().safe;
        const Rect safe = ui->SafeRect();
        return {{0, 0}, {safe.max.x + in.right, safe.max.y + in.bottom}};
      }
    }
  }
  return {};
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

void ControlLayout::Capture() {
  if (captured_) return;
  captured_ = true;
  for (const Ref<GameObject>& ref : controls) {
    GameObject* o = ref.get();
    if (!o) continue;
    UiRect* r = o->GetComponent<UiRect>();
    if (!r) {
      Log::Error("ControlLayout on " + gameObject().Path() + ": " + o->Path() +
                 " has no UiRect and cannot be arranged.");
      continue;
    }
    ControlHome* home = o->GetComponent<ControlHome>();
    if (!home) {
      home = o->AddComponent<ControlHome>();
      home->anchorMin = r->anchorMin;
      home->anchorMax = r->anchorMax;
      home->pivot = r->pivot;
      home->position = r->position;
      home->size = r->size;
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

Rect ControlLayout::ScreenRectFor(size_t i, const ControlAdjust& adjust, bool mirrored) const {
  const Control& c = controls_.at(i);
  const int partner = mirrored ? IndexOf(MirrorPartner(c.name)) : -1;
  const Control& base = partner >= 0 ? controls_[size_t(partner)] : c;
  GameObject* o = c.object.get();
  if (!o || !c.rect) return {};
  Vec2 anchorMin, anchorMax, pivot, position, size;
  Values(c, base, adjust, mirrored, anchorMin, anchorMax, pivot, position, size);
  // As UiRect::Place does it.
  const Rect parent = ParentRect(*o);
  const float s = c.rect->scale;
  const Vec2 a0 = parent.min + anchorMin * parent.Size();
  const Vec2 a1 = parent.min + anchorMax * parent.Size();
  const Vec2 extent = (a1 - a0) + size * s;
  Rect r;
  r.min = a0 + pivot * (a1 - a0) + position * s - pivot * extent;
  r.max = r.min + extent;
  return r;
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
}

void ControlLayout::ApplyStored() {
  if (!appliesStored) return;
  Apply(LoadControlLayout(engine(), ActiveSet()));
}

// Auto throttle -----------------------------------------------------------------------------

void ControlLayout::OnFrameTick() {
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
