/*
 * Computes small RGBA pattern images pixel by pixel from a seeded integer hash, so a name gives
 * the same picture on each run. MakePattern clears the output, wraps it in a Canvas and hands that
 * to the painter chosen by name, which sizes the image with Init before it writes pixels with Set.
 * Painters mix smooth layered noise for broad patches with per-pixel hash values for grain.
 * HalfSize stands apart: a caller feeds it its own result to go down a mipmap chain.
 */
#include "platform/render/ProceduralTexture.h"

#include <algorithm>
#include <cmath>

namespace cd {

namespace {

// Each step can be undone (shifts folded in by xor, odd multipliers modulo 2^32), so different
// inputs give different results.
uint32_t Hash(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return x;
}
float Rand(int x, int y, int seed) {
  // The low 24 bits are kept because a float holds integers of that size exactly; the result runs
  // from 0 to 1, both included.
  return float(
             Hash(uint32_t(x) * 73856093U ^ uint32_t(y) * 19349663U ^ uint32_t(seed) * 83492791U) &
             0xffffff) /
         float(0xffffff);
}
// Smooth value noise that wraps every `period` cells, so the image tiles without seams.
float Noise(float x, float y, int period, int seed) {
  const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
  const float fx = x - float(x0), fy = y - float(y0);
  auto at = [&](int i, int j) {
    // The remainder of a negative number is negative in C++, hence the second one: with period 4,
    // cell -1 becomes 3 and cell 4 becomes 0.
    return Rand(((i % period) + period) % period, ((j % period) + period) % period, seed);
  };
  // Eased weights have no slope at the cell borders, so the grid does not show as creases.
  const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  const float a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
  const float b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
  return a + (b - a) * sy;
}
// Layered noise over an image of `size` pixels with `cells` cells at the coarsest level.
float Fbm(int px, int py, int size, int cells, int octaves, int seed) {
  float sum = 0, amp = 0.5f, norm = 0;
  for (int o = 0; o < octaves; ++o) {
    // Each level doubles the cells and halves the weight: 4 cells and 3 octaves give 4, 8 and 16
    // cells weighted 0.5, 0.25 and 0.125, and dividing by their sum of 0.875 brings the result
    // back to 0..1. The cell count doubles as the wrap period, which keeps each level tiling. At
    // least one octave is needed, or the division is 0 / 0.
    const int c = cells << o;
    sum += amp * Noise(float(px) * float(c) / float(size), float(py) * float(c) / float(size), c,
                       seed + o);
    norm += amp;
    amp *= 0.5f;
  }
  return sum / norm;
}

struct Canvas {
  PatternImage& img;
  void Init(int w, int h) {
    img.width = w;
    img.height = h;
    img.rgba.assign(size_t(w) * h * 4, 255);
  }
  void Set(int x, int y, float r, float g, float b, float a = 1) {
    uint8_t* p = &img.rgba[(size_t(y) * img.width + x) * 4];
    // Clamped first, since painters may go past 1 and a float outside the byte's range has no
    // defined conversion; the 0.5 rounds to nearest.
    p[0] = uint8_t(std::clamp(r, 0.0f, 1.0f) * 255 + 0.5f);
    p[1] = uint8_t(std::clamp(g, 0.0f, 1.0f) * 255 + 0.5f);
    p[2] = uint8_t(std::clamp(b, 0.0f, 1.0f) * 255 + 0.5f);
    p[3] = uint8_t(std::clamp(a, 0.0f, 1.0f) * 255 + 0.5f);
  }
};

void Asphalt(Canvas& c) {
  const int n = 256;
  c.Init(n, n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const float blotch = Fbm(x, y, n, 4, 3, 11);
      const float grain = Rand(x, y, 5);
      float v = 0.78f + 0.16f * blotch + 0.09f * (grain - 0.5f);
      if (grain > 0.985f) v += 0.12f;  // bright stones
      c.Set(x, y, v, v, v * 1.01f);
    }
}

void Grass(Canvas& c) {
  const int n = 256;
  c.Init(n, n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const float patch = Fbm(x, y, n, 4, 3, 21);
      // Three rows share one value, which draws the grain out into short upright streaks.
      const float blade = Rand(x, y / 3, 9);
      const float v = 0.7f + 0.22f * patch + 0.12f * (blade - 0.5f);
      c.Set(x, y, v * (0.95f + 0.1f * patch), v, v * (0.85f + 0.1f * blade));
    }
}

void Concrete(Canvas& c) {
  const int n = 256;
  c.Init(n, n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      float v = 0.84f + 0.1f * Fbm(x, y, n, 8, 3, 31) + 0.05f * (Rand(x, y, 3) - 0.5f);
      // Two edges are enough: the neighbouring repeat brings the joint for the other two.
      if (x < 2 || y < 2) v *= 0.72f;  // joints between slabs
      c.Set(x, y, v, v, v);
    }
}

void Brick(Canvas& c) {
  const int n = 256;
  c.Init(n, n);
  const int rows = 8, cols = 4;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const int row = y * rows / n;
      const int shift = (row % 2) * (n / cols / 2);
      // Wrapping before the division makes a brick cut by the right edge go on at the left with
      // the same tone: in row 1, x = 240 gives (240 + 32) % 256 = 16 and x = 0 gives 32, both
      // brick 0.
      const int bx = ((x + shift) % n) * cols / n;
      const int lx = (x + shift) % (n / cols), ly = y % (n / rows);
      const bool mortar = lx < 3 || ly < 3;
      const float tone = 0.8f + 0.2f * Rand(bx, row, 41) + 0.06f * (Rand(x, y, 4) - 0.5f);
      if (mortar)
        c.Set(x, y, 0.85f, 0.83f, 0.8f, 0);
      else
        c.Set(x, y, tone, tone, tone);
    }
}

void Windows(Canvas& c) {
  // 4 x 4 bays, each a storey high and a bay wide, with a window in the middle.
  const int bay = 64, bays = 4, n = bay * bays;
  c.Init(n, n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const int bx = x / bay, by = y / bay;
      // Row 0 is texture coordinate 0, the bottom of a storey.
      const float u = float(x % bay) / bay, v = float(y % bay) / bay;
      const float wall = 0.9f + 0.08f * Fbm(x, y, n, 16, 2, 51);
      const bool inWindow = u > 0.18f && u < 0.82f && v > 0.22f && v < 0.78f;
      // This range contains the window's, so the glass has to be tested first.
      const bool inFrame = u > 0.15f && u < 0.85f && v > 0.19f && v < 0.82f;
      if (inWindow) {
        // Glass: dark, with a sky reflection that brightens upward and a shade per window.
        const float shade = Rand(bx, by, 61);
        const float refl = 0.18f + 0.2f * v + 0.12f * shade;
        float r = refl * 0.55f, g = refl * 0.68f, b = refl * 0.85f;
        if (shade > 0.82f) {  // a lit room or drawn blinds
          r = 0.62f;
          g = 0.55f;
          b = 0.4f;
        }
        const bool mullion = std::abs(u - 0.5f) < 0.02f;
        if (mullion)
          c.Set(x, y, 0.28f, 0.29f, 0.3f, 0);
        else
          c.Set(x, y, r, g, b, 0);
      } else if (inFrame) {
        c.Set(x, y, 0.55f, 0.56f, 0.58f, 0);
      } else {
        // Sill line under each window.
        const float sill = (v > 0.12f && v < 0.18f && u > 0.12f && u < 0.88f) ? 0.78f : 1.0f;
        c.Set(x, y, wall * sill, wall * sill, wall * sill);
      }
    }
  // The renderer divides texture coordinates by this, so one unit of them spans one bay, not the
  // whole image.
  c.img.tiles = float(bays);
}

void Checker(Canvas& c) {
  const int n = 64;
  c.Init(n, n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      // The xor is 1 where just one of the two halves is the second: (40, 10) is bright, (40, 40)
      // dark.
      const float v = ((x / 32) ^ (y / 32)) ? 1.0f : 0.55f;
      c.Set(x, y, v, v, v);
    }
}

void Stripes(Canvas& c, float low) {
  const int n = 64;
  c.Init(n, n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const float v = (x / 16) % 2 ? 1.0f : low;
      c.Set(x, y, v, v, v);
    }
}

}  // namespace

