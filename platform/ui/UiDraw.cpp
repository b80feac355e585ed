// Drawing the interface with Dear ImGui's draw list on one full-screen transparent window. Only
// the OpenGL backend is used: the UI reads SDL events itself (UiSystem::HandleEvent), so ImGui
// needs no platform backend, and without a GL context nothing here runs.
#include <imgui.h>
#include <imgui_impl_opengl3.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Resident.h"
#include "platform/ui/DistanceFont.h"
#include "platform/ui/FontCache.h"
#include "platform/ui/ImGuiGl.h"
#include "platform/ui/UiSystem.h"
#ifdef CD_UI_WITH_RENDER
#include "platform/app_platform/Display.h"
#include "platform/render/CoverageTexture.h"
#include "platform/render/OverlayDraw.h"
#endif

namespace cd {

namespace {

constexpr const char* kRegularFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kBoldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
// Baked sizes in pixels; text is drawn from the nearest one at or above its size, so it is only
// ever scaled down (sharp) except past the largest.
constexpr float kFontSizes[] = {18, 28, 40, 58, 84, 120};
// Drawn by our own program, only the small sizes are coverage, snapped to pixels and oversampled
// where a distance field would soften them. Every larger text comes from the one bake of distance
// fields: sharp at any size (titles on a phone's screen as well), and a sixth of the texels the
// larger coverage sizes took.
constexpr float kCoverageSizes[] = {18, 28};
constexpr DistanceBake kDistanceBake{};
// Latin-1, the arrows, the minus sign of signed gaps and the few geometric shapes buttons use as
// icons.
const ImWchar kGlyphRanges[] = {0x0020, 0x00FF, 0x2190, 0x2195, 0x2212, 0x2212, 0x25A0, 0x25CF, 0};

ImU32 ToImColour(Color c, float opacity) {
  auto channel = [](float v) { return int(std::lround(std::clamp(v, 0.f, 1.f) * 255)); };
  return IM_COL32(channel(c.r), channel(c.g), channel(c.b), channel(c.a * opacity));
}

ImVec2 Im(Vec2 v) {
  return {v.x, v.y};
}

// The distance fields' atlas and texture, kept for as long as the UI draws with them.
struct DistanceFonts {
  std::unique_ptr<ImFontAtlas> atlas;
  unsigned texture = 0;
};

class ImGuiPainter : public UiPainter {
 public:
  ImDrawList* list = nullptr;
  std::vector<ImFont*> regular, bold;
  // Text above the coverage sizes, when the distance fields could be made (texture: their atlas).
  ImFont* distanceRegular = nullptr;
  ImFont* distanceBold = nullptr;

  void Fill(const Rect& r, Color c, UiShape shape, float radius) override {
    if (c.a * opacity <= 0) return;
    const ImU32 col = ToImColour(c, opacity);
    if (shape == UiShape::Circle) {
      const float rad = 0.5f * std::min(r.Size().x, r.Size().y);
      list->AddCircleFilled(Im(r.Centre()), rad, col, Segments(rad));
      return;
    }
    list->AddRectFilled(Im(r.min), Im(r.max), col, Rounding(r, shape, radius));
  }

  void Stroke(const Rect& r, Color c, UiShape shape, float radius, float thickness) override {
    if (c.a * opacity <= 0 || thickness <= 0) return;
    const ImU32 col = ToImColour(c, opacity);
    if (shape == UiShape::Circle) {
      const float rad = 0.5f * std::min(r.Size().x, r.Size().y);
      list->AddCircle(Im(r.Centre()), rad, col, Segments(rad), thickness);
      return;
    }
    list->AddRect(Im(r.min), Im(r.max), col, Rounding(r, shape, radius), 0, thickness);
  }

  void Line(Vec2 a, Vec2 b, Color c, float thickness) override {
    if (c.a * opacity > 0) list->AddLine(Im(a), Im(b), ToImColour(c, opacity), thickness);
  }

