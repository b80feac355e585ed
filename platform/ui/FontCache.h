#pragma once
// The baked glyph atlas kept in a file between runs: baking a dozen sizes of two fonts costs
// about 30 ms of every start, reading them back a few. A file is tied to a key made from what
// went into the bake (the font files' bytes, the sizes, the glyph ranges, the library's version),
// so a change of any of them bakes afresh.
//
//   const uint64_t key = FontBakeKey({regular, bold}, recipe);
//   std::vector<uint8_t> pixels;
//   if (!LoadFontAtlas(path, key, *io.Fonts, pixels)) { ...bake...; SaveFontAtlas(path, key, ...);
//   }
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct ImFontAtlas;

namespace cd {

/// Starts reading these files (the glyph cache, the font files) on other threads: the first read
/// of each by FontBakeKey or LoadFontAtlas then waits for those bytes instead of reading again.
/// The app calls it while its window opens, so the megabytes of the cache come off the disk then.
void ReadFilesAhead(const std::vector<std::string>& paths);

/// Reads the file whole into `bytes`, taking its read-ahead if one was started. False if it
/// cannot be read.
bool ReadWhole(const std::string& path, std::vector<uint8_t>& bytes);

/// A key for the bake of `fontFiles` (read whole; a missing file counts as empty) with `recipe`,
/// any text that says how they are baked.
uint64_t FontBakeKey(const std::vector<std::string>& fontFiles, std::string_view recipe);
/// The same in two steps, for several bakes of the same files read once: the files' hash, then
/// a key per recipe.
uint64_t FontFilesHash(const std::vector<std::string>& fontFiles);
uint64_t FontBakeKey(uint64_t filesHash, std::string_view recipe);

/// Writes the built `atlas` (with its one-byte pixels, GetTexDataAsAlpha8) and `key` to `path`,
/// through a temporary file so that a run stopped half-way leaves no torn file. False (and one
/// error line) if it cannot be written.
bool SaveFontAtlas(const std::string& path, uint64_t key, ImFontAtlas& atlas);

/// Replaces the fonts of `atlas` with those kept in `path` and fills `pixels` with its one-byte
/// texture (TexWidth x TexHeight); the atlas is then built, without pixels of its own. False,
/// with the atlas left empty, when there is no file or it holds another key; a damaged file also
/// writes one error line.
bool LoadFontAtlas(const std::string& path, uint64_t key, ImFontAtlas& atlas,
                   std::vector<uint8_t>& pixels);

}  // namespace cd
