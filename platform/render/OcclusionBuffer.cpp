#include "platform/render/OcclusionBuffer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace cd {

namespace {

constexpr float kFar = std::numeric_limits<float>::infinity();
// The picture reaches one sample past the screen all round, so that the widened outline of a box
// at the screen's edge still finds what covers the screen's last samples.
constexpr int kCols = OcclusionBuffer::kWidth + 2, kRows = OcclusionBuffer::kHeight + 2;

Vec2 ToSamples(const glm::vec4& p, float w) {
  return {(p.x / w * 0.5f + 0.5f) * float(OcclusionBuffer::kWidth) + 1,
          (p.y / w * 0.5f + 0.5f) * float(OcclusionBuffer::kHeight) + 1};
}

// In front of the near plane (clip z >= -w): what the GPU would draw of an occluder.
float NearSide(const glm::vec4& p) {
  return p.z + p.w;
}

}  // namespace

void OcclusionBuffer::Begin(const Mat4& viewProj, Vec3 eye) {
  viewProj_ = viewProj;
  eye_ = eye;
  std::fill(depth_.begin(), depth_.end(), kFar);
  empty_ = true;
}

void OcclusionBuffer::AddBox(const Mat4& model, Vec3 lo, Vec3 hi) {
  const Mat4 m = viewProj_ * model;
  glm::vec4 c[8];
  for (int i = 0; i < 8; ++i)
    c[i] = m * glm::vec4(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z, 1);
  // Only the faces the eye is outside of: the far faces lie behind them and would only cost
  // the time to draw. An eye inside the box sees no face of it, and the box hides nothing.
  const Vec3 e = Vec3(glm::inverse(model) * glm::vec4(eye_, 1));
  struct Face {
    bool seen;
    int corner[4];
  };
  const Face faces[6] = {{e.z < lo.z, {0, 1, 3, 2}}, {e.z > hi.z, {4, 5, 7, 6}},
                         {e.y < lo.y, {0, 1, 5, 4}}, {e.y > hi.y, {2, 3, 7, 6}},
                         {e.x < lo.x, {0, 2, 6, 4}}, {e.x > hi.x, {1, 3, 7, 5}}};
  for (const Face& f : faces) {
    if (!f.seen) continue;
    Triangle(c[f.corner[0]], c[f.corner[1]], c[f.corner[2]]);
    Triangle(c[f.corner[0]], c[f.corner[2]], c[f.corner[3]]);
  }
}

void OcclusionBuffer::Triangle(const glm::vec4& a, const glm::vec4& b, const glm::vec4& c) {
  // Cut by the near plane as the GPU cuts it: the part behind the camera leaves a hole that
  // occludes nothing.
  glm::vec4 in[3] = {a, b, c}, poly[4];
  int n = 0;
  for (int i = 0; i < 3; ++i) {
    const glm::vec4& p = in[i];
    const glm::vec4& q = in[(i + 1) % 3];
    const float dp = NearSide(p), dq = NearSide(q);
    if (dp >= 0) poly[n++] = p;
    if ((dp >= 0) != (dq >= 0)) poly[n++] = p + (q - p) * (dp / (dp - dq));
  }
  if (n < 3) return;
  Vec3 s[4];
  for (int i = 0; i < n; ++i) {
    const float w = std::max(poly[i].w, 1e-6f);
    s[i] = Vec3(ToSamples(poly[i], w), 1.0f / w);
  }
  Rasterise(s[0], s[1], s[2]);
  if (n == 4) Rasterise(s[0], s[2], s[3]);
}

void OcclusionBuffer::Rasterise(Vec3 a, Vec3 b, Vec3 c) {
  const float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
  if (std::abs(area) < 1e-8f) return;
  const int x0 = std::max(0, int(std::floor(std::min({a.x, b.x, c.x}))));
  const int x1 = std::min(kCols - 1, int(std::ceil(std::max({a.x, b.x, c.x}))));
  const int y0 = std::max(0, int(std::floor(std::min({a.y, b.y, c.y}))));
  const int y1 = std::min(kRows - 1, int(std::ceil(std::max({a.y, b.y, c.y}))));
  const float inv = 1.0f / area;
  for (int y = y0; y <= y1; ++y) {
    const float py = float(y) + 0.5f;
    for (int x = x0; x <= x1; ++x) {
      const float px = float(x) + 0.5f;
      // Barycentric weights; all of one sign (the triangle's) inside.
      const float wa = ((b.x - px) * (c.y - py) - (b.y - py) * (c.x - px)) * inv;
      const float wb = ((c.x - px) * (a.y - py) - (c.y - py) * (a.x - px)) * inv;
      const float wc = 1.0f - wa - wb;
      if (wa < 0 || wb < 0 || wc < 0) continue;
      const float invW = wa * a.z + wb * b.z + wc * c.z;
      if (invW <= 0) continue;
      float& d = depth_[size_t(y) * kCols + size_t(x)];
      d = std::min(d, 1.0f / invW);
      empty_ = false;
    }
  }
}

bool OcclusionBuffer::Hidden(Vec3 lo, Vec3 hi) const {
  if (empty_) return false;
  float minX = kFar, minY = kFar, maxX = -kFar, maxY = -kFar, nearest = kFar;
  for (int i = 0; i < 8; ++i) {
    const glm::vec4 p =
        viewProj_ * glm::vec4(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z, 1);
    if (NearSide(p) < 0 || p.w <= 0) return false;  // reaches the camera
    const Vec2 q = ToSamples(p, p.w);
    const float x = q.x, y = q.y;
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
    nearest = std::min(nearest, p.w);
  }
  // Every sample whose square the outline touches, and one more all round: the samples are
  // taken at the squares' centres, so an occluder's edge may cover up to half a square less
  // than its samples say.
  const int x0 = std::max(0, int(std::floor(minX)) - 1);
  const int x1 = std::min(kCols - 1, int(std::floor(maxX)) + 1);
  const int y0 = std::max(0, int(std::floor(minY)) - 1);
  const int y1 = std::min(kRows - 1, int(std::floor(maxY)) + 1);
  if (x0 > x1 || y0 > y1) return false;
  // Between samples a corner of two walls can reach a little deeper than either sample.
  const float limit = nearest - (0.5f + 0.01f * nearest);
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      if (!(depth_[size_t(y) * kCols + size_t(x)] < limit)) return false;
  return true;
}

}  // namespace cd
