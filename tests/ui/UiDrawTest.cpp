// Drawing the HUD with Dear ImGui into an offscreen OpenGL 3.3 window, reading the pixels back
// and keeping the picture under ${CD_BINARY_DIR}/screenshots/ for people to look at.
#include <SDL.h>
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/EngineRunner.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/OnScreenControls.h"
#include "platform/ui/UiSystem.h"

// Mesa keeps a few allocations for the life of the process; they are not ours. The video part of
// SDL stays up until the process ends so that the driver stays loaded and these names match.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:swrast_dri\nleak:libgallium\nleak:libEGL_mesa\nleak:libGLX_mesa\nleak:libLLVM\n"
         "leak:libglapi\nleak:libdrm\n";
}

namespace {

using namespace cd;

// Just the few GL calls the test itself makes; ImGui's backend loads its own.
using ClearColorFn = void (*)(float, float, float, float);
using ClearFn = void (*)(unsigned);
using ViewportFn = void (*)(int, int, int, int);
using ReadPixelsFn = void (*)(int, int, int, int, unsigned, unsigned, void*);
constexpr unsigned kColorBufferBit = 0x4000, kRgba = 0x1908, kUnsignedByte = 0x1401;

struct GlWindow {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  int w = 1280, h = 720;

  bool Open() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
    // Held once more than the window holds it, so the driver stays loaded to the end (see above).
    SDL_GL_LoadLibrary(nullptr);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    window = SDL_CreateWindow("ui", 0, 0, w, h, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window) return false;
    context = SDL_GL_CreateContext(window);
    return context && SDL_GL_MakeCurrent(window, context) == 0;
  }
  ~GlWindow() {
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
  }
  template <class F>
  F Gl(const char* name) {
    return reinterpret_cast<F>(SDL_GL_GetProcAddress(name));
  }
  void Clear(float r, float g, float b) {
    Gl<ViewportFn>("glViewport")(0, 0, w, h);
    Gl<ClearColorFn>("glClearColor")(r, g, b, 1);
    Gl<ClearFn>("glClear")(kColorBufferBit);
  }
  /// RGBA rows, top row first.
  std::vector<unsigned char> Read() {
    std::vector<unsigned char> up(size_t(w) * h * 4), down(up.size());
    Gl<ReadPixelsFn>("glReadPixels")(0, 0, w, h, kRgba, kUnsignedByte, up.data());
    for (int y = 0; y < h; ++y)
      std::copy_n(&up[size_t(h - 1 - y) * w * 4], size_t(w) * 4, &down[size_t(y) * w * 4]);
    return down;
  }
};

std::string ScreenshotPath(const char* name) {
  const char* dir = std::getenv("CD_BINARY_DIR");
  std::filesystem::path p = std::filesystem::path(dir ? dir : ".") / "screenshots";
  std::filesystem::create_directories(p);
  return (p / name).string();
}

// Pixels inside `r` that differ from the background by more than a little.
int Drawn(const std::vector<unsigned char>& px, int w, const Rect& r, const unsigned char bg[3]) {
  int n = 0;
  for (int y = int(r.min.y); y < int(r.max.y); ++y)
    for (int x = int(r.min.x); x < int(r.max.x); ++x) {
      const unsigned char* p = &px[(size_t(y) * w + x) * 4];
      if (std::abs(p[0] - bg[0]) + std::abs(p[1] - bg[1]) + std::abs(p[2] - bg[2]) > 60) ++n;
    }
  return n;
}

