/*
 * Saves a built glyph atlas to one binary file and restores it, provided the key in the file
 * equals the caller's. SaveFontAtlas writes the tables, padding, pixels and a checksum;
 * LoadFontAtlas reads them in the same order, so the two must change together. The key hashes the
 * library's version, the recipe and the font files' contents. Reads of font files and of the cache
 * go through ReadWhole, which first looks in a process-wide, mutex-guarded map for a read already
 * started by ReadFilesAhead.
 */
#include "platform/ui/FontCache.h"

#include <imgui.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <mutex>
#include <system_error>

#include "platform/core/Log.h"

namespace cd {

namespace {

constexpr char kMagic[8] = {'C', 'D', 'G', 'L', 'Y', 'P', 'H', '1'};
// Sanity bounds for what a file may claim, so that a damaged count cannot ask for gigabytes.
constexpr uint32_t kMaxFonts = 256, kMaxGlyphs = 65536, kMaxSide = 16384;

// FNV-1a over eight bytes at a time (then the tail byte by byte): the atlas is megabytes, and a
// byte-wise pass over it alone would cost as much as the bake it saves.
uint64_t Fnv(uint64_t h, const void* data, size_t n) {
  // Passing one result in as the next `h` chains calls, but this equals a single hash of the
  // joined bytes only if each part before the last is a multiple of 8 long: 12 bytes go in as one
  // word and four single bytes, while 12 + 4 joined would be two words.
  const auto* p = static_cast<const unsigned char*>(data);
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t w;
    std::memcpy(&w, p + i, 8);
    h = (h ^ w) * 1099511628211ULL;
  }
  for (; i < n; ++i) h = (h ^ p[i]) * 1099511628211ULL;
  return h;
}

bool ReadFile(const std::string& path, std::vector<uint8_t>& bytes) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return false;
  // The stream was opened at its end, so the position is the file's size; a -1 from a failed tell
  // becomes 0 below.
  const std::streamoff size = in.tellg();
  bytes.resize(size_t(std::max<std::streamoff>(size, 0)));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
  return bool(in);
}

// Files being read on another thread, each taken once by the first ReadWhole of its path.
struct ReadAhead {
  // Guards the map only; the reading itself runs without it.
  std::mutex mutex;
  std::map<std::string, std::future<std::pair<bool, std::vector<uint8_t>>>> files;
};
ReadAhead& Ahead() {
  static ReadAhead a;
  return a;
}

constexpr uint64_t kFnvStart = 1469598103934665603ULL;

// Plain little records: the file is read back by the same build on the same machine (the key
// holds the library's version), so fields are written as they lie in memory.
struct FontRecord {
  // Seven four-byte fields, 28 bytes with no padding between them, so no stray bytes reach the
  // file or its checksum. A change of either record needs a new kMagic or key, or older files
  // would be misread.
  float fontSize, ascent, descent;
  uint32_t fallbackChar, ellipsisChar, dotChar, glyphs;
};
struct GlyphRecord {
  uint32_t codepoint, visible, colored;
  float advance, x0, y0, x1, y1, u0, v0, u1, v1;
};

class Writer {
 public:
  // Copies the object's raw bytes, so T must be trivially copyable and hold no pointers.
  template <class T>
  void Put(const T& v) {
    Bytes(&v, sizeof v);
  }
  void Bytes(const void* p, size_t n) {
    const auto* c = static_cast<const char*>(p);
    out.insert(out.end(), c, c + n);
  }
  std::string out;
};

class Reader {
 public:
  // Only views the bytes: they must stay in place and unchanged while the reader is used.
  explicit Reader(std::string_view s) : s_(s) {}
  template <class T>
  bool Get(T& v) {
    return Bytes(&v, sizeof v);
  }
  bool Bytes(void* p, size_t n) {
    // Compares with what is left rather than adding n to at_, which could wrap. The subtraction
    // cannot, since at_ never passes the end. A refused read moves nothing.
    if (s_.size() - at_ < n) return false;
    std::memcpy(p, s_.data() + at_, n);
    at_ += n;
    return true;
  }
  size_t Left() const { return s_.size() - at_; }
  size_t At() const { return at_; }
  void Skip(size_t n) { at_ += std::min(n, Left()); }

 private:
  std::string_view s_;
  size_t at_ = 0;
};

}  // namespace

bool ReadWhole(const std::string& path, std::vector<uint8_t>& bytes) {
  std::future<std::pair<bool, std::vector<uint8_t>>> ahead;
  {
    ReadAhead& a = Ahead();
    std::lock_guard lock(a.mutex);
    if (auto it = a.files.find(path); it != a.files.end()) {
      // Taken out under the lock but waited for after it is released, so a slow read does not hold
      // up other callers. With the entry gone, a later read of the same path goes to the disk.
      ahead = std::move(it->second);
      a.files.erase(it);
    }
  }
  if (!ahead.valid()) return ReadFile(path, bytes);
  auto [ok, read] = ahead.get();
  bytes = std::move(read);
  return ok;
}

