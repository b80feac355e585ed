/*
 * Draws runs of textured, coloured triangles, given in pixels, over whatever framebuffer is bound.
 * Start has to succeed first, with the context current, since it makes the program, vertex array
 * and buffers that Draw works with. Draw records the caller's GL state in a Saved, uploads the
 * vertices and indices anew and takes the commands in order, so later ones blend over earlier
 * ones. On return, the destructor of Saved puts the recorded state back.
 */
#include "platform/render/OverlayDraw.h"

#include <epoxy/gl.h>

#include <cstddef>

#include "platform/core/Log.h"
#include "platform/render/Shader.h"

namespace cd {

namespace {

constexpr const char* kVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec4 aColour;
layout(location = 2) in vec2 aUv;
uniform mat4 uProjection;
out vec2 vUv;
out vec4 vColour;
void main() {
  vUv = aUv;
  vColour = aColour;
  gl_Position = uProjection * vec4(aPosition, 0.0, 1.0);
}
)";

constexpr const char* kFragment = R"(
in vec2 vUv;
in vec4 vColour;
uniform sampler2D uTexture;
uniform bool uDistance;
out vec4 oColour;
void main() {
  vec4 t = texture(uTexture, vUv);
  if (uDistance) {
    // A field of distances to the outline: one screen pixel of soft edge across it, at any size.
    float d = t.a;
    float perPixel = max(length(vec2(dFdx(d), dFdy(d))), 1e-4);
    t.a = clamp((d - 0.5) / perPixel + 0.5, 0.0, 1.0);
  }
  oColour = vColour * t;
}
)";

// Where each attribute starts for vertices from `first` on (GL ES 3.0 has no base vertex).
void PointAttributes(size_t first) {
  // With a buffer bound, GL takes the pointer as a byte offset into it: vertex 100, at 20 bytes a
  // vertex, starts at 2000 and its colour at 2016. The calls record the array buffer bound now, so
  // vao_ and vbo_ must both be bound beforehand.
  const size_t at = first * sizeof(OverlayVertex);
  const auto offset = [&](size_t field) { return reinterpret_cast<const void*>(at + field); };
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(OverlayVertex),
                        offset(offsetof(OverlayVertex, x)));
  glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(OverlayVertex),
                        offset(offsetof(OverlayVertex, rgba)));
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(OverlayVertex),
                        offset(offsetof(OverlayVertex, u)));
}

// The state the overlay changes, as it was.
struct Saved {
  GLint program = 0, vao = 0, arrayBuffer = 0, texture = 0, activeTexture = 0, sampler = 0;
  GLint viewport[4] = {}, scissor[4] = {};
  GLint srcRgb = 0, dstRgb = 0, srcAlpha = 0, dstAlpha = 0, eqRgb = 0, eqAlpha = 0;
  GLboolean blend = 0, cull = 0, depth = 0, stencil = 0, scissorTest = 0;

  Saved() {
    // Asked before the switch to unit 0, which would overwrite the answer; the texture and sampler
    // queries below read the active unit.
    glGetIntegerv(GL_ACTIVE_TEXTURE, &activeTexture);
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vao);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    glGetIntegerv(GL_SAMPLER_BINDING, &sampler);
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetIntegerv(GL_SCISSOR_BOX, scissor);
    glGetIntegerv(GL_BLEND_SRC_RGB, &srcRgb);
    glGetIntegerv(GL_BLEND_DST_RGB, &dstRgb);
    glGetIntegerv(GL_BLEND_SRC_ALPHA, &srcAlpha);
    glGetIntegerv(GL_BLEND_DST_ALPHA, &dstAlpha);
    glGetIntegerv(GL_BLEND_EQUATION_RGB, &eqRgb);
    glGetIntegerv(GL_BLEND_EQUATION_ALPHA, &eqAlpha);
    blend = glIsEnabled(GL_BLEND);
    cull = glIsEnabled(GL_CULL_FACE);
    depth = glIsEnabled(GL_DEPTH_TEST);
    stencil = glIsEnabled(GL_STENCIL_TEST);
    scissorTest = glIsEnabled(GL_SCISSOR_TEST);
  }
  // Texture and sampler go back while unit 0 is still active, the caller's unit after them. The
  // element buffer needs no field here because its binding belongs to the vertex array.
  ~Saved() {
    const auto set = [](GLenum cap, GLboolean on) { on ? glEnable(cap) : glDisable(cap); };
    glUseProgram(GLuint(program));
    glBindVertexArray(GLuint(vao));
    glBindBuffer(GL_ARRAY_BUFFER, GLuint(arrayBuffer));
    glBindTexture(GL_TEXTURE_2D, GLuint(texture));
    glBindSampler(0, GLuint(sampler));
    glActiveTexture(GLenum(activeTexture));
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    glScissor(scissor[0], scissor[1], scissor[2], scissor[3]);
    glBlendEquationSeparate(GLenum(eqRgb), GLenum(eqAlpha));
    glBlendFuncSeparate(GLenum(srcRgb), GLenum(dstRgb), GLenum(srcAlpha), GLenum(dstAlpha));
    set(GL_BLEND, blend);
    set(GL_CULL_FACE, cull);
    set(GL_DEPTH_TEST, depth);
    set(GL_STENCIL_TEST, stencil);
    set(GL_SCISSOR_TEST, scissorTest);
  }
};

}  // namespace