TEST(UiDraw, HudLabelButtonsAndControlsReachThePixels) {
  GlWindow gl;
  if (!gl.Open()) GTEST_SKIP() << "no OpenGL 3.3 context: " << SDL_GetError();

  EngineRunner engine;
  Input input(engine);
  UiSystem ui(engine);
  GameObject* canvas = engine.CreateObject("Canvas");
  canvas->AddComponent<Canvas>();
  auto place = [&](const char* name, GameObject* parent, Vec2 anchor, Vec2 position, Vec2 size) {
    GameObject* o = engine.CreateObject(name, parent);
    auto* r = o->AddComponent<UiRect>();
    r->anchorMin = r->anchorMax = r->pivot = anchor;
    r->position = position;
    r->size = size;
    return o;
  };
  GameObject* panel = place("SpeedPanel", canvas, {1, 0}, {-40, 40}, {520, 150});
  auto* plate = panel->AddComponent<Image>();
  plate->colour = {0, 0, 0, 0.5f};
  plate->shape = UiShape::Rounded;
  auto* speed = place("Speed", panel, {0.5f, 0.5f}, {0, 0}, {480, 130})->AddComponent<Label>();
  speed->text = "87 KM/H";
  speed->fontSize = 84;
  speed->outline = true;
  auto* pause = place("Pause", canvas, {0, 0}, {40, 40}, {150, 150})->AddComponent<Button>();
  pause->text = "II";
  auto* exitCar = place("ExitCar", canvas, {1, 0.5f}, {-40, 0}, {260, 120})->AddComponent<Button>();
  exitCar->text = "EXIT";
  exitCar->interactable = false;
  auto* gas =
      place("Gas", canvas, {1, 1}, {-60, -60}, {200, 300})->AddComponent<OnScreenAxisButton>();
  gas->text = "GAS";
  gas->axis = "Throttle";
  gas->colour = {0.1f, 0.55f, 0.2f, 0.85f};
  auto* brake =
      place("Brake", canvas, {1, 1}, {-300, -60}, {200, 220})->AddComponent<OnScreenAxisButton>();
  brake->text = "BRAKE";
  brake->axis = "Brake";
  brake->colour = {0.7f, 0.15f, 0.12f, 0.85f};
  auto* wheel =
      place("Wheel", canvas, {0, 1}, {60, -60}, {380, 380})->AddComponent<OnScreenSteeringWheel>();
  engine.Frame(0.02);

  const unsigned char bg[3] = {64, 96, 140};
  gl.Clear(bg[0] / 255.f, bg[1] / 255.f, bg[2] / 255.f);
  ui.Layout(gl.w, gl.h);
  ui.PointerDown(gas->screenRect.Centre(), 1);  // one pedal held: drawn pressed
  wheel->angle = 35;
  ui.Draw(gl.w, gl.h);
  std::vector<unsigned char> px = gl.Read();
  const std::string file = ScreenshotPath("ui_hud.png");
  stbi_write_png(file.c_str(), gl.w, gl.h, 4, px.data(), gl.w * 4);

  EXPECT_FLOAT_EQ(ui.Axis("Throttle"), 1);
  const Rect label = speed->screenRect;
  const int area = int(label.Size().x * label.Size().y);
  const int inLabel = Drawn(px, gl.w, label, bg);
  EXPECT_GT(inLabel, area / 5) << "the speed panel and its text";
  // White text on the dark plate: some pixels in the label are near white.
  int white = 0;
  for (int y = int(label.min.y); y < int(label.max.y); ++y)
    for (int x = int(label.min.x); x < int(label.max.x); ++x)
      if (px[(size_t(y) * gl.w + x) * 4] > 230) ++white;
  EXPECT_GT(white, 200) << "the label's letters";
  // Large text is drawn from distance fields: its edges as sharp as a glyph baked at its size,
  // a pixel or so of blend around the letters.
  int blend = 0;
  for (int y = int(label.min.y); y < int(label.max.y); ++y)
    for (int x = int(label.min.x); x < int(label.max.x); ++x) {
      const int r = px[(size_t(y) * gl.w + x) * 4];
      if (r > 60 && r <= 230) ++blend;
    }
  EXPECT_LT(blend, white / 2) << "soft edges: the field drawn as coverage?";
  EXPECT_GT(Drawn(px, gl.w, pause->screenRect, bg), 1000);
  EXPECT_GT(Drawn(px, gl.w, wheel->screenRect, bg), 10000);
  // An empty stretch of the screen stays as the 3D scene left it.
  EXPECT_EQ(Drawn(px, gl.w, {{500, 250}, {700, 400}}, bg), 0);

  // The advert card covers everything.
  AdCardView card{true, true, 2.2, "CITYDRIVE PRO", "Drive every car in the city. Tap to play!"};
  ui.SetAdCardSource([&] { return card; }, [] {});
  gl.Clear(bg[0] / 255.f, bg[1] / 255.f, bg[2] / 255.f);
  ui.Draw(gl.w, gl.h);
  px = gl.Read();
  const std::string cardFile = ScreenshotPath("ui_ad_card.png");
  stbi_write_png(cardFile.c_str(), gl.w, gl.h, 4, px.data(), gl.w * 4);
  EXPECT_FLOAT_EQ(ui.Axis("Throttle"), 0);
  EXPECT_EQ(Drawn(px, gl.w, {{500, 250}, {700, 400}}, bg), 200 * 150);
  ui.ShutdownGraphics();
}

}  // namespace
