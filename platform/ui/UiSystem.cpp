/*
 * Lays out the scene's interface and routes presses to it. A layout walks the objects from the
 * roots, passing each parent's rect and scale down, and leaves a back-to-front list of shown
 * elements that hit testing reads from the end. A press is bound to the element it lands on until
 * lift or cancel, so later moves need no hit test. The advert card sits in front of all this:
 * while it is up, presses reach only its close button. Pointer coordinates must be pixels of the
 * size last laid out.
 */
#include "platform/ui/UiSystem.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text3D.h"
#include "platform/ui/UiBridges.h"

namespace cd {

// Layout ------------------------------------------------------------------------------------

void UiSystem::SetViewProjection(const Mat4& viewProjection) {
  viewProjection_ = viewProjection;
  haveCamera_ = cameraSet_ = true;
}

// Sizes are clamped to 1 so the aspect ratio and scales never divide by zero. The camera must be
// settled before the walk, which projects world text. Opacity is filled only after the reordering
// because its entries match order_ by index.
void UiSystem::Layout(int width, int height) {
  width_ = std::max(1, width);
  height_ = std::max(1, height);
  order_.clear();
  opacity_.clear();
  const Rect screen{{0, 0}, {float(width_), float(height_)}};
  // Applies to objects that have no Canvas above them: 1 at a height of 1080, 2 at 2160.
  const float defaultScale = float(height_) / 1080.f;
  if (!cameraSet_)
    haveCamera_ = SceneViewProjection(engine_, float(width_) / float(height_), viewProjection_);
  for (GameObject* root : engine_.Roots()) Walk(*root, screen, defaultScale);
  // World text goes under the screen layout, whatever its place in the scene.
  std::stable_partition(order_.begin(), order_.end(),
                        [](UiElement* e) { return dynamic_cast<Text3D*>(e) != nullptr; });
  opacity_.assign(order_.size(), 1);
  // The search starts at the parent, so a greyed button does not dim its own object here. Each
  // disabled button above halves the value again: two give 0.25.
  for (size_t i = 0; i < order_.size(); ++i)
    for (GameObject* o = order_[i]->gameObject().Parent(); o; o = o->Parent())
      if (auto* b = o->GetComponent<Button>(); b && !b->interactable) opacity_[i] *= 0.5f;
  RefreshCard();
}

// The casts run once per component type; the flags then justify the plain static_casts in Walk.
const UiSystem::Kind& UiSystem::KindOf(const Component& c) {
  const auto [at, fresh] = kinds_.try_emplace(&c.type());
  if (fresh) {
    Kind& k = at->second;
    const auto* e = dynamic_cast<const UiElement*>(&c);
    k.element = e != nullptr;
    k.image = dynamic_cast<const Image*>(e) != nullptr;
    k.text3d = dynamic_cast<const Text3D*>(e) != nullptr;
    k.canvas = dynamic_cast<const Canvas*>(&c) != nullptr;
    k.rect = dynamic_cast<const UiRect*>(&c) != nullptr;
  }
  return at->second;
}

// An inactive object ends the walk for its whole subtree, whose rects keep their old values. The
// first Canvas or UiRect on an object wins.
void UiSystem::Walk(GameObject& o, const Rect& parent, float scale) {
  if (!o.ActiveInScene()) return;
  Canvas* canvas = nullptr;
  UiRect* uiRect = nullptr;
  bool elements = false;
  for (const auto& c : o.Components()) {
    const Kind& k = KindOf(*c);
    if (k.canvas && !canvas) canvas = static_cast<Canvas*>(c.get());
    if (k.rect && !uiRect) uiRect = static_cast<UiRect*>(c.get());
    elements = elements || k.element;
  }
  Rect rect = parent;
  // A Canvas restarts from the full screen even when nested, and takes precedence over a UiRect on
  // the same object, which then just records the canvas rect.
  if (canvas) {
    rect = {{0, 0}, {float(width_), float(height_)}};
    scale = canvas->ScaleFor(width_, height_);
  } else if (uiRect) {
    Rect within = parent;
    if (uiRect->safeArea) {
      const Rect safe = SafeRect();
      within.min = glm::max(parent.min, safe.min);
      // The outer max keeps the rect from turning inside out when the parent lies wholly outside
      // the safe area; it collapses to zero size instead.
      within.max = glm::max(within.min, glm::min(parent.max, safe.max));
    }
    rect = uiRect->Place(within, scale);
  }
  if (uiRect) {
    uiRect->screenRect = rect;
    uiRect->scale = scale;
  }
  // The plate first, so that a button or a label on the same object draws over it.
  for (int pass = 0; elements && pass < 2; ++pass)
    for (const auto& c : o.Components()) {
      const Kind& k = KindOf(*c);
      // Pass 0 takes only images, pass 1 everything else.
      if (!k.element || k.image != (pass == 0)) continue;
      auto* e = static_cast<UiElement*>(c.get());
      e->screenRect = rect;
      e->scale = scale;
      if (k.text3d) {
        auto* t = static_cast<Text3D*>(e);
        // Hidden until proven otherwise, so each early continue below leaves the text invisible
        // and out of order_.
        t->visible = false;
        if (!haveCamera_) continue;
        const Vec3 at = o.Position() + t->offset;
        const glm::vec4 clip = viewProjection_ * glm::vec4(at, 1);
        const glm::vec4 clipTop = viewProjection_ * glm::vec4(at + Vec3(0, t->height, 0), 1);
        // Both points are divided by w next, so anything at or behind the camera has to go first.
        // With a perspective projection w is also the depth, which is why it is compared with
        // maxDistance.
        if (clip.w <= 0.05f || clipTop.w <= 0.05f || clip.w > t->maxDistance) continue;
        // Clip space runs -1 to 1 with y up, the screen from 0 with y down: the centre (0, 0)
        // lands on (960, 540) at 1920x1080.
        auto toScreen = [&](const glm::vec4& c4) {
          return Vec2((c4.x / c4.w + 1) * 0.5f * float(width_),
                      (1 - c4.y / c4.w) * 0.5f * float(height_));
        };
        t->screenPosition = toScreen(clip);
        t->pixelHeight = glm::length(toScreen(clipTop) - t->screenPosition);
        const Vec2 s = t->screenPosition;
        // Text under 4 pixels tall is dropped. The anchor point may lie up to half a screen
        // outside, since the text around it can still reach in: x from -960 to 2880 at a width of
        // 1920.
        t->visible = t->pixelHeight >= 4 && s.x > -0.5f * width_ && s.x < 1.5f * width_ &&
                     s.y > -0.5f * height_ && s.y < 1.5f * height_;
        if (!t->visible) continue;
      }
      order_.push_back(e);
    }
  for (GameObject* child : o.Children()) Walk(*child, rect, scale);
}

Rect UiSystem::SafeRect() const {
  const Insets& in = metrics_.safe;
  Rect r{{in.left, in.top}, {float(width_) - in.right, float(height_) - in.bottom}};
  // Insets larger than the screen give an empty rect rather than a negative one.
  r.max = glm::max(r.max, r.min);
  return r;
}

float UiSystem::MillimetresToPixels(float mm) const {
  const float dpi = metrics_.dpi > 0 ? metrics_.dpi : 160.f;
  // An inch is 25.4 mm, so 10 mm at 160 dpi is about 63 pixels.
  return mm / 25.4f * dpi;
}

// Activity is checked again because an object may have been switched off since the layout. The
// result may be a mere blocker, so callers still have to ask TakesPointer.
UiElement* UiSystem::HitTest(Vec2 px) const {
  for (auto it = order_.rbegin(); it != order_.rend(); ++it) {
    UiElement* e = *it;
    if (!e->gameObject().ActiveInScene()) continue;
    if ((e->TakesPointer() || e->BlocksPointer()) && e->screenRect.Contains(px)) return e;
  }
  return nullptr;
}

bool UiSystem::PressReaches(const UiElement& element) {
  Layout(width_, height_);
  if (card_.up) return false;
  return HitTest(element.screenRect.Centre()) == &element;
}

// Pointer -----------------------------------------------------------------------------------

void UiSystem::DropDeadHolds() {
  // Elements that are gone are forgotten silently; hidden ones are told to let go first.
  std::vector<Held> keep;
  for (const Held& h : held_) {
    UiElement* e = h.element.get();
    if (!e) continue;
    if (!e->gameObject().ActiveInScene()) {
      e->PointerCancel();
      continue;
    }
    keep.push_back(h);
  }
  held_ = std::move(keep);
}

// Laying out first makes the hit test use current positions, and also refreshes the card, which
// may have just come up.
void UiSystem::PointerDown(Vec2 px, int64_t pointer) {
  Layout(width_, height_);
  DropDeadHolds();
  if (card_.up) {
    cardPointerDown_ = cardClose_.Contains(px);
    return;
  }
  // A finger that went down twice without lifting (a lost event) lets go of the first element.
  for (auto it = held_.begin(); it != held_.end(); ++it)
    if (it->pointer == pointer) {
      UiElement* old = it->element.get();
      // Erased before the cancel call, and the loop ends at once because erasing invalidates the
      // iterator.
      held_.erase(it);
      if (old) old->PointerCancel();
      break;
    }
  UiElement* e = HitTest(px);
  // A blocker swallows the press: nothing is held, and nothing beneath it is tried.
  if (!e || !e->TakesPointer()) return;
  held_.push_back({pointer, e});
  e->PointerDown(px);
}

void UiSystem::PointerMove(Vec2 px, int64_t pointer) {
  // The rect is not tested, so a drag continues outside the element.
  for (const Held& h : held_)
    if (h.pointer == pointer)
      if (UiElement* e = h.element.get(); e && e->gameObject().ActiveInScene()) e->PointerMove(px);
}

void UiSystem::PointerUp(Vec2 px, int64_t pointer) {
  Layout(width_, height_);
  if (card_.up) {
    const bool closable = card_.secondsLeft <= 0;
    // The press must both begin and end on the close button, with the countdown finished.
    if (cardPointerDown_ && cardClose_.Contains(px) && closable && cardClose_fn_) cardClose_fn_();
    cardPointerDown_ = false;
    RefreshCard();
    return;
  }
  for (auto it = held_.begin(); it != held_.end(); ++it)
    if (it->pointer == pointer) {
      // The hold is copied and removed before the element is called, so its handler may safely
      // start or cancel other holds.
      Ref<UiElement> ref = it->element;
      held_.erase(it);
      UiElement* e = ref.get();
      if (!e) return;
      if (!e->gameObject().ActiveInScene()) {
        e->PointerCancel();
        return;
      }
      e->PointerUp(px, e->screenRect.Contains(px));
      return;
    }
}

void UiSystem::CancelPointers() {
  // The list is emptied before any element is called, so a handler that touches the holds does not
  // disturb this loop.
  std::vector<Held> all = std::move(held_);
  held_.clear();
  for (const Held& h : all)
    if (UiElement* e = h.element.get()) e->PointerCancel();
  cardPointerDown_ = false;
}

Vec2 UiSystem::ToPixels(float x, float y, uint32_t windowId) const {
  // Window coordinates differ from drawable pixels on high-density screens.
  if (SDL_Window* w = SDL_GetWindowFromID(windowId)) {
    int ww = 0, wh = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(w, &ww, &wh);
    SDL_GL_GetDrawableSize(w, &dw, &dh);
    // A window 1280 wide with 2560 drawable pixels turns x 100 into 200. Without a window or valid
    // sizes the input passes through unchanged.
    if (ww > 0 && wh > 0 && dw > 0 && dh > 0)
      return {x * float(dw) / float(ww), y * float(dh) / float(wh)};
  }
  return {x, y};
}

void UiSystem::HandleEvent(const SDL_Event& ev) {
  switch (ev.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      // Touches arrive as finger events too; the mouse copies SDL makes of them are skipped.
      if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT) return;
      if (ev.type == SDL_MOUSEBUTTONDOWN)
        PointerDown(ToPixels(float(ev.button.x), float(ev.button.y), ev.button.windowID));
      else
        PointerUp(ToPixels(float(ev.button.x), float(ev.button.y), ev.button.windowID));
      return;
    case SDL_MOUSEMOTION:
      if (ev.motion.which == SDL_TOUCH_MOUSEID || !(ev.motion.state & SDL_BUTTON_LMASK)) return;
      PointerMove(ToPixels(float(ev.motion.x), float(ev.motion.y), ev.motion.windowID));
      return;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // The reverse case: touches that SDL makes out of the mouse, already handled above as mouse
      // events.
      if (ev.tfinger.touchId == SDL_MOUSE_TOUCHID) return;
      // Finger positions are 0..1 of the window; ids start above the mouse's 0.
      const Vec2 px(ev.tfinger.x * float(width_), ev.tfinger.y * float(height_));
      const int64_t id = int64_t(ev.tfinger.fingerId) + 1;
      if (ev.type == SDL_FINGERDOWN) PointerDown(px, id);
      if (ev.type == SDL_FINGERMOTION) PointerMove(px, id);
      if (ev.type == SDL_FINGERUP) PointerUp(px, id);
      return;
    }
    case SDL_WINDOWEVENT:
      if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) CancelPointers();
      return;
    default:
      return;
  }
}