OverlayDraw::~OverlayDraw() {
  if (ebo_) glDeleteBuffers(1, &ebo_);
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (program_) glDeleteProgram(program_);
}

// A nonzero program_ marks the object as ready: another call returns at once, while after a failed
// build Draw does nothing and Start may be tried again.
bool OverlayDraw::Start() {
  if (program_) return true;
  program_ = BuildProgram("interface", kVertex, kFragment);
  if (!program_) return false;  // BuildProgram said why
  projection_ = glGetUniformLocation(program_, "uProjection");
  texture_ = glGetUniformLocation(program_, "uTexture");
  distance_ = glGetUniformLocation(program_, "uDistance");
  GLint vao = 0, buffer = 0;
  glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vao);
  glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &buffer);
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glGenBuffers(1, &ebo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);
  for (GLuint a = 0; a < 3; ++a) glEnableVertexAttribArray(a);
  PointAttributes(0);
  glBindVertexArray(GLuint(vao));
  glBindBuffer(GL_ARRAY_BUFFER, GLuint(buffer));
  return true;
}

void OverlayDraw::Draw(int width, int height, const OverlayVertex* vertices, size_t vertexCount,
                       const uint16_t* indices, size_t indexCount, const OverlayCommand* commands,
                       size_t commandCount) {
  if (!program_ || width <= 0 || height <= 0 || !vertexCount || !indexCount) return;
  const Saved saved;
  glEnable(GL_BLEND);
  glBlendEquation(GL_FUNC_ADD);
  // Alpha has its own factors so that coverage adds up: a source alpha of 0.5 over an opaque pixel
  // gives 0.5 + 0.5 = 1, where GL_SRC_ALPHA would give 0.25 + 0.5 = 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_STENCIL_TEST);
  glEnable(GL_SCISSOR_TEST);
  glViewport(0, 0, width, height);
  // Pixels from the top left to clip space.
  const float l = 0, r = float(width), t = 0, b = float(height);
  // Column by column, as GL reads it. On an 800 x 600 target the point (200, 150) lands at 200 /
  // 400 - 1 = -0.5 and 1 - 150 / 300 = 0.5.
  const float projection[16] = {
      2.0f / (r - l),    0, 0, 0, 0, 2.0f / (t - b), 0, 0, 0, 0, -1, 0, (r + l) / (l - r),
      (t + b) / (b - t), 0, 1};
  glUseProgram(program_);
  glUniformMatrix4fv(projection_, 1, GL_FALSE, projection);
  glUniform1i(texture_, 0);
  bool distance = false;
  glUniform1i(distance_, 0);
  // A sampler object left on the unit would override the textures' own filtering and wrapping.
  glBindSampler(0, 0);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertexCount * sizeof(OverlayVertex)), vertices,
               GL_STREAM_DRAW);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indexCount * sizeof(uint16_t)), indices,
               GL_STREAM_DRAW);
  size_t pointedAt = 0;
  // The previous call may have left vao_ pointing at the first vertex of a later run.
  PointAttributes(0);
  for (size_t i = 0; i < commandCount; ++i) {
    const OverlayCommand& c = commands[i];
    if (!c.indexCount || size_t(c.firstIndex) + c.indexCount > indexCount) continue;
    const float x0 = c.clip[0], y0 = c.clip[1], x1 = c.clip[2], y1 = c.clip[3];
    if (x1 <= x0 || y1 <= y0) continue;
    // On a target 600 pixels high, a clip from y 100 to 250 becomes a box that starts at 350 and
    // is 150 high.
    glScissor(int(x0), int(float(height) - y1), int(x1 - x0), int(y1 - y0));  // GL's y is up
    // Indices are 16 bits wide, so a run reaches 65536 vertices from its base; moving the base
    // lets one buffer hold more.
    if (c.firstVertex != pointedAt) {
      pointedAt = c.firstVertex;
      PointAttributes(pointedAt);
    }
    glBindTexture(GL_TEXTURE_2D, GLuint(c.texture));
    if (c.distance != distance) {
      distance = c.distance;
      glUniform1i(distance_, distance ? 1 : 0);
    }
    glDrawElements(GL_TRIANGLES, GLsizei(c.indexCount), GL_UNSIGNED_SHORT,
                   reinterpret_cast<const void*>(size_t(c.firstIndex) * sizeof(uint16_t)));
  }
}

}  // namespace cd
