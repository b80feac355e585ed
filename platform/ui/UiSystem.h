#pragma once
// The user interface of the running scene: lays out every UiRect for the screen size, draws the
// elements with Dear ImGui after the 3D scene, and routes presses (touch, or the mouse standing
// for a finger on desktop) to buttons and on-screen controls.
//
//   cd::UiSystem ui(engine);                        // provides itself: UiSystem::Of(engine)
//   renderer.AddOverlay([&](int w, int h) { ui.Draw(w, h); });
//   display.AddEventListener([&](const SDL_Event& e) { ui.HandleEvent(e); });
//
// Without a window (tests, headless runs) nothing is drawn, but Layout and the Pointer calls
// work the same: tests press buttons by screen position.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Ref.h"
#include "platform/core/Subsystem.h"
#include "platform/ui/UiElement.h"

union SDL_Event;

namespace cd {

class Text3D;

/// What the house advert card shows. Filled from the ad service each frame.
struct AdCardView {
  bool up = false;
  bool rewarded = false;
  double secondsLeft = 0;  // the card cannot be closed before this reaches 0 (rewarded ones)
  std::string title, text;
};

/// Edges of the screen that a notch, a camera hole or rounded corners cover, in screen pixels.
struct Insets {
  float left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const Insets&) const = default;
};

/// What the layout needs to know of the screen beyond its size in pixels.
struct ScreenMetrics {
  float dpi = 0;  // pixels per inch; 0 when unknown (a desktop window)
  Insets safe;    // where controls must not go
};

class UiSystem : public Subsystem {
 public:
  /// Provides itself on `engine` and joins its frame. The engine must outlive it.
  explicit UiSystem(Engine& engine);
  ~UiSystem() override;
  UiSystem(const UiSystem&) = delete;
  UiSystem& operator=(const UiSystem&) = delete;

  /// The UiSystem provided on `engine`, or nullptr.
  static UiSystem* Of(const Engine& engine) { return engine.Get<UiSystem>(); }

  // Layout ----------------------------------------------------------------------------------
  /// Works out `screenRect` of every shown element for a screen of this size (pixels) and the
  /// draw order. Draw and the pointer calls do it themselves; tests call it to read rects.
  void Layout(int width, int height);
  /// Shown elements, in draw order (world text first, then the screen layout in scene order,
  /// children over parents). Valid until the next Layout.
  const std::vector<UiElement*>& DrawOrder() const { return order_; }
  /// The topmost shown element under `px` that takes or blocks a press; nullptr if none.
  UiElement* HitTest(Vec2 px) const;
  /// Whether a finger on the centre of `element` would press it now: it is shown, no panel drawn
  /// over it takes that press, and no advert card is up. Lays the screen out first.
  bool PressReaches(const UiElement& element);

  /// The screen's density and safe area (the runner sets them from --dpi and --safe-area).
  void SetScreenMetrics(const ScreenMetrics& metrics) { metrics_ = metrics; }
  const ScreenMetrics& Metrics() const { return metrics_; }
  /// The screen of the last Layout's size less the safe-area insets.
  Rect SafeRect() const;
  /// Screen pixels that `mm` millimetres cover at the screen's density (160 dpi when unknown).
  float MillimetresToPixels(float mm) const;

  /// How world points reach the screen for Text3D: the camera's projection × view, mapping the
  /// world to clip space as OpenGL does. Without one, the scene's first live Camera is used
  /// (when the build has the renderer); with neither, world text is not drawn.
  void SetViewProjection(const Mat4& viewProjection);

  // Pointer ---------------------------------------------------------------------------------
  // Screen pixels of the last Layout's size. `pointer` tells fingers apart (the mouse is 0);
  // each finger belongs to the element it went down on until it lifts.
  void PointerDown(Vec2 px, int64_t pointer = 0);
  void PointerMove(Vec2 px, int64_t pointer = 0);
  void PointerUp(Vec2 px, int64_t pointer = 0);
  /// Lets go of every held element without acting (the window lost focus).
  void CancelPointers();
  /// Mouse buttons, motion and finger events of SDL, in the window's coordinates.
  void HandleEvent(const SDL_Event& event);

  // Drawing ---------------------------------------------------------------------------------
  /// Draws the interface over what is on the framebuffer now. Call with the GL context current
  /// (the renderer's overlay); the first call sets up Dear ImGui and the fonts.
  void Draw(int width, int height);
  /// Sets up Dear ImGui, its shaders and the font texture now, with the GL context current; the
  /// first Draw does it otherwise. Nothing when it is done already.
  void SetUpGraphics();
  /// Frees the GL objects of the drawing. Call while the GL context still exists; the destructor
  /// does it too if it has not been done.
  void ShutdownGraphics();
  /// Where the baked glyphs are kept between runs (set before the first Draw); empty: baked at
  /// every start. A damaged or outdated file is baked again and written over.
  std::string glyphCacheFile;
  /// Starts reading the glyph cache and the font files on other threads for the first Draw; the
  /// app calls it (after setting glyphCacheFile) before it opens its window.
  void ReadFontsAhead();

  // Advert card -----------------------------------------------------------------------------
  /// Where the house advert card comes from, and how it is closed. In a build with the ads module
  /// this is wired to AdService::Instance() by itself; tests set their own.
  void SetAdCardSource(std::function<AdCardView()> current, std::function<void()> close);
  /// The card as shown in the last Layout (up == false when none).
  const AdCardView& AdCard() const { return card_; }
  /// The card's close button in screen pixels (valid while the card is up).
  Rect AdCardCloseRect() const { return cardClose_; }

  // Axes ------------------------------------------------------------------------------------
  /// Writes a named axis of the input service (or of the fallback table when there is none).
  void SetAxis(const std::string& axis, float value);
  /// The value written last by the on-screen controls.
  float Axis(const std::string& axis) const;

  Engine& engine() const { return engine_; }

  /// What compiling the drawing backend's shaders added to the resident memory, measured around
  /// it (the driver's compiled program, and its compiler's start where these are the first shaders
  /// it compiles); 0 before the first draw.
  size_t ProgramBytes() const;

  // Subsystem -------------------------------------------------------------------------------
  void EndFrame() override;
  void SceneUnloading() override;

 private:
  struct Held {
    int64_t pointer;
    Ref<UiElement> element;
  };
  struct Graphics;

  void Walk(GameObject& o, const Rect& parent, float scale);
  // What a kind of component is to the layout, found once per kind: casting every component of a
  // city's thousands of objects across the modules' type information cost more than the rest of
  // the layout.
  struct Kind {
    bool element = false, image = false, text3d = false, canvas = false, rect = false;
  };
  const Kind& KindOf(const Component& c);
  std::unordered_map<const ComponentType*, Kind> kinds_;
  void RefreshCard();
  void DropDeadHolds();
  Vec2 ToPixels(float x, float y, uint32_t windowId) const;

  Engine& engine_;
  std::vector<UiElement*> order_;
  std::vector<float> opacity_;  // per entry of order_
  std::vector<Held> held_;
  std::vector<std::pair<std::string, float>> axes_;
  Mat4 viewProjection_{1};
  bool haveCamera_ = false;
  bool cameraSet_ = false;  // SetViewProjection was called: the scene's camera is not used
  int width_ = 1920, height_ = 1080;
  ScreenMetrics metrics_;
  std::function<AdCardView()> cardSource_;
  std::function<void()> cardClose_fn_;
  AdCardView card_;
  Rect cardPanel_, cardClose_;
  bool cardPointerDown_ = false;
  std::unique_ptr<Graphics> gfx_;
};

}  // namespace cd