bool MakePattern(const std::string& name, PatternImage& out) {
  // Cleared before the name is looked at, so a false return leaves an empty 0 x 0 image.
  out = {};
  Canvas c{out};
  if (name == "asphalt")
    Asphalt(c);
  else if (name == "grass")
    Grass(c);
  else if (name == "concrete")
    Concrete(c);
  else if (name == "brick")
    Brick(c);
  else if (name == "windows")
    Windows(c);
  else if (name == "checker")
    Checker(c);
  else if (name == "stripes")
    Stripes(c, 0.5f);
  else if (name == "tyre")
    Stripes(c, 0.7f);
  else
    return false;
  return true;
}

PatternImage HalfSize(const PatternImage& in) {
  PatternImage out;
  out.tiles = in.tiles;
  // A malformed source gives a 0 x 0 image, which also ends a loop that halves while a side is
  // above 1.
  if (in.width <= 0 || in.height <= 0 || in.rgba.size() < size_t(in.width) * in.height * 4)
    return out;
  out.width = std::max(1, in.width / 2);
  out.height = std::max(1, in.height / 2);
  out.rgba.resize(size_t(out.width) * out.height * 4);
  // An odd last row or column of the source is left out, as GL's own halving does.
  const int sx = in.width > 1 ? 2 : 1, sy = in.height > 1 ? 2 : 1;
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x)
      for (int ch = 0; ch < 4; ++ch) {
        unsigned sum = 0;
        for (int dy = 0; dy < sy; ++dy)
          for (int dx = 0; dx < sx; ++dx)
            sum += in.rgba[(size_t(y * sy + dy) * in.width + size_t(x * sx + dx)) * 4 + ch];
        const unsigned n = unsigned(sx * sy);
        // Adding half the count rounds to nearest: a sum of 10 over 4 texels gives 12 / 4 = 3.
        // Alpha is averaged like the colours.
        out.rgba[(size_t(y) * out.width + x) * 4 + ch] = uint8_t((sum + n / 2) / n);
      }
  return out;
}

}  // namespace cd