  Vec2 MeasureText(std::string_view text, float size, bool isBold) override {
    ImFont* f = Pick(size, isBold);
    const ImVec2 s = f->CalcTextSizeA(size, FLT_MAX, 0, text.data(), text.data() + text.size());
    return {s.x, s.y};
  }

  void Text(const Rect& r, std::string_view text, const TextStyle& style) override {
    if (text.empty() || style.size <= 0 || style.colour.a * opacity <= 0) return;
    float size = style.size;
    std::vector<std::string_view> lines = Lines(text, size, style, r.Size().x);
    if (style.fit) {
      float widest = 0;
      for (auto l : lines) widest = std::max(widest, MeasureText(l, size, style.bold).x);
      const float tall = size * float(lines.size());
      float k = 1;
      if (widest > r.Size().x && widest > 0) k = std::min(k, r.Size().x / widest);
      if (tall > r.Size().y && tall > 0) k = std::min(k, r.Size().y / tall);
      if (k < 1) {
        size *= std::max(k, 0.05f);
        lines = Lines(text, size, style, r.Size().x);
      }
    }
    ImFont* font = Pick(size, style.bold);
    const bool distance = font == distanceRegular || font == distanceBold;
    if (distance) list->PushTextureID(font->ContainerAtlas->TexID);
    const float lineHeight = size;
    const float total = lineHeight * float(lines.size());
    float y = r.min.y;
    if (style.valign == TextVAlign::Middle) y = r.Centre().y - total * 0.5f;
    if (style.valign == TextVAlign::Bottom) y = r.max.y - total;
    const ImU32 main = ToImColour(style.colour, opacity);
    const ImU32 rim = ToImColour(style.outlineColour, opacity);
    const ImU32 shade = ToImColour(style.shadowColour, opacity);
    for (std::string_view l : lines) {
      const char* b = l.data();
      const char* e = l.data() + l.size();
      const float w = font->CalcTextSizeA(size, FLT_MAX, 0, b, e).x;
      float x = r.min.x;
      if (style.align == TextAlign::Centre) x = r.Centre().x - w * 0.5f;
      if (style.align == TextAlign::Right) x = r.max.x - w;
      const ImVec2 at(std::round(x), std::round(y));
      if (style.shadow) {
        const float d = std::max(1.f, size * 0.06f);
        list->AddText(font, size, ImVec2(at.x + d, at.y + d), shade, b, e);
      }
      if (style.outline) {
        const float o = std::max(1.f, style.outlineWidth);
        const int steps = o > 2.5f ? 16 : 8;
        for (int i = 0; i < steps; ++i) {
          const float a = 6.2831853f * float(i) / float(steps);
          list->AddText(font, size, ImVec2(at.x + o * std::cos(a), at.y + o * std::sin(a)), rim, b,
                        e);
        }
      }
      list->AddText(font, size, at, main, b, e);
      y += lineHeight;
    }
    if (distance) list->PopTextureID();
  }

 private:
  static int Segments(float) { return 0; }  // 0: ImGui picks enough for a smooth edge
  static float Rounding(const Rect& r, UiShape shape, float radius) {
    if (shape != UiShape::Rounded) return 0;
    return std::clamp(radius, 0.f, 0.5f * std::min(r.Size().x, r.Size().y));
  }

  ImFont* Pick(float size, bool isBold) const {
    const auto& set = isBold ? bold : regular;
    for (ImFont* f : set)
      if (f->FontSize >= size * 0.95f) return f;
    if (ImFont* d = isBold ? distanceBold : distanceRegular) return d;
    return set.back();
  }

