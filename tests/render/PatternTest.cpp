// The mipmap chains of the patterns, made on the CPU: each level half the one above, each texel
// the mean of those it covers.
#include <gtest/gtest.h>

#include "platform/render/ProceduralTexture.h"

namespace {

cd::PatternImage Image(int w, int h, std::vector<uint8_t> grey) {
  cd::PatternImage img;
  img.width = w;
  img.height = h;
  for (uint8_t g : grey) img.rgba.insert(img.rgba.end(), {g, g, g, 255});
  return img;
}

}  // namespace

TEST(PatternMipmaps, EachLevelIsHalfTheOneAboveAndTheMeanOfWhatItCovers) {
  struct Case {
    cd::PatternImage in;
    int width, height;
    std::vector<uint8_t> grey;  // of the half-size level, row by row
  };
  const Case cases[] = {
      {Image(4, 2, {0, 255, 10, 20, 255, 0, 30, 41}), 2, 1, {128, 25}},
      {Image(1, 4, {0, 100, 200, 201}), 1, 2, {50, 201}},  // one texel wide: pairs of rows
      {Image(4, 1, {7, 9, 1, 1}), 2, 1, {8, 1}},
      {Image(3, 3, {10, 20, 99, 30, 40, 99, 99, 99, 99}), 1, 1, {25}},  // odd edges left out
      {Image(1, 1, {77}), 1, 1, {77}},
  };
  for (const Case& c : cases) {
    const cd::PatternImage out = cd::HalfSize(c.in);
    ASSERT_EQ(out.width, c.width);
    ASSERT_EQ(out.height, c.height);
    ASSERT_EQ(out.rgba.size(), size_t(c.width * c.height * 4));
    for (size_t i = 0; i < c.grey.size(); ++i) {
      EXPECT_EQ(out.rgba[i * 4], c.grey[i]) << "texel " << i;
      EXPECT_EQ(out.rgba[i * 4 + 2], c.grey[i]) << "texel " << i;
      EXPECT_EQ(out.rgba[i * 4 + 3], 255) << "alpha of texel " << i;
    }
  }
  // A pattern's whole chain ends in one texel, and keeps the repeats of the image.
  cd::PatternImage stripes;
  ASSERT_TRUE(cd::MakePattern("stripes", stripes));
  stripes.tiles = 4;
  int levels = 0;
  for (cd::PatternImage l = stripes; l.width > 1 || l.height > 1; ++levels) l = cd::HalfSize(l);
  EXPECT_EQ(levels, 6);  // 64 x 64 down to 1 x 1
  EXPECT_EQ(cd::HalfSize(stripes).tiles, 4);
  // A broken image gives an empty one, not a read past its end.
  cd::PatternImage broken;
  broken.width = broken.height = 8;
  EXPECT_EQ(cd::HalfSize(broken).width, 0);
}
