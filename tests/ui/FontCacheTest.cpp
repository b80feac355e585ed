// The glyph cache: what is read back draws as what was baked, and a file that does not hold that
// bake (damaged, cut short, another key) is refused so that the fonts are baked again.
#include <gtest/gtest.h>
#include <imgui.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/ui/FontCache.h"

namespace {

using namespace cd;

// Bakes a two-size default font atlas before each test, then checks the cache functions against
// that atlas in memory. A test saves it to a file in a per-process temporary directory and loads
// it back; Bytes and Write let it damage or replace the file in between. The log is cleared once
// the bake is done, so errors counted later come from the calls under test. The key that ties a
// bake to its font files and the read-ahead store are tested through the same directory.
struct FontCacheTest : ::testing::Test {
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("cd-glyph-cache-" + std::to_string(getpid()));
  // Must stay declared below dir: members are initialised in declaration order and this one reads
  // it.
  std::string file = (dir / "glyphs.bin").string();
  ImFontAtlas baked;
  void SetUp() override {
    // The directory is removed but not made again, so SaveFontAtlas has to create it; tests that
    // write files of their own create it first.
    std::filesystem::remove_all(dir);
    ImFontConfig small, large;
    small.SizePixels = 13;
    large.SizePixels = 26;
    baked.AddFontDefault(&small);
    baked.AddFontDefault(&large);
    unsigned char* px = nullptr;
    int w = 0, h = 0;
    // Asking for the pixels is what makes ImGui build the atlas; the returned pointer and sizes
    // are not needed.
    baked.GetTexDataAsAlpha8(&px, &w, &h);
    Log::Clear();
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string Bytes() const {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  void Write(const std::string& bytes) const {
    // The temporary stream closes at the end of the statement, so the bytes are on disk before the
    // next load.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
  }
};

TEST_F(FontCacheTest, WhatIsReadBackMeasuresAndLooksAsBaked) {
  ASSERT_TRUE(SaveFontAtlas(file, 42, baked));
  ImFontAtlas back;
  std::vector<uint8_t> pixels;
  ASSERT_TRUE(LoadFontAtlas(file, 42, back, pixels));
  EXPECT_TRUE(back.IsBuilt());
  ASSERT_EQ(back.Fonts.Size, 2);
  ASSERT_EQ(back.TexWidth, baked.TexWidth);
  ASSERT_EQ(back.TexHeight, baked.TexHeight);
  // One byte per pixel, and a fatal check, because the memcmp below reads that many bytes from
  // both sides.
  ASSERT_EQ(pixels.size(), size_t(baked.TexWidth) * size_t(baked.TexHeight));
  EXPECT_EQ(std::memcmp(pixels.data(), baked.TexPixelsAlpha8, pixels.size()), 0);
  // ImGui samples this spot for solid shapes, so a wrong value would spoil plain rectangles as
  // well as text.
  EXPECT_EQ(back.TexUvWhitePixel.x, baked.TexUvWhitePixel.x);
  const char* text = "Total Distance: 4 KM \xC3\xA9";  // with a Latin-1 letter
  for (int i = 0; i < 2; ++i) {
    const ImFont& a = *baked.Fonts[i];
    const ImFont& b = *back.Fonts[i];
    EXPECT_EQ(b.FontSize, a.FontSize);
    EXPECT_EQ(b.Glyphs.Size, a.Glyphs.Size);
    EXPECT_EQ(b.CalcTextSizeA(a.FontSize, 1e9f, 0, text).x,
              a.CalcTextSizeA(a.FontSize, 1e9f, 0, text).x);
    const ImFontGlyph* ga = a.FindGlyph('W');
    const ImFontGlyph* gb = b.FindGlyph('W');
    ASSERT_TRUE(ga && gb);
    EXPECT_EQ(gb->U0, ga->U0);
    EXPECT_EQ(gb->X1, ga->X1);
  }
  EXPECT_EQ(Log::Count(LogLevel::Error, ""), 0);
}

TEST_F(FontCacheTest, AFileThatDoesNotHoldTheBakeIsRefused) {
  ASSERT_TRUE(SaveFontAtlas(file, 42, baked));
  const std::string good = Bytes();
  const struct {
    const char* what;
    std::string bytes;
    uint64_t key;
    // Another key is an ordinary miss and logs nothing; the damaged files log one error each.
    int errors;
  } cases[] = {
      {"another bake", good, 43, 0},
      {"a flipped pixel",
       [&] {
         std::string b = good;
         b[b.size() - 100] ^= 0x40;
         return b;
       }(),
       42, 1},
      {"cut short", good.substr(0, good.size() / 2), 42, 1},
      {"empty", "", 42, 1},
      {"not a cache", std::string(4096, 'x'), 42, 1},
  };
  for (const auto& c : cases) {
    Write(c.bytes);
    Log::Clear();
    ImFontAtlas back;
    std::vector<uint8_t> pixels;
    EXPECT_FALSE(LoadFontAtlas(file, c.key, back, pixels)) << c.what;
    // A refusal must leave both outputs empty, ready for a fresh bake.
    EXPECT_EQ(back.Fonts.Size, 0) << c.what;
    EXPECT_TRUE(pixels.empty()) << c.what;
    EXPECT_EQ(Log::Count(LogLevel::Error, "glyph cache"), c.errors) << c.what;
  }
  ImFontAtlas none;
  std::vector<uint8_t> pixels;
  std::filesystem::remove(file);
  Log::Clear();
  EXPECT_FALSE(LoadFontAtlas(file, 42, none, pixels)) << "no file";
  EXPECT_EQ(Log::Count(LogLevel::Error, ""), 0) << "a first start is not an error";
}

TEST_F(FontCacheTest, TheKeyFollowsTheFontFilesAndTheRecipe) {
  std::filesystem::create_directories(dir);
  const std::string font = (dir / "a.ttf").string();
  std::ofstream(font) << "one font";
  const uint64_t k = FontBakeKey({font}, "sizes 18 28");
  EXPECT_EQ(FontBakeKey({font}, "sizes 18 28"), k);
  EXPECT_NE(FontBakeKey({font}, "sizes 18 30"), k);
  std::ofstream(font) << "one font, changed";
  EXPECT_NE(FontBakeKey({font}, "sizes 18 28"), k);
}

TEST_F(FontCacheTest, FilesReadAheadAreTheFilesAsTheyWereAndAreTakenOnce) {
  std::filesystem::create_directories(dir);
  ASSERT_TRUE(SaveFontAtlas(file, 42, baked));
  const std::string font = (dir / "a.ttf").string();
  const std::string missing = (dir / "none.ttf").string();
  std::ofstream(font) << "one font";
  // Taken from the disk before anything is read ahead, as the value to compare with.
  const uint64_t key = FontBakeKey({font, missing}, "r");

  ReadFilesAhead({file, font, missing});
  ReadFilesAhead({font});  // asked twice: still one read, taken once
  ImFontAtlas atlas;
  std::vector<uint8_t> pixels;
  ASSERT_TRUE(LoadFontAtlas(file, 42, atlas, pixels));
  EXPECT_EQ(atlas.Fonts.Size, baked.Fonts.Size);
  EXPECT_EQ(pixels.size(), size_t(baked.TexWidth) * size_t(baked.TexHeight));
  EXPECT_EQ(FontBakeKey({font, missing}, "r"), key);  // a missing file counts as empty still

  // Once taken, the next read is of the disk again: a changed file is seen.
  std::ofstream(font) << "one font, changed";
  // A second copy left over from asking twice would give the old key here.
  EXPECT_NE(FontBakeKey({font, missing}, "r"), key);
  Write("not a glyph cache");
  EXPECT_FALSE(LoadFontAtlas(file, 42, atlas, pixels));
  EXPECT_EQ(Log::Count(LogLevel::Error, "is damaged"), 1);
}

}  // namespace