// Advert card -------------------------------------------------------------------------------

void UiSystem::SetAdCardSource(std::function<AdCardView()> current, std::function<void()> close) {
  cardSource_ = std::move(current);
  cardClose_fn_ = std::move(close);
}

void UiSystem::RefreshCard() {
  // Tried again at each refresh until a source exists; until then the card stays down.
  if (!cardSource_) ConnectAdService(*this);
  const bool wasUp = card_.up;
  card_ = cardSource_ ? cardSource_() : AdCardView{};
  // The card takes the whole screen: a pedal held when it came up must not stay pressed.
  if (card_.up && !wasUp) CancelPointers();
  const float s = float(height_) / 1080.f;
  const Vec2 screen{float(width_), float(height_)};
  // At 1920x1080 the panel spans (360, 180) to (1560, 900) and the button (740, 730) to (1180,
  // 850). The 94% cap matters on narrow screens, where a height-based scale would make the panel
  // wider than the screen.
  const Vec2 panel = glm::min(Vec2(1200, 720) * s, screen * 0.94f);
  cardPanel_ = {(screen - panel) * 0.5f, (screen + panel) * 0.5f};
  const Vec2 button = Vec2(440, 120) * s;
  const Vec2 at(cardPanel_.Centre().x, cardPanel_.max.y - 50 * s - button.y * 0.5f);
  cardClose_ = {at - button * 0.5f, at + button * 0.5f};
}

// Axes --------------------------------------------------------------------------------------

void UiSystem::SetAxis(const std::string& axis, float value) {
  auto it =
      std::find_if(axes_.begin(), axes_.end(), [&](const auto& a) { return a.first == axis; });
  if (it == axes_.end())
    axes_.emplace_back(axis, value);
  else
    it->second = value;
  // The value is kept here as well as passed on, so Axis answers from this table alone; a name
  // never written reads as 0.
  WriteInputAxis(engine_, axis, value);
}

float UiSystem::Axis(const std::string& axis) const {
  for (const auto& [name, v] : axes_)
    if (name == axis) return v;
  return 0;
}

// Frame -------------------------------------------------------------------------------------

void UiSystem::EndFrame() {
  // Runs even when no layout happened this frame, so hidden elements do not stay held.
  DropDeadHolds();
  RefreshCard();
}

void UiSystem::SceneUnloading() {
  // Cancelling comes first, while held elements can still respond. order_ holds raw pointers and
  // must not outlive the scene's elements.
  CancelPointers();
  order_.clear();
  opacity_.clear();
}

}  // namespace cd