void ReadFilesAhead(const std::vector<std::string>& paths) {
  ReadAhead& a = Ahead();
  std::lock_guard lock(a.mutex);
  // A path still waiting in the map is not started twice. Each task holds its own copy of the
  // path, as it may outlive the caller's list.
  for (const std::string& path : paths)
    if (!path.empty() && !a.files.count(path))
      a.files[path] = std::async(std::launch::async, [path] {
        std::pair<bool, std::vector<uint8_t>> out;
        out.first = ReadFile(path, out.second);
        return out;
      });
}

uint64_t FontFilesHash(const std::vector<std::string>& fontFiles) {
  uint64_t h = kFnvStart;
  for (const std::string& f : fontFiles) {
    std::vector<uint8_t> bytes;
    ReadWhole(f, bytes);
    // The length goes in before the bytes so that the borders between files count: "ab" + "c" and
    // "a" + "bc" join to the same bytes but give lengths 2, 1 and 1, 2.
    const uint64_t n = bytes.size();
    h = Fnv(h, &n, sizeof n);
    h = Fnv(h, bytes.data(), bytes.size());
  }
  return h;
}

uint64_t FontBakeKey(uint64_t filesHash, std::string_view recipe) {
  uint64_t h = kFnvStart;
  const int version = IMGUI_VERSION_NUM;
  h = Fnv(h, &version, sizeof version);
  h = Fnv(h, recipe.data(), recipe.size());
  return Fnv(h, &filesHash, sizeof filesHash);
}

uint64_t FontBakeKey(const std::vector<std::string>& fontFiles, std::string_view recipe) {
  return FontBakeKey(FontFilesHash(fontFiles), recipe);
}

bool SaveFontAtlas(const std::string& path, uint64_t key, ImFontAtlas& atlas) {
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  atlas.GetTexDataAsAlpha8(&pixels, &w, &h);
  if (!pixels || w <= 0 || h <= 0) return false;
  Writer wr;
  wr.Bytes(kMagic, sizeof kMagic);
  wr.Put(key);
  wr.Put(uint32_t(w));
  wr.Put(uint32_t(h));
  wr.Put(atlas.TexUvScale);
  wr.Put(atlas.TexUvWhitePixel);
  wr.Bytes(atlas.TexUvLines, sizeof atlas.TexUvLines);
  wr.Put(uint32_t(atlas.Fonts.Size));
  for (const ImFont* f : atlas.Fonts) {
    wr.Put(FontRecord{f->FontSize, f->Ascent, f->Descent, f->FallbackChar, f->EllipsisChar,
                      f->DotChar, uint32_t(f->Glyphs.Size)});
    for (const ImFontGlyph& g : f->Glyphs)
      wr.Put(GlyphRecord{g.Codepoint, g.Visible, g.Colored, g.AdvanceX, g.X0, g.Y0, g.X1, g.Y1,
                         g.U0, g.V0, g.U1, g.V1});
  }
  // The pixels go to the file straight from the atlas, not through a copy of several megabytes;
  // the tables are padded to whole words so that hashing the two in turn is one hash of the file.
  wr.out.resize((wr.out.size() + 7) / 8 * 8, '\0');
  const size_t pixelBytes = size_t(w) * size_t(h);
  const uint64_t sum = Fnv(Fnv(kFnvStart, wr.out.data(), wr.out.size()), pixels, pixelBytes);

  std::error_code ec;
  const std::filesystem::path target(path);
  if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
  // Kept beside the target, so the rename stays within one directory.
  const std::string tmp = path + ".part";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(wr.out.data(), std::streamsize(wr.out.size()));
    out.write(reinterpret_cast<const char*>(pixels), std::streamsize(pixelBytes));
    out.write(reinterpret_cast<const char*>(&sum), sizeof sum);
    if (!out) {
      Log::Error("UI: cannot write the glyph cache " + tmp);
      std::filesystem::remove(tmp, ec);
      return false;
    }
  }
  // The block above has closed the stream by now; the finished file then takes the old one's place
  // in one step.
  std::filesystem::rename(tmp, target, ec);
  if (ec) {
    Log::Error("UI: cannot write the glyph cache " + path + ": " + ec.message());
    std::filesystem::remove(tmp, ec);
    return false;
  }
  return true;
}