  // Splits at line breaks and, when wrapping, at the rect's width.
  std::vector<std::string_view> Lines(std::string_view text, float size, const TextStyle& style,
                                      float width) const {
    std::vector<std::string_view> out;
    ImFont* font = Pick(size, style.bold);
    const float k = size / font->FontSize;
    size_t start = 0;
    while (start <= text.size()) {
      size_t end = text.find('\n', start);
      if (end == std::string_view::npos) end = text.size();
      std::string_view para = text.substr(start, end - start);
      if (!style.wrap || width <= 0) {
        out.push_back(para);
      } else {
        const char* p = para.data();
        const char* e = para.data() + para.size();
        if (p == e) out.push_back(para);
        while (p < e) {
          const char* cut = font->CalcWordWrapPositionA(k, p, e, width);
          if (cut <= p) cut = p + 1;  // a word wider than the rect: one character a line
          out.emplace_back(p, size_t(cut - p));
          p = cut;
          while (p < e && *p == ' ') ++p;
        }
      }
      start = end + 1;
    }
    return out;
  }
};

}  // namespace

struct UiSystem::Graphics {
  ImGuiContext* context = nullptr;
  ImGuiPainter painter;
  bool ready = false;
  bool failed = false;
  unsigned fontTexture = 0;  // ours, one byte per texel; 0 while the backend's own is in use
  DistanceFonts distance;    // with our own drawing only
  size_t programBytes = 0;
#ifdef CD_UI_WITH_RENDER
  std::unique_ptr<OverlayDraw> overlay;  // our drawing; null while the backend draws
  std::vector<OverlayCommand> commands;  // one draw list's, kept from frame to frame
#endif
};

// Here, where Graphics is a complete type.
UiSystem::UiSystem(Engine& engine) : engine_(engine) {
  engine_.Provide<UiSystem>(this);
  engine_.AddSubsystem(this);
}

UiSystem::~UiSystem() {
  ShutdownGraphics();
  engine_.RemoveSubsystem(this);
  if (engine_.Get<UiSystem>() == this) engine_.Provide<UiSystem>(nullptr);
}

size_t UiSystem::ProgramBytes() const {
  return gfx_ ? gfx_->programBytes : 0;
}

namespace {

// Which font files are there; says so in one error line when one is missing (also when the
// glyphs then come from the cache, so that every start tells it).
void FontFilesPresent(bool& haveRegular, bool& haveBold) {
  haveRegular = std::filesystem::exists(kRegularFont);
  haveBold = std::filesystem::exists(kBoldFont);
  if (!haveRegular || !haveBold)
    Log::Error(std::string("UI fonts missing (") + kRegularFont + ", " + kBoldFont +
               "): using ImGui's built-in font; install fonts-dejavu-core.");
}

void LoadFonts(ImGuiIO& io, ImGuiPainter& p, bool haveRegular, bool haveBold,
               std::span<const float> sizes) {
  // The atlas as high as its glyphs, not rounded up to a power of two: the sizes below fill a
  // little over half of the next power's rows, and the rest would be megabytes of empty texels.
  io.Fonts->Flags |= ImFontAtlasFlags_NoPowerOfTwoHeight;
  for (float size : sizes) {
    ImFontConfig cfg;
    cfg.OversampleH = size < 40 ? 2 : 1;
    cfg.OversampleV = 1;
    cfg.PixelSnapH = true;
    auto load = [&](bool have, const char* path) {
      if (have) return io.Fonts->AddFontFromFileTTF(path, size, &cfg, kGlyphRanges);
      ImFontConfig d;
      d.SizePixels = size;
      return io.Fonts->AddFontDefault(&d);
    };
    p.regular.push_back(load(haveRegular, kRegularFont));
    p.bold.push_back(load(haveBold, kBoldFont));
  }
}

// Everything besides the font files that shapes the bake, for the glyph cache's key.
std::string Ranges() {
  std::string r = "ranges";
  for (const ImWchar* c = kGlyphRanges; *c; ++c) r.append(" ").append(std::to_string(int(*c)));
  return r;
}
std::string Recipe(std::span<const float> sizes) {
  std::string r = "sizes";
  for (float size : sizes) r.append(" ").append(std::to_string(size));
  return r.append("; oversample 2 below 40, snapped, exact height; ").append(Ranges());
}

// The distance fields' cache beside the coverage one ("glyph-cache.bin": "glyph-cache-distance.bin").
std::string DistanceCacheFile(const std::string& cacheFile) {
  if (cacheFile.empty()) return {};
  std::filesystem::path p(cacheFile);
  const std::string ext = p.extension().string();
  p.replace_filename(p.stem().string() + "-distance" + ext);
  return p.string();
}

#ifdef CD_UI_WITH_RENDER
// The painter's text above the coverage sizes: the distance fields from their cache, or baked (and
// the cache written). Where they cannot be made, larger text is drawn from the largest coverage
// size, softer but readable.
void LoadDistanceFonts(ImGuiPainter& p, const std::string& cacheFile, uint64_t filesHash,
                       DistanceFonts& out) {
  auto atlas = std::make_unique<ImFontAtlas>();
  const std::string file = DistanceCacheFile(cacheFile);
  const uint64_t key =
      file.empty() ? 0 : FontBakeKey(filesHash, DistanceRecipe(kDistanceBake) + "; " + Ranges());
  std::vector<uint8_t> cached;
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  if (!file.empty() && LoadFontAtlas(file, key, *atlas, cached) && atlas->Fonts.Size == 2) {
    pixels = cached.data();
    w = atlas->TexWidth;
    h = atlas->TexHeight;
  } else {
    std::vector<std::vector<uint8_t>> ttf(2);
    if (!ReadWhole(kRegularFont, ttf[0]) || !ReadWhole(kBoldFont, ttf[1]) ||
        !BakeDistanceFonts(*atlas, ttf, kGlyphRanges, kDistanceBake)) {
      Log::Error(std::string("UI: cannot bake the distance fields of ") + kRegularFont + " and " +
                 kBoldFont + "; large text is drawn from the small glyphs");
      return;
    }
    atlas->GetTexDataAsAlpha8(&pixels, &w, &h);
    if (!file.empty()) SaveFontAtlas(file, key, *atlas);
  }
  const unsigned tex = MakeCoverageTexture(pixels, w, h);  // the field as the texel's alpha
  if (!tex) return;
  atlas->SetTexID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(tex)));
  atlas->ClearTexData();
  p.distanceRegular = atlas->Fonts[0];
  p.distanceBold = atlas->Fonts[1];
  out.atlas = std::move(atlas);
  out.texture = tex;
}
#endif

