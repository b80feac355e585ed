#pragma once

#include <vector>

#include "platform/core/Math.h"

namespace cd {

/// A small depth picture of the big solid things in view (buildings), drawn on the CPU before
/// the frame, against which whatever stands wholly behind them is left out of the frame. A
/// street seen from inside it hides most of the town behind its walls; a CPU rasteriser sets up
/// every triangle it is handed, hidden or not, and a phone's GPU shades their vertices.
///
/// Conservative: a box is hidden only when every sample its outline touches, widened by one
/// sample, lies on an occluder nearer than the box's nearest corner by a margin, so nothing a
/// player could see is ever dropped. Occluders must lie inside what they stand for.
class OcclusionBuffer {
 public:
  static constexpr int kWidth = 160, kHeight = 90;

  /// Starts an empty picture seen from `eye` through `viewProj` (a perspective projection whose
  /// clip w is the distance along the view).
  void Begin(const Mat4& viewProj, Vec3 eye);
  /// Adds a solid box: `localMin`..`localMax` placed by `model`.
  void AddBox(const Mat4& model, Vec3 localMin, Vec3 localMax);
  /// True when the world box `min`..`max` is wholly behind what was added.
  bool Hidden(Vec3 min, Vec3 max) const;
  /// Whether anything was added since Begin.
  bool Empty() const { return empty_; }

 private:
  void Triangle(const glm::vec4& a, const glm::vec4& b, const glm::vec4& c);
  void Rasterise(Vec3 a, Vec3 b, Vec3 c);  // screen x, y in samples and 1 / w

  Mat4 viewProj_{1};
  Vec3 eye_{0};
  bool empty_ = true;
  std::vector<float> depth_ = std::vector<float>(size_t(kWidth + 2) * (kHeight + 2));
};

}  // namespace cd