bool LoadFontAtlas(const std::string& path, uint64_t key, ImFontAtlas& atlas,
                   std::vector<uint8_t>& pixels) {
  atlas.Clear();
  pixels.clear();
  // Read into `pixels` itself, which keeps only its picture at the end: one copy of the
  // megabytes at a time.
  if (!ReadWhole(path, pixels)) {
    pixels = {};
    return false;
  }
  // A view into `pixels`, so everything must be parsed before `pixels` is changed at the end.
  const std::string_view data(reinterpret_cast<const char*>(pixels.data()), pixels.size());
  const auto damaged = [&](const char* what) {
    Log::Error("UI: the glyph cache " + path + " is damaged (" + what +
               "); baking the fonts again");
    atlas.Clear();
    pixels = {};
    return false;
  };
  char magic[sizeof kMagic] = {};
  uint64_t fileKey = 0;
  Reader rd(data);
  if (!rd.Bytes(magic, sizeof magic) || std::memcmp(magic, kMagic, sizeof magic) != 0)
    return damaged("not a glyph cache");
  if (!rd.Get(fileKey)) return damaged("cut short");
  if (fileKey != key) {  // another bake: made afresh and written over, no error
    pixels = {};
    return false;
  }
  uint64_t sum = 0;
  if (data.size() < sizeof kMagic + sizeof sum) return damaged("cut short");
  std::memcpy(&sum, data.data() + data.size() - sizeof sum, sizeof sum);
  // Checked before any count in the file is used. One pass here matches the two chained ones in
  // SaveFontAtlas because the padded tables end on a whole word.
  if (Fnv(kFnvStart, data.data(), data.size() - sizeof sum) != sum)
    return damaged("its checksum does not match");

  uint32_t w = 0, h = 0, fonts = 0;
  ImVec2 uvScale, uvWhite;
  ImVec4 uvLines[IM_DRAWLIST_TEX_LINES_WIDTH_MAX + 1];
  if (!rd.Get(w) || !rd.Get(h) || !rd.Get(uvScale) || !rd.Get(uvWhite) ||
      !rd.Bytes(uvLines, sizeof uvLines) || !rd.Get(fonts))
    return damaged("cut short");
  // With both sides at most 16384 the picture is at most 268435456 bytes.
  if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide || fonts == 0 || fonts > kMaxFonts)
    return damaged("impossible sizes");
  for (uint32_t i = 0; i < fonts; ++i) {
    FontRecord fr{};
    if (!rd.Get(fr) || fr.glyphs > kMaxGlyphs) return damaged("a font's glyphs");
    ImFont* f = IM_NEW(ImFont)();
    // Handed to the atlas at once, so that `damaged` frees it through atlas.Clear() if a later
    // record is bad.
    atlas.Fonts.push_back(f);
    f->ContainerAtlas = &atlas;
    f->FontSize = fr.fontSize;
    f->Ascent = fr.ascent;
    f->Descent = fr.descent;
    f->FallbackChar = ImWchar(fr.fallbackChar);
    f->EllipsisChar = ImWchar(fr.ellipsisChar);
    f->DotChar = ImWchar(fr.dotChar);
    f->Glyphs.reserve(int(fr.glyphs));
    for (uint32_t g = 0; g < fr.glyphs; ++g) {
      GlyphRecord gr{};
      // The lookup table grows with the highest codepoint, so this bound also limits its memory.
      if (!rd.Get(gr) || gr.codepoint > IM_UNICODE_CODEPOINT_MAX) return damaged("a glyph");
      ImFontGlyph glyph{};
      glyph.Codepoint = gr.codepoint;
      glyph.Visible = gr.visible ? 1 : 0;
      glyph.Colored = gr.colored ? 1 : 0;
      glyph.AdvanceX = gr.advance;
      glyph.X0 = gr.x0, glyph.Y0 = gr.y0, glyph.X1 = gr.x1, glyph.Y1 = gr.y1;
      glyph.U0 = gr.u0, glyph.V0 = gr.v0, glyph.U1 = gr.u1, glyph.V1 = gr.v1;
      f->Glyphs.push_back(glyph);
    }
    // Builds the codepoint index from Glyphs, so it must follow the last push_back.
    f->BuildLookupTable();
  }
  // Steps over the padding: at position 20 it skips 4 bytes, at 24 none, which is what the outer %
  // 8 is for.
  rd.Skip((8 - rd.At() % 8) % 8);
  // Must match exactly, so extra bytes are refused too: a 1024 x 512 picture needs 524288 + 8
  // left.
  if (rd.Left() != size_t(w) * size_t(h) + sizeof sum) return damaged("the picture's size");
  // Moves the picture to the front, and the resize then cuts off the checksum. From here `data`
  // and `rd` no longer match the buffer.
  pixels.erase(pixels.begin(), pixels.begin() + std::ptrdiff_t(rd.At()));
  pixels.resize(size_t(w) * size_t(h));
  atlas.TexWidth = int(w);
  atlas.TexHeight = int(h);
  atlas.TexUvScale = uvScale;
  atlas.TexUvWhitePixel = uvWhite;
  std::memcpy(atlas.TexUvLines, uvLines, sizeof uvLines);
  atlas.TexReady = true;
  return true;
}

}  // namespace cd