// The glyphs as one byte of coverage per texel. The backend would convert the atlas to four bytes
// a texel and keep both copies in memory beside its texture: about 70 MB at the sizes above,
// against 16 MB this way, and the atlas is freed once uploaded. Without the renderer's module the
// backend's own texture is kept. Returns our texture, or 0 when the backend's is in use. With
// `distance` given (our own drawing) nothing of the backend is made, the larger text comes from
// the distance fields put there, and 0 means no texture and no fonts: the caller turns to the
// backend.
unsigned LoadFontTexture(ImGuiIO& io, ImGuiPainter& p, const std::string& cacheFile,
                         size_t& programBytes, DistanceFonts* distance) {
  const bool backend = distance == nullptr;
  const std::span<const float> sizes =
      backend ? std::span<const float>(kFontSizes) : std::span<const float>(kCoverageSizes);
#ifdef CD_UI_WITH_RENDER
  if (backend) {
    // The backend's shader and buffers, and its texture of an atlas still empty (a few KB).
    const size_t residentBefore = ResidentBytes();
    ImGui_ImplOpenGL3_CreateDeviceObjects();
    const size_t residentAfter = ResidentBytes();
    if (residentBefore && residentAfter > residentBefore)
      programBytes = residentAfter - residentBefore;
    ImGui_ImplOpenGL3_DestroyFontsTexture();
  }
  io.Fonts->Clear();
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  std::vector<uint8_t> cached;
  bool haveRegular = false, haveBold = false;
  FontFilesPresent(haveRegular, haveBold);
  const uint64_t files = cacheFile.empty() ? 0 : FontFilesHash({kRegularFont, kBoldFont});
  const uint64_t key = cacheFile.empty() ? 0 : FontBakeKey(files, Recipe(sizes));
  const size_t fonts = 2 * sizes.size();
  if (!cacheFile.empty() && LoadFontAtlas(cacheFile, key, *io.Fonts, cached) &&
      size_t(io.Fonts->Fonts.Size) == fonts) {
    for (size_t i = 0; i < fonts; i += 2) {  // as LoadFonts adds them: regular, bold, per size
      p.regular.push_back(io.Fonts->Fonts[int(i)]);
      p.bold.push_back(io.Fonts->Fonts[int(i) + 1]);
    }
    pixels = cached.data();
    w = io.Fonts->TexWidth;
    h = io.Fonts->TexHeight;
  } else {
    io.Fonts->Clear();
    LoadFonts(io, p, haveRegular, haveBold, sizes);
    io.Fonts->GetTexDataAsAlpha8(&pixels, &w, &h);
    if (!cacheFile.empty()) SaveFontAtlas(cacheFile, key, *io.Fonts);
  }
  if (const unsigned tex = MakeCoverageTexture(pixels, w, h)) {
    io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(tex)));
    io.Fonts->ClearTexData();
    if (distance && haveRegular && haveBold) LoadDistanceFonts(p, cacheFile, files, *distance);
    return tex;
  }
  if (!backend) {
    io.Fonts->Clear();
    p.regular.clear();
    p.bold.clear();
    return 0;
  }
  if (!cached.empty()) {  // the backend bakes from the font files; ours came from the cache
    io.Fonts->Clear();
    p.regular.clear();
    p.bold.clear();
    LoadFonts(io, p, haveRegular, haveBold, sizes);
  }
  ImGui_ImplOpenGL3_CreateFontsTexture();  // the four-byte copy, rather than no text
  return 0;
