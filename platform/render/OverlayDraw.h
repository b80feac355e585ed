#pragma once
// The interface's triangles over the finished frame, with a program of the game's own: built
// through the program cache like the renderer's, so that a later start loads the driver's binary
// instead of starting the driver's shader compiler for it (megabytes with a CPU rasteriser).
#include <cstddef>
#include <cstdint>

namespace cd {

/// One vertex of the interface: a point in pixels from the top left, its place in the texture
/// and its colour as four bytes, red first (the layout the UI library builds).
struct OverlayVertex {
  float x, y, u, v;
  uint32_t rgba;
};

/// A run of triangles with one texture, cut to a rectangle of pixels (left, top, right, bottom
/// from the top left of the target). `firstVertex` is added to every index of the run.
struct OverlayCommand {
  unsigned texture = 0;
  bool distance = false;  // the texture's alpha is a distance field (0.5 on the outline)
  float clip[4] = {0, 0, 0, 0};
  uint32_t indexCount = 0, firstIndex = 0, firstVertex = 0;
};

class OverlayDraw {
 public:
  OverlayDraw() = default;
  ~OverlayDraw();
  OverlayDraw(const OverlayDraw&) = delete;
  OverlayDraw& operator=(const OverlayDraw&) = delete;

  /// Builds the program and the buffers in the current context; false (after an error line)
  /// when it cannot.
  bool Start();
  /// Draws over a `width` x `height` target: blended, no depth, cut to each command's
  /// rectangle. What it changes of the context's state is put back before it returns.
  void Draw(int width, int height, const OverlayVertex* vertices, size_t vertexCount,
            const uint16_t* indices, size_t indexCount, const OverlayCommand* commands,
            size_t commandCount);

 private:
  unsigned program_ = 0, vao_ = 0, vbo_ = 0, ebo_ = 0;
  int projection_ = -1, texture_ = -1, distance_ = -1;
};

}  // namespace cd
