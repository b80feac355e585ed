#pragma once
// A PNG the game wrote, read back for the screenshot tests: colours by pixel, and how much of a
// screen rectangle passes a test. Header only; the test target links stb.
#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/ui/UiRect.h"

namespace cd::test {

struct Rgb {
  float r, g, b;
  float Luma() const { return 0.299f * r + 0.587f * g + 0.114f * b; }
};

struct Picture {
  int width = 0, height = 0;
  std::unique_ptr<unsigned char, void (*)(void*)> pixels{nullptr, stbi_image_free};

  /// Empty (`pixels` null) when the file cannot be read.
  explicit Picture(const std::string& path) {
    int channels = 0;
    pixels.reset(stbi_load(path.c_str(), &width, &height, &channels, 3));
  }
  Rgb At(int x, int y) const {
    const unsigned char* p = pixels.get() + (size_t(y) * size_t(width) + size_t(x)) * 3;
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f};
  }
  /// Share of the pixels inside `r` (screen pixels, cut to the picture) for which `test` holds.
  template <class F>
  float Share(const cd::Rect& r, F test) const {
    int hit = 0, all = 0;
    for (int y = std::max(0, int(r.min.y)); y < std::min(height, int(r.max.y)); ++y)
      for (int x = std::max(0, int(r.min.x)); x < std::min(width, int(r.max.x)); ++x, ++all)
        hit += test(At(x, y));
    return all ? float(hit) / float(all) : 0;
  }
  /// Spread of the brightness inside `r`: near 0 for a flat colour, larger where there is a scene.
  float LumaSpread(const cd::Rect& r) const {
    double sum = 0, sq = 0;
    int n = 0;
    for (int y = std::max(0, int(r.min.y)); y < std::min(height, int(r.max.y)); ++y)
      for (int x = std::max(0, int(r.min.x)); x < std::min(width, int(r.max.x)); ++x, ++n) {
        const double l = At(x, y).Luma();
        sum += l;
        sq += l * l;
      }
    if (n == 0) return 0;
    const double mean = sum / n;
    return float(std::sqrt(std::max(0.0, sq / n - mean * mean)));
  }
  float LumaSpread() const {
    cd::Rect whole;
    whole.min = {0, 0};
    whole.max = {float(width), float(height)};
    return LumaSpread(whole);
  }
};

/// Where screenshot tests keep their pictures for people to look at: $CD_BINARY_DIR/screenshots
/// (made if absent), or under the temporary folder when that is not set.
inline std::filesystem::path ScreenshotFolder() {
  const char* bin = std::getenv("CD_BINARY_DIR");
  const std::filesystem::path folder =
      std::filesystem::path(bin && *bin ? bin : std::filesystem::temp_directory_path().c_str()) /
      "screenshots";
  std::filesystem::create_directories(folder);
  return folder;
}

}  // namespace cd::test