#else
  (void)cacheFile;
  (void)programBytes;
  bool haveRegular = false, haveBold = false;
  FontFilesPresent(haveRegular, haveBold);
  LoadFonts(io, p, haveRegular, haveBold, sizes);
  return 0;
#endif
}

#ifdef CD_UI_WITH_RENDER
static_assert(sizeof(ImDrawVert) == sizeof(OverlayVertex) &&
                  offsetof(ImDrawVert, pos) == offsetof(OverlayVertex, x) &&
                  offsetof(ImDrawVert, uv) == offsetof(OverlayVertex, u) &&
                  offsetof(ImDrawVert, col) == offsetof(OverlayVertex, rgba),
              "the UI library's vertices are drawn as they are");
static_assert(sizeof(ImDrawIdx) == sizeof(uint16_t), "16-bit indices");

// Every draw list of the frame through our program, clipped as the library asks.
void DrawLists(OverlayDraw& overlay, std::vector<OverlayCommand>& commands, const ImDrawData& d,
               int width, int height, unsigned distanceTexture) {
  const ImVec2 off = d.DisplayPos, scale = d.FramebufferScale;
  for (int n = 0; n < d.CmdListsCount; ++n) {
    const ImDrawList& list = *d.CmdLists[n];
    const auto* vertices = reinterpret_cast<const OverlayVertex*>(list.VtxBuffer.Data);
    const auto flush = [&] {
      overlay.Draw(width, height, vertices, size_t(list.VtxBuffer.Size), list.IdxBuffer.Data,
                   size_t(list.IdxBuffer.Size), commands.data(), commands.size());
      commands.clear();
    };
    commands.clear();
    for (const ImDrawCmd& cmd : list.CmdBuffer) {
      if (cmd.UserCallback) {  // the game sets none; kept in order should one come
        flush();
        if (cmd.UserCallback != ImDrawCallback_ResetRenderState) cmd.UserCallback(&list, &cmd);
        continue;
      }
      OverlayCommand c;
      c.texture = unsigned(reinterpret_cast<intptr_t>(cmd.GetTexID()));
      c.distance = distanceTexture && c.texture == distanceTexture;
      c.clip[0] = (cmd.ClipRect.x - off.x) * scale.x;
      c.clip[1] = (cmd.ClipRect.y - off.y) * scale.y;
      c.clip[2] = (cmd.ClipRect.z - off.x) * scale.x;
      c.clip[3] = (cmd.ClipRect.w - off.y) * scale.y;
      c.indexCount = cmd.ElemCount;
      c.firstIndex = cmd.IdxOffset;
      c.firstVertex = cmd.VtxOffset;
      commands.push_back(c);
    }
    flush();
  }
}
#endif

}  // namespace

