#pragma once
// A texture of coverage only (one byte per texel) that samples as white with that coverage as
// alpha: what text atlases hold. A four-byte colour texture of the same glyphs costs four times
// the memory, on the GPU and, with a CPU rasteriser, in the process itself.
#include <cstddef>
#include <cstdint>

namespace cd {

/// Uploads `coverage` (`width` x `height` bytes, rows top to bottom) with linear filtering and
/// clamped edges. Call with a GL context current; returns 0 if GL refused it. `coverage` is not
/// kept: the caller may free it at once.
unsigned MakeCoverageTexture(const uint8_t* coverage, int width, int height);
/// Frees a texture made by MakeCoverageTexture (0 is ignored).
void DeleteCoverageTexture(unsigned texture);
/// Bytes held by the coverage textures that exist now.
size_t CoverageTextureBytes();

}  // namespace cd
