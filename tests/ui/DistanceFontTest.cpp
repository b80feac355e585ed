// Glyphs baked as distance fields: the field's half-way line is the glyph's outline, placed and
// measured as a coverage bake of the same size places it, and bytes that are no font are refused.
#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/ui/DistanceFont.h"

namespace {

using namespace cd;

constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

std::vector<uint8_t> Read(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A texel of a one-byte atlas, bilinear as the GPU reads it, 0..1.
float Sample(const unsigned char* px, int w, int h, float x, float y) {
  x -= 0.5f;
  y -= 0.5f;
  const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
  const float fx = x - float(x0), fy = y - float(y0);
  const auto at = [&](int xi, int yi) {
    xi = std::clamp(xi, 0, w - 1);
    yi = std::clamp(yi, 0, h - 1);
    return float(px[size_t(yi) * size_t(w) + size_t(xi)]) / 255.0f;
  };
  return (at(x0, y0) * (1 - fx) + at(x0 + 1, y0) * fx) * (1 - fy) +
         (at(x0, y0 + 1) * (1 - fx) + at(x0 + 1, y0 + 1) * fx) * fy;
}

TEST(DistanceFont, TheFieldsOutlineIsTheGlyphsAsACoverageBakeDrawsIt) {
  if (!std::filesystem::exists(kFont)) GTEST_SKIP() << "no " << kFont;
  const ImWchar ranges[] = {'A', 'A', 'g', 'g', 'O', 'O', '%', '%', 0xE9, 0xE9, ' ', ' ', 0};
  const DistanceBake bake;
  ImFontAtlas fields;
  ASSERT_TRUE(BakeDistanceFonts(fields, {Read(kFont)}, ranges, bake));
  ASSERT_EQ(fields.Fonts.Size, 1);
  unsigned char* fieldPx = nullptr;
  int fw = 0, fh = 0;
  fields.GetTexDataAsAlpha8(&fieldPx, &fw, &fh);
  ASSERT_NE(fieldPx, nullptr);

  // The same glyphs as the UI library bakes coverage, unsnapped and not oversampled.
  ImFontAtlas coverage;
  ImFontConfig cfg;
  cfg.OversampleH = cfg.OversampleV = 1;
  cfg.PixelSnapH = false;
  ImFont* reference = coverage.AddFontFromFileTTF(kFont, bake.size, &cfg, ranges);
  ASSERT_NE(reference, nullptr);
  unsigned char* coverPx = nullptr;
  int cw = 0, ch = 0;
  coverage.GetTexDataAsAlpha8(&coverPx, &cw, &ch);

  const ImFont* font = fields.Fonts[0];
  EXPECT_EQ(font->FontSize, reference->FontSize);
  EXPECT_EQ(font->Ascent, reference->Ascent);
  EXPECT_EQ(font->Descent, reference->Descent);
  for (const ImWchar c : {ImWchar('A'), ImWchar('g'), ImWchar('O'), ImWchar('%'), ImWchar(0xE9)}) {
    const ImFontGlyph* want = reference->FindGlyphNoFallback(c);
    const ImFontGlyph* got = font->FindGlyphNoFallback(c);
    ASSERT_TRUE(want && got) << "glyph " << int(c);
    EXPECT_NEAR(got->AdvanceX, want->AdvanceX, 1e-3) << "glyph " << int(c);
    // The field's cell holds the glyph's box with room for the field around it.
    EXPECT_LE(got->X0, want->X0 - float(bake.spread) + 1) << "glyph " << int(c);
    EXPECT_GE(got->X1, want->X1 + float(bake.spread) - 1) << "glyph " << int(c);
    EXPECT_LE(got->Y0, want->Y0 - float(bake.spread) + 1) << "glyph " << int(c);
    EXPECT_GE(got->Y1, want->Y1 + float(bake.spread) - 1) << "glyph " << int(c);

    // Every pixel well inside the coverage glyph is inside the field's outline, every pixel well
    // outside is outside, and the field's edges are empty.
    int wrong = 0, inside = 0;
    for (float y = got->Y0 + 0.5f; y < got->Y1; y += 1)
      for (float x = got->X0 + 0.5f; x < got->X1; x += 1) {
        const auto texel = [](float g, float g0, float g1, float u0, float u1, int size) {
          return (u0 + (g - g0) / (g1 - g0) * (u1 - u0)) * float(size);
        };
        const float field = Sample(fieldPx, fw, fh, texel(x, got->X0, got->X1, got->U0, got->U1, fw),
                                   texel(y, got->Y0, got->Y1, got->V0, got->V1, fh));
        float cover = 0;
        if (x > want->X0 && x < want->X1 && y > want->Y0 && y < want->Y1)
          cover = Sample(coverPx, cw, ch, texel(x, want->X0, want->X1, want->U0, want->U1, cw),
                         texel(y, want->Y0, want->Y1, want->V0, want->V1, ch));
        if (cover > 0.8f) ++inside;
        if ((cover > 0.8f && field < 0.5f) || (cover < 0.2f && field > 0.5f)) ++wrong;
      }
    EXPECT_GT(inside, 100) << "glyph " << int(c);
    EXPECT_EQ(wrong, 0) << "glyph " << int(c);
  }
  const ImFontGlyph* space = font->FindGlyphNoFallback(' ');
  ASSERT_NE(space, nullptr);
  EXPECT_FALSE(space->Visible);
  EXPECT_GT(space->AdvanceX, 0);
}

TEST(DistanceFont, BytesThatAreNoFontAreRefused) {
  const ImWchar ranges[] = {'A', 'Z', 0};
  for (const std::vector<uint8_t>& bytes :
       {std::vector<uint8_t>{}, std::vector<uint8_t>{'n', 'o', 't', ' ', 'a', ' ', 'f', 'o', 'n', 't'},
        std::vector<uint8_t>(64, 0)}) {
    ImFontAtlas atlas;
    EXPECT_FALSE(BakeDistanceFonts(atlas, {bytes}, ranges, {})) << bytes.size() << " bytes";
    EXPECT_EQ(atlas.Fonts.Size, 0);
  }
}

}  // namespace