void UiSystem::SetUpGraphics() {
  if (!gfx_) {
    gfx_ = std::make_unique<Graphics>();
    IMGUI_CHECKVERSION();
    gfx_->context = ImGui::CreateContext();
    ImGui::SetCurrentContext(gfx_->context);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // no imgui.ini next to the game
    io.LogFilename = nullptr;
    // The shading language of the context that draws: ImGui picks its shaders by this line.
#ifdef CD_UI_WITH_RENDER
    const char* glsl = Display::GlslVersionLine();
#else
    const char* glsl = "#version 330 core";
#endif
#ifdef CD_UI_WITH_RENDER
    // Our own program and the one-byte atlas; the backend only where either cannot be made.
    auto overlay = std::make_unique<OverlayDraw>();
    const size_t residentBefore = ResidentBytes();
    if (overlay->Start()) {
      const size_t residentAfter = ResidentBytes();
      if (residentBefore && residentAfter > residentBefore)
        gfx_->programBytes = residentAfter - residentBefore;
      gfx_->fontTexture = LoadFontTexture(io, gfx_->painter, glyphCacheFile, gfx_->programBytes,
                                          &gfx_->distance);
      if (gfx_->fontTexture) {
        gfx_->overlay = std::move(overlay);
        io.BackendRendererName = "citydrive_overlay";
        io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
        gfx_->ready = true;
      }
    }
#endif
    if (gfx_->ready) {
      // drawn by our program
    } else if (!StartImGuiGl(glsl)) {
      bool haveRegular = false, haveBold = false;
      FontFilesPresent(haveRegular, haveBold);
      LoadFonts(io, gfx_->painter, haveRegular, haveBold, kFontSizes);
      Log::Error("UI drawing is off: the OpenGL backend of Dear ImGui did not start.");
      gfx_->failed = true;
    } else {
      gfx_->fontTexture = LoadFontTexture(io, gfx_->painter, glyphCacheFile, gfx_->programBytes,
                                          /*distance=*/nullptr);
      gfx_->ready = true;
    }
  }
}

