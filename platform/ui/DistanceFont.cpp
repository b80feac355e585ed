#include "platform/ui/DistanceFont.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <future>
#include <limits>
#include <thread>

// The TrueType reader that comes with the UI library, compiled here privately: the library keeps
// its own copy to itself.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wcast-qual"
#pragma GCC diagnostic ignored "-Wold-style-cast"
#pragma GCC diagnostic ignored "-Wuseless-cast"
#pragma GCC diagnostic ignored "-Wdouble-promotion"
#endif
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <imstb_truetype.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace cd {

namespace {

constexpr float kFar = 1e20f;

// Squared distance along one line to the nearest source (f = 0 at a source, kFar elsewhere), by
// the lower envelope of parabolas (Felzenszwalb and Huttenlocher): linear in the line's length.
void Envelope(const float* f, float* d, int n, int* v, float* z) {
  int k = 0;
  v[0] = 0;
  z[0] = -kFar;
  z[1] = kFar;
  const auto meet = [&](int q, int p) {  // where the parabolas from p and q cross
    return ((f[q] + float(q * q)) - (f[p] + float(p * p))) / float(2 * q - 2 * p);
  };
  for (int q = 1; q < n; ++q) {
    float s = meet(q, v[k]);
    while (s <= z[k]) s = meet(q, v[--k]);  // z[0] is below every crossing: k stops at 0
    ++k;
    v[k] = q;
    z[k] = s;
    z[k + 1] = kFar;
  }
  k = 0;
  for (int q = 0; q < n; ++q) {
    while (z[k + 1] < float(q)) ++k;
    const int p = v[k];
    d[q] = float((q - p) * (q - p)) + f[p];
  }
}

// Squared distance of every pixel of a w x h grid to the nearest pixel where `source` is true.
std::vector<float> SquaredDistances(const std::vector<uint8_t>& source, int w, int h) {
  const auto n = static_cast<size_t>(std::max(w, h));
  std::vector<float> grid(size_t(w) * size_t(h)), f(n), d(n), z(n + 1);
  std::vector<int> v(n);
  for (size_t i = 0; i < grid.size(); ++i) grid[i] = source[i] ? 0 : kFar;
  for (int x = 0; x < w; ++x) {
    for (int y = 0; y < h; ++y) f[size_t(y)] = grid[size_t(y) * size_t(w) + size_t(x)];
    Envelope(f.data(), d.data(), h, v.data(), z.data());
    for (int y = 0; y < h; ++y) grid[size_t(y) * size_t(w) + size_t(x)] = d[size_t(y)];
  }
  for (int y = 0; y < h; ++y) {
    float* row = &grid[size_t(y) * size_t(w)];
    std::copy_n(row, w, f.data());
    Envelope(f.data(), row, w, v.data(), z.data());
  }
  return grid;
}

struct Glyph {
  int font = 0;
  unsigned codepoint = 0;
  float advance = 0;
  int x0 = 0, y0 = 0, w = 0, h = 0;  // the cell in bake pixels, from the pen on the baseline
  int atX = 0, atY = 0;              // where the cell lies in the atlas
  std::vector<uint8_t> field;        // w x h
};

// The glyph's field: its outline rastered `k` times finer, the distance of each fine pixel to the
// other side of the outline, and each bake pixel the mean of the four fine pixels at its centre.
void Field(const stbtt_fontinfo& info, float scale, const DistanceBake& bake, Glyph& g) {
  const int k = std::max(2, bake.oversample / 2 * 2);  // even: a bake pixel's centre is a corner
  const float fine = scale * float(k);
  int fx0 = 0, fy0 = 0, fx1 = 0, fy1 = 0;
  stbtt_GetCodepointBitmapBox(&info, int(g.codepoint), fine, fine, &fx0, &fy0, &fx1, &fy1);
  if (fx1 <= fx0 || fy1 <= fy0) return;  // nothing to draw: a space
  const int pad = std::max(1, bake.spread);
  const auto floorDiv = [k](int a) { return a >= 0 ? a / k : -((-a + k - 1) / k); };
  g.x0 = floorDiv(fx0) - pad;
  g.y0 = floorDiv(fy0) - pad;
  g.w = floorDiv(fx1 + k - 1) + pad - g.x0;
  g.h = floorDiv(fy1 + k - 1) + pad - g.y0;
  const int W = g.w * k, H = g.h * k;
  std::vector<unsigned char> raster(size_t(W) * size_t(H), 0);
  const int ox = fx0 - g.x0 * k, oy = fy0 - g.y0 * k;
  stbtt_MakeCodepointBitmap(&info, &raster[size_t(oy) * size_t(W) + size_t(ox)], fx1 - fx0,
                            fy1 - fy0, W, fine, fine, int(g.codepoint));
  std::vector<uint8_t> inside(raster.size()), outside(raster.size());
  for (size_t i = 0; i < raster.size(); ++i) {
    inside[i] = raster[i] >= 128 ? 1 : 0;
    outside[i] = inside[i] ? 0 : 1;
  }
  const std::vector<float> toInside = SquaredDistances(inside, W, H);
  const std::vector<float> toOutside = SquaredDistances(outside, W, H);
  // Signed distance in fine pixels, negative inside; the outline runs half a pixel from the
  // centre of the last pixel on its side.
  const auto signedAt = [&](int x, int y) {
    const size_t i = size_t(y) * size_t(W) + size_t(x);
    return inside[i] ? 0.5f - std::sqrt(toOutside[i]) : std::sqrt(toInside[i]) - 0.5f;
  };
  g.field.resize(size_t(g.w) * size_t(g.h));
  const int c = k / 2;
  for (int y = 0; y < g.h; ++y)
    for (int x = 0; x < g.w; ++x) {
      const int fx = x * k + c, fy = y * k + c;
      const float s = 0.25f * (signedAt(fx - 1, fy - 1) + signedAt(fx, fy - 1) +
                               signedAt(fx - 1, fy) + signedAt(fx, fy));
      const float value = 0.5f - s / float(k) / (2.0f * float(pad));
      g.field[size_t(y) * size_t(g.w) + size_t(x)] =
          uint8_t(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
    }
}

}  // namespace

std::string DistanceRecipe(const DistanceBake& bake) {
  // The first word names this way of baking: a change to it bakes every cache again.
  return "distance-1 size " + std::to_string(bake.size) + " spread " +
         std::to_string(bake.spread) + " oversample " + std::to_string(bake.oversample);
}

bool BakeDistanceFonts(ImFontAtlas& atlas, const std::vector<std::vector<uint8_t>>& fonts,
                       const ImWchar* ranges, const DistanceBake& bake) {
  atlas.Clear();
  if (fonts.empty() || !ranges || bake.size <= 0) return false;
  std::vector<stbtt_fontinfo> infos(fonts.size());
  std::vector<float> scales(fonts.size()), ascents(fonts.size()), descents(fonts.size());
  std::vector<Glyph> glyphs;
  for (size_t i = 0; i < fonts.size(); ++i) {
    const std::vector<uint8_t>& ttf = fonts[i];
    // The reader trusts a font's tables (as the UI library's own bake does), so these are the
    // system's font files; bytes too short for a font's header are refused before it reads them.
    const int offset = ttf.size() < 12 ? -1 : stbtt_GetFontOffsetForIndex(ttf.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&infos[i], ttf.data(), offset)) return false;
    const stbtt_fontinfo& info = infos[i];
    scales[i] = stbtt_ScaleForPixelHeight(&info, bake.size);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    // As the UI library measures a font it bakes itself (a whole pixel more, cut toward zero),
    // so that lines sit as they do in the coverage sizes.
    ascents[i] = std::trunc(float(ascent) * scales[i] + (ascent > 0 ? 1.0f : -1.0f));
    descents[i] = std::trunc(float(descent) * scales[i] + (descent > 0 ? 1.0f : -1.0f));
    for (const ImWchar* r = ranges; r[0] && r[1]; r += 2)
      for (unsigned cp = r[0]; cp <= r[1]; ++cp) {
        if (!stbtt_FindGlyphIndex(&info, int(cp))) continue;  // drawn as the fallback glyph
        Glyph g;
        g.font = int(i);
        g.codepoint = cp;
        int advance = 0, bearing = 0;
        stbtt_GetCodepointHMetrics(&info, int(cp), &advance, &bearing);
        g.advance = float(advance) * scales[i];
        glyphs.push_back(std::move(g));
      }
  }

  // The fields on every core: a few hundred glyphs of fine rasters and distance passes.
  const size_t workers =
      std::clamp<size_t>(std::thread::hardware_concurrency(), 1, std::max<size_t>(1, glyphs.size()));
  std::vector<std::future<void>> jobs;
  for (size_t w = 0; w < workers; ++w)
    jobs.push_back(std::async(std::launch::async, [&, w] {
      for (size_t i = w; i < glyphs.size(); i += workers)
        Field(infos[size_t(glyphs[i].font)], scales[size_t(glyphs[i].font)], bake, glyphs[i]);
    }));
  for (auto& j : jobs) j.get();

  // Shelves of cells, tallest first, a texel of nothing between cells.
  constexpr int kWidth = 1024;
  std::vector<Glyph*> byHeight;
  for (Glyph& g : glyphs)
    if (!g.field.empty()) byHeight.push_back(&g);
  std::stable_sort(byHeight.begin(), byHeight.end(),
                   [](const Glyph* a, const Glyph* b) { return a->h > b->h; });
  int x = 1, y = 1, shelf = 0;
  for (Glyph* g : byHeight) {
    if (g->w + 2 > kWidth) return false;
    if (x + g->w + 1 > kWidth) {
      x = 1;
      y += shelf + 1;
      shelf = 0;
    }
    g->atX = x;
    g->atY = y;
    x += g->w + 1;
    shelf = std::max(shelf, g->h);
  }
  const int height = y + shelf + 1;
  auto* pixels = static_cast<unsigned char*>(IM_ALLOC(size_t(kWidth) * size_t(height)));
  std::memset(pixels, 0, size_t(kWidth) * size_t(height));
  for (const Glyph* g : byHeight)
    for (int row = 0; row < g->h; ++row)
      std::memcpy(pixels + size_t(g->atY + row) * kWidth + size_t(g->atX),
                  &g->field[size_t(row) * size_t(g->w)], size_t(g->w));

  const float u = 1.0f / float(kWidth), v = 1.0f / float(height);
  for (size_t i = 0; i < fonts.size(); ++i) {
    ImFont* f = IM_NEW(ImFont)();
    atlas.Fonts.push_back(f);
    f->ContainerAtlas = &atlas;
    f->FontSize = bake.size;
    f->Ascent = ascents[i];
    f->Descent = descents[i];
    f->FallbackChar = ImWchar('?');
    f->DotChar = ImWchar('.');
    const float top = std::round(ascents[i]);
    for (const Glyph& g : glyphs) {
      if (g.font != int(i)) continue;
      ImFontGlyph out{};
      out.Codepoint = g.codepoint;
      out.Visible = g.field.empty() ? 0 : 1;
      out.AdvanceX = g.advance;
      if (out.Visible) {
        out.X0 = float(g.x0);
        out.Y0 = float(g.y0) + top;
        out.X1 = float(g.x0 + g.w);
        out.Y1 = float(g.y0 + g.h) + top;
        out.U0 = float(g.atX) * u;
        out.V0 = float(g.atY) * v;
        out.U1 = float(g.atX + g.w) * u;
        out.V1 = float(g.atY + g.h) * v;
      }
      f->Glyphs.push_back(out);
    }
    f->BuildLookupTable();
  }
  atlas.TexWidth = kWidth;
  atlas.TexHeight = height;
  atlas.TexUvScale = ImVec2(u, v);
  atlas.TexPixelsAlpha8 = pixels;
  atlas.TexReady = true;
  return true;
}

}  // namespace cd
