#pragma once
// Glyphs baked once as distance fields: each texel holds how far it lies from the outline, so one
// bake draws sharp letters at any size, from a title on a phone's screen down to a caption.
// Baking every size as coverage instead took megabytes per size (most of them for the few large
// ones). A texel reads 0.5 on the outline, more inside, less outside; `spread` bake pixels away
// from it the field reaches 1 or 0.
//
//   ImFontAtlas atlas;
//   if (BakeDistanceFonts(atlas, {regularTtf, boldTtf}, ranges, {})) ... atlas.Fonts[0], [1] ...
#include <imgui.h>

#include <cstdint>
#include <string>
#include <vector>

namespace cd {

struct DistanceBake {
  float size = 48;     // pixels per line of the bake
  int spread = 4;      // bake pixels the field reaches past the outline on either side
  int oversample = 4;  // the outline is found on a raster this many times finer
};

/// Fills the empty `atlas` with one font per font file's bytes in `fonts` (TrueType), in order,
/// holding the glyphs of `ranges` (pairs of first and last codepoint, ended by 0) as distance
/// fields. The atlas is built after, with its one-byte pixels (GetTexDataAsAlpha8) and fonts
/// measured as a coverage bake of `bake.size` would be. False, with the atlas left empty, when a
/// font's bytes are not a font.
bool BakeDistanceFonts(ImFontAtlas& atlas, const std::vector<std::vector<uint8_t>>& fonts,
                       const ImWchar* ranges, const DistanceBake& bake);

/// Text for the glyph cache's key: everything of `bake` that changes the pixels.
std::string DistanceRecipe(const DistanceBake& bake);

}  // namespace cd