void UiSystem::Draw(int width, int height) {
  if (width <= 0 || height <= 0) return;
  SetUpGraphics();
  Layout(width, height);
  if (!gfx_->ready) return;
  ImGui::SetCurrentContext(gfx_->context);
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(float(width), float(height));
  io.DisplayFramebufferScale = ImVec2(1, 1);
  const double step = engine_.time.realStep;
  io.DeltaTime = step > 0 ? float(step) : 1.f / 60.f;
#ifdef CD_UI_WITH_RENDER
  if (!gfx_->overlay) ImGui_ImplOpenGL3_NewFrame();
#else
  ImGui_ImplOpenGL3_NewFrame();
#endif
  ImGui::NewFrame();
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(io.DisplaySize);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
  ImGui::Begin("##cd_ui", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground |
                   ImGuiWindowFlags_NoInputs | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoBringToFrontOnFocus |
                   ImGuiWindowFlags_NoNav);
  ImGuiPainter& p = gfx_->painter;
  p.list = ImGui::GetWindowDrawList();
  p.list->PushClipRectFullScreen();
  for (size_t i = 0; i < order_.size(); ++i) {
    p.opacity = opacity_[i];
    order_[i]->Draw(p);
  }
  p.opacity = 1;
  if (card_.up) {
    // The house advert: everything under it is dimmed and unreachable until it closes.
    const float s = float(height) / 1080.f;
    p.Fill({{0, 0}, {float(width), float(height)}}, {0, 0, 0, 0.72f}, UiShape::Rect, 0);
    Rect shadow = cardPanel_;
    shadow.min.y += 12 * s;
    shadow.max.y += 12 * s;
    p.Fill(shadow, {0, 0, 0, 0.45f}, UiShape::Rounded, 40 * s);
    p.Fill(cardPanel_, {0.97f, 0.97f, 0.99f, 1}, UiShape::Rounded, 40 * s);
    const Rect band{cardPanel_.min, {cardPanel_.max.x, cardPanel_.min.y + 170 * s}};
    p.Fill(band, {0.95f, 0.55f, 0.1f, 1}, UiShape::Rounded, 40 * s);
    p.Fill({{band.min.x, band.max.y - 40 * s}, band.max}, {0.95f, 0.55f, 0.1f, 1}, UiShape::Rect,
           0);
    TextStyle title;
    title.size = 78 * s;
    title.shadow = true;
    title.fit = true;
    p.Text({band.min + Vec2(40 * s, 0), band.max - Vec2(40 * s, 0)}, card_.title, title);
    TextStyle body;
    body.size = 46 * s;
    body.bold = false;
    body.colour = {0.15f, 0.15f, 0.2f, 1};
    body.wrap = true;
    body.fit = true;
    p.Text({{cardPanel_.min.x + 70 * s, band.max.y + 30 * s},
            {cardPanel_.max.x - 70 * s, cardClose_.min.y - 30 * s}},
           card_.text, body);
    const bool waiting = card_.secondsLeft > 0;
    const Color plate = waiting ? Color{0.55f, 0.55f, 0.58f, 1} : Color{0.16f, 0.62f, 0.28f, 1};
    p.Fill(cardClose_, plate, UiShape::Rounded, 60 * s);
    TextStyle close;
    close.size = 50 * s;
    close.shadow = true;
    close.fit = true;
    const std::string caption =
        waiting ? "Close in " + std::to_string(int(std::ceil(card_.secondsLeft))) : "Close";
    p.Text(cardClose_, caption, close);
  }
  p.list->PopClipRect();
  ImGui::End();
  ImGui::PopStyleVar(2);
  ImGui::Render();
#ifdef CD_UI_WITH_RENDER
  if (gfx_->overlay) {
    DrawLists(*gfx_->overlay, gfx_->commands, *ImGui::GetDrawData(), width, height,
              gfx_->distance.texture);
    return;
  }
#endif
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

void UiSystem::ReadFontsAhead() {
#ifdef CD_UI_WITH_RENDER
  // Only what LoadFontTexture reads: the cache's key hashes the fonts, the cache holds the atlas.
  if (!glyphCacheFile.empty() && !gfx_)
    ReadFilesAhead({glyphCacheFile, DistanceCacheFile(glyphCacheFile), kRegularFont, kBoldFont});
#endif
}

void UiSystem::ShutdownGraphics() {
  if (!gfx_) return;
  ImGui::SetCurrentContext(gfx_->context);
#ifdef CD_UI_WITH_RENDER
  if (gfx_->ready && !gfx_->overlay) ImGui_ImplOpenGL3_Shutdown();
  gfx_->overlay.reset();
  DeleteCoverageTexture(gfx_->fontTexture);
  DeleteCoverageTexture(gfx_->distance.texture);
#else
  if (gfx_->ready) ImGui_ImplOpenGL3_Shutdown();
#endif
  ImGui::DestroyContext(gfx_->context);
  gfx_.reset();
}

}  // namespace cd
