/*
 * Turns one-byte-per-texel coverage images into GL textures and keeps count of their memory.
 * Creation records each texture's size in a shared map, deletion removes the entry, and the byte
 * total is summed from what remains. Textures must therefore be freed through
 * DeleteCoverageTexture, or the total stays too high.
 */
#include "platform/render/CoverageTexture.h"

#include <epoxy/gl.h>

#include <unordered_map>

namespace cd {

namespace {
std::unordered_map<unsigned, size_t>& Sizes() {
  static std::unordered_map<unsigned, size_t> sizes;
  return sizes;
}
}  // namespace

unsigned MakeCoverageTexture(const uint8_t* coverage, int width, int height) {
  if (!coverage || width <= 0 || height <= 0) return 0;
  while (glGetError() != GL_NO_ERROR) {
  }  // an older error is not this upload's
  // The caller's binding and alignment are saved here and put back before the error check, so
  // failure restores them too.
  GLint previous = 0, alignment = 4;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
  GLuint tex = 0;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  // With an alignment of 4, a 5-byte row would be read as 8, skewing the image and running past
  // the buffer.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);  // rows of any width
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, coverage);
  glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
  // GL's default minifying filter needs mipmaps, and none are uploaded.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Sampled as (1, 1, 1, coverage), as a white RGBA atlas would be.
  const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, swizzle[0]);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, swizzle[1]);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, swizzle[2]);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, swizzle[3]);
  glBindTexture(GL_TEXTURE_2D, GLuint(previous));
  if (glGetError() != GL_NO_ERROR) {
    glDeleteTextures(1, &tex);
    return 0;
  }
  // Widening before multiplying avoids int overflow; 512 x 256 counts as 131072 bytes.
  Sizes()[tex] = size_t(width) * size_t(height);
  return tex;
}

void DeleteCoverageTexture(unsigned texture) {
  if (!texture) return;
  GLuint t = texture;
  glDeleteTextures(1, &t);
  Sizes().erase(texture);
}

size_t CoverageTextureBytes() {
  size_t n = 0;
  for (const auto& [tex, bytes] : Sizes()) n += bytes;
  return n;
}

}  // namespace cd
