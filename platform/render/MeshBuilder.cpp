/*
 * Generates the triangles of the procedural shapes. A shape method opens a part with BeginPart,
 * sets `transform` to place a piece and calls a primitive such as Box, Frustum or Extrude. The
 * primitives end in Emit, which applies the transform, appends a vertex to the mesh and files its
 * index under the current part. The transform and the current part are shared state, so a method
 * that moves the transform puts the old one back before it returns. Finish comes last: it merges
 * equal vertices, joins the index lists of the parts and sets the bounds and revision.
 */
#include "platform/render/MeshBuilder.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <numbers>
#include <string_view>
#include <unordered_map>

namespace cd {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Positive when b lies counter-clockwise from a. Triangulate and Extrude read corner turns and the
// direction of an outline from this sign.
float Cross2(Vec2 a, Vec2 b) {
  return a.x * b.y - a.y * b.x;
}

// A point is inside when it lies on the same side of all three edges, whichever way the triangle
// winds. A zero counts for neither side, so points on an edge or a corner are inside too.
bool PointInTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
  const float d1 = Cross2(b - a, p - a), d2 = Cross2(c - b, p - b), d3 = Cross2(a - c, p - c);
  const bool neg = d1 < 0 || d2 < 0 || d3<0, pos = d1> 0 || d2 > 0 || d3 > 0;
  return !(neg && pos);
}

// Ear clipping of a simple polygon; returns index triples. Profiles are a few dozen points, so
// the quadratic walk is cheap and keeps concave outlines (wheel arches) exact.
std::vector<int> Triangulate(const std::vector<Vec2>& poly) {
  std::vector<int> out;
  const int n = int(poly.size());
  if (n < 3) return out;
  float area = 0;
  for (int i = 0; i < n; ++i) area += Cross2(poly[i], poly[(i + 1) % n]);
  std::vector<int> idx(n);
  // A clockwise outline is walked backwards, so the corner test below works for both directions.
  // The values stay positions in the caller's list, which is what the returned triples refer to.
  for (int i = 0; i < n; ++i) idx[i] = area >= 0 ? i : n - 1 - i;  // counter-clockwise order
  int guard = 0;
  // Each pass removes one corner, either a clipped ear or a dropped one, so n points need n - 3
  // passes and the last three form the final triangle. Five points give two ears and that
  // triangle, three in all.
  while (idx.size() > 3 && guard++ < 10000) {
    bool clipped = false;
    const int m = int(idx.size());
    for (int i = 0; i < m; ++i) {
      const int ia = idx[(i + m - 1) % m], ib = idx[i], ic = idx[(i + 1) % m];
      const Vec2 a = poly[ia], b = poly[ib], c = poly[ic];
      if (Cross2(b - a, c - b) <= 1e-7f) continue;  // reflex or flat corner
      bool inside = false;
      for (int j = 0; j < m && !inside; ++j) {
        const int ip = idx[j];
        // The ear's own corners lie on its boundary, which PointInTriangle counts as inside, so
        // testing them would reject every ear.
        if (ip == ia || ip == ib || ip == ic) continue;
        inside = PointInTriangle(poly[ip], a, b, c);
      }
      if (inside) continue;
      out.insert(out.end(), {ia, ib, ic});
      idx.erase(idx.begin() + i);
      clipped = true;
      break;
    }
    if (!clipped) {  // only flat corners left: drop one
      idx.erase(idx.begin());
    }
  }
  if (idx.size() == 3) out.insert(out.end(), {idx[0], idx[1], idx[2]});
  return out;
}

}  // namespace

// Car styles ------------------------------------------------------------------------------------

const CarDims& CarStyleDims(CarStyle style) {
  // length width  wheelR wheelW wheelbase track  sill  bumper nose  belt  roof
  //   windscreenBase windscreenTop roofRear rearWindowBase tailY
  static const CarDims kDims[] = {
      {3.95f, 1.74f, 0.31f, 0.21f, 2.50f, 1.50f, 0.26f, 0.50f, 0.74f, 0.92f, 1.46f, 0.80f, 0.05f,
       -1.50f, -1.82f, 0.96f},  // hatchback
      {4.60f, 1.80f, 0.32f, 0.22f, 2.75f, 1.56f, 0.28f, 0.52f, 0.74f, 0.94f, 1.44f, 0.98f, 0.22f,
       -0.80f, -1.42f, 0.98f},  // sedan
      {4.40f, 1.90f, 0.34f, 0.26f, 2.62f, 1.64f, 0.20f, 0.40f, 0.56f, 0.80f, 1.16f, 0.55f, -0.25f,
       -0.80f, -1.72f, 0.86f},  // sports
      {4.70f, 1.94f, 0.39f, 0.26f, 2.82f, 1.66f, 0.44f, 0.72f, 1.00f, 1.14f, 1.80f, 1.20f, 0.62f,
       -2.05f, -2.22f, 1.14f},  // suv
      {5.20f, 1.96f, 0.40f, 0.26f, 3.20f, 1.68f, 0.48f, 0.76f, 1.04f, 1.16f, 1.86f, 1.40f, 0.86f,
       -0.30f, -0.42f, 1.16f},  // pickup
  };
  // The style's number picks the row, so the rows must stay in the order in which CarStyle
  // declares its values.
  return kDims[int(style)];
}

// `out` is written only on a match. After a false return the caller has to pick a style itself, as
// Mesh::Build does with the sedan.
bool ParseCarStyle(const std::string& name, CarStyle& out) {
  static const std::pair<const char*, CarStyle> kNames[] = {{"hatchback", CarStyle::Hatchback},
                                                            {"sedan", CarStyle::Sedan},
                                                            {"sports", CarStyle::Sports},
                                                            {"suv", CarStyle::Suv},
                                                            {"pickup", CarStyle::Pickup}};
  for (const auto& [n, s] : kNames)
    if (name == n) {
      out = s;
      return true;
    }
  return false;
}

// Builder basics --------------------------------------------------------------------------------

MeshBuilder::MeshBuilder(Mesh& target) : mesh_(target) {
  // Only the geometry is emptied. The settings in the same mesh must survive, because Build reads
  // them after this constructor has run.
  mesh_.vertices.clear();
  mesh_.indices.clear();
  mesh_.parts.clear();
}

// Reopens the part of this name or appends a new one. The first call for a name fixes its index,
// and with it the part's place in a renderer's material list, so the order of first calls matters
// even when nothing is drawn in between.
void MeshBuilder::BeginPart(const std::string& name) {
  for (size_t i = 0; i < partNames_.size(); ++i)
    if (partNames_[i] == name) {
      part_ = int(i);
      return;
    }
  partNames_.push_back(name);
  partIndices_.emplace_back();
  part_ = int(partNames_.size()) - 1;
}

void MeshBuilder::Emit(Vec3 p, Vec3 n, Vec2 uv) {
  if (part_ < 0) BeginPart("main");
  // Normals use the inverse transpose so that they stay perpendicular to surfaces under uneven
  // scaling, such as the head's 0.92, 1.08 and 1. The transform therefore needs an inverse; a
  // scale of zero on one axis has none.
  const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(transform)));
  Vertex v;
  v.position = Vec3(transform * glm::vec4(p, 1));
  v.normal = glm::normalize(nm * n);
  v.uv = uv;
  v.part = float(part_);
  // Every corner gets a vertex and an index of its own here; sharing is left to Finish.
  partIndices_[part_].push_back(uint32_t(mesh_.vertices.size()));
  mesh_.vertices.push_back(v);
}

// Emits a flat face whose normal follows from the order of its corners. The order is kept as
// given, so the caller decides which way the face looks; Quad, Extrude and the building's walls
// sort that out before calling.
void MeshBuilder::Triangle(Vec3 a, Vec3 b, Vec3 c, Vec2 ua, Vec2 ub, Vec2 uc) {
  Vec3 n = glm::cross(b - a, c - a);
  const float len = glm::length(n);
  // The cross product's length is twice the area. A triangle this thin has no usable direction to
  // divide out, so it is left out.
  if (len < 1e-9f) return;
  n /= len;
  Emit(a, n, ua);
  Emit(b, n, ub);
  Emit(c, n, uc);
}

void MeshBuilder::SmoothTriangle(Vec3 a, Vec3 na, Vec2 ua, Vec3 b, Vec3 nb, Vec2 ub, Vec3 c,
                                 Vec3 nc, Vec2 uc) {
  const Vec3 n = glm::cross(b - a, c - a);
  if (glm::dot(n, n) < 1e-14f) return;  // the pole of a sphere
  // Callers may pass either winding: a face that disagrees with its vertex normals is turned over.
  // Normals and uvs swap along with the positions so that each corner keeps its own.
  if (glm::dot(n, na + nb + nc) < 0) {
    std::swap(b, c);
    std::swap(nb, nc);
    std::swap(ub, uc);
  }
  Emit(a, na, ua);
  Emit(b, nb, ub);
  Emit(c, nc, uc);
}

// The corners must run around the quad in either direction. `outward` then picks the winding and
// the uv axes, while Triangle computes the actual normal. Summing the cross products of both
// halves keeps the test working when one half has no area. Swapping b and d reverses the direction
// but keeps the diagonal from a to c.
void MeshBuilder::Quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 outward, Vec2 uvScale) {
  if (glm::dot(glm::cross(b - a, c - a) + glm::cross(c - a, d - a), outward) < 0) std::swap(b, d);
  // Patterns stand upright on walls: v runs up, u runs along the wall.
  Vec3 u, v;
  if (std::abs(outward.y) > 0.7f) {
    u = Vec3(1, 0, 0);
    v = Vec3(0, 0, 1);
  } else {
    v = Vec3(0, 1, 0);
    // Only the horizontal part of `outward` counts, so u stays level on a leaning face. A face
    // looking along +Z gets u along +X, and one looking along +X gets u along -Z.
    u = glm::normalize(glm::cross(v, Vec3(outward.x, 0, outward.z)));
  }
  // The uvs come from the positions before the transform, so scaling a piece stretches its pattern
  // with it, and quads built side by side in one frame continue the same pattern.
  auto uv = [&](Vec3 p) { return Vec2(glm::dot(p, u), glm::dot(p, v)) * uvScale; };
  Triangle(a, b, c, uv(a), uv(b), uv(c));
  Triangle(a, c, d, uv(a), uv(c), uv(d));
}

void MeshBuilder::Box(Vec3 s) {
  BoxNoBottom(s);
  const Vec3 h = s * 0.5f;
  Quad({-h.x, -h.y, -h.z}, {h.x, -h.y, -h.z}, {h.x, -h.y, h.z}, {-h.x, -h.y, h.z}, {0, -1, 0});
}

// For pieces that rest on something, such as kerbs, fence posts and a building's parapet, whose
// underside would be wasted triangles.
void MeshBuilder::BoxNoBottom(Vec3 s) {
  const Vec3 h = s * 0.5f;
  Quad({h.x, -h.y, -h.z}, {h.x, h.y, -h.z}, {h.x, h.y, h.z}, {h.x, -h.y, h.z}, {1, 0, 0});
  Quad({-h.x, -h.y, -h.z}, {-h.x, h.y, -h.z}, {-h.x, h.y, h.z}, {-h.x, -h.y, h.z}, {-1, 0, 0});
  Quad({-h.x, h.y, -h.z}, {h.x, h.y, -h.z}, {h.x, h.y, h.z}, {-h.x, h.y, h.z}, {0, 1, 0});
  Quad({-h.x, -h.y, h.z}, {h.x, -h.y, h.z}, {h.x, h.y, h.z}, {-h.x, h.y, h.z}, {0, 0, 1});
  Quad({-h.x, -h.y, -h.z}, {h.x, -h.y, -h.z}, {h.x, h.y, -h.z}, {-h.x, h.y, -h.z}, {0, 0, -1});
}

namespace {
// The radius an n-sided polygon needs to cover the area of a circle of radius 1.
float WidenedFor(int sides) {
  // A polygon of n sides and radius R covers n / 2 * R * R * sin(2 pi / n); setting that to pi and
  // solving for R gives this. Four sides need 1.25, eight sides 1.05.
  return std::sqrt(kPi / (0.5f * float(sides) * std::sin(2 * kPi / float(sides))));
}
}  // namespace

// Builds a ring of sides from radius r0 at y = 0 to r1 at y = h. With h = 0 and r0 > r1 it becomes
// a flat ring or disc facing +Y, which Wheel relies on. The slope's normal is (h, r0 - r1) as
// radial and upward parts, so h may be zero only if the radii differ; otherwise there is nothing
// to normalise.
void MeshBuilder::Frustum(float r0, float r1, float h, int seg, bool caps) {
  seg = std::max(3, seg);
  if (maxSides >= 3 && seg > maxSides) {
    seg = maxSides;
    r0 *= WidenedFor(seg);
    r1 *= WidenedFor(seg);
  }
  const Vec2 side = glm::normalize(Vec2(h, r0 - r1));
  const float du = 2 * kPi / float(seg);
  for (int i = 0; i < seg; ++i) {
    const float a0 = du * float(i), a1 = du * float(i + 1);
    const Vec3 d0(std::cos(a0), 0, std::sin(a0)), d1(std::cos(a1), 0, std::sin(a1));
    const Vec3 p00 = d0 * r0, p10 = d1 * r0, p01 = d0 * r1 + Vec3(0, h, 0),
               p11 = d1 * r1 + Vec3(0, h, 0);
    const Vec3 n0 = d0 * side.x + Vec3(0, side.y, 0), n1 = d1 * side.x + Vec3(0, side.y, 0);
    // Patterns run in metres: u is the distance around the wider end and v the height. The last
    // side runs on to the full circumference instead of returning to 0, which would squeeze the
    // whole pattern backwards into that one side.
    const float u0 = a0 * std::max(r0, r1), u1 = a1 * std::max(r0, r1);
    SmoothTriangle(p00, n0, {u0, 0}, p01, n0, {u0, h}, p11, n1, {u1, h});
    SmoothTriangle(p00, n0, {u0, 0}, p11, n1, {u1, h}, p10, n1, {u1, 0});
    if (caps) {
      // Triangle keeps the order it is given, so the rim points are listed in opposite directions
      // to make the top cap face +Y and the bottom one -Y. An end with radius 0 is a point and
      // needs no cap.
      if (r1 > 0) Triangle(Vec3(0, h, 0), p11, p01, {0, 0}, Vec2(p11.x, p11.z), Vec2(p01.x, p01.z));
      if (r0 > 0) Triangle(Vec3(0, 0, 0), p00, p10, {0, 0}, Vec2(p00.x, p00.z), Vec2(p10.x, p10.z));
    }
  }
}

void MeshBuilder::Cylinder(float radius, float height, int seg, bool caps) {
  const Mat4 saved = transform;
  // Frustum stands on y = 0, so half the height is taken off to centre the cylinder on its origin.
  transform = transform * glm::translate(Mat4(1), Vec3(0, -height / 2, 0));
  Frustum(radius, radius, height, seg, caps);
  transform = saved;
}

void MeshBuilder::Sphere(float radius, int seg) {
  Capsule(radius, 2 * radius, seg);
}

void MeshBuilder::Capsule(float radius, float height, int seg) {
  seg = std::max(4, seg);
  if (maxSides >= 4 && seg > maxSides) {
    seg = maxSides;
    radius *= WidenedFor(seg);
  }
  const int rings = std::max(2, seg / 4);  // per half sphere
  // Half the length of the straight part, 0 for a sphere. It is taken after the widening, so a
  // long capsule keeps its total height and gives up some of its straight part instead.
  const float half = std::max(0.0f, height / 2 - radius);
  // Points from the bottom pole to the top pole: (radial, y, normal).
  struct P {
    float r, y;
    Vec2 n;
  };
  std::vector<P> pts;
  // The lower half runs from the pole to the equator and the next loop from the equator to the
  // upper pole. Both include the equator, at -half and +half, so the band between those two rings
  // is the straight side. For the arm, radius 0.055 and height 0.6, it is 0.49 long.
  for (int j = 0; j <= rings; ++j) {
    const float t = -kPi / 2 + kPi / 2 * float(j) / float(rings);
    pts.push_back({radius * std::cos(t), -half + radius * std::sin(t), {std::cos(t), std::sin(t)}});
  }
  for (int j = 0; j <= rings; ++j) {
    const float t = kPi / 2 * float(j) / float(rings);
    pts.push_back({radius * std::cos(t), half + radius * std::sin(t), {std::cos(t), std::sin(t)}});
  }
  const float du = 2 * kPi / float(seg);
  for (size_t k = 0; k + 1 < pts.size(); ++k) {
    const P& A = pts[k];
    const P& B = pts[k + 1];
    // In a sphere the two equator rings coincide, and the empty band between them is skipped.
    if (std::abs(A.y - B.y) < 1e-6f && std::abs(A.r - B.r) < 1e-6f) continue;
    for (int i = 0; i < seg; ++i) {
      const float a0 = du * float(i), a1 = du * float(i + 1);
      const Vec3 d0(std::cos(a0), 0, std::sin(a0)), d1(std::cos(a1), 0, std::sin(a1));
      auto pos = [](const P& p, Vec3 d) { return d * p.r + Vec3(0, p.y, 0); };
      auto nor = [](const P& p, Vec3 d) { return d * p.n.x + Vec3(0, p.n.y, 0); };
      const float u0 = a0 * radius, u1 = a1 * radius;
      SmoothTriangle(pos(A, d0), nor(A, d0), {u0, A.y}, pos(B, d0), nor(B, d0), {u0, B.y},
                     pos(B, d1), nor(B, d1), {u1, B.y});
      SmoothTriangle(pos(A, d0), nor(A, d0), {u0, A.y}, pos(B, d1), nor(B, d1), {u1, B.y},
                     pos(A, d1), nor(A, d1), {u1, A.y});
    }
  }
}

void MeshBuilder::Plane(float sx, float sz) {
  const float hx = sx / 2, hz = sz / 2;
  Quad({-hx, 0, -hz}, {hx, 0, -hz}, {hx, 0, hz}, {-hx, 0, hz}, {0, 1, 0});
}

// Sweeps an outline of (z, y) points across X from -hw to hw. Entry i of `edgeParts` names the
// part for the face from point i to the next; an empty or absent name uses the part that was open
// at the call, and an empty `sideFacePart` does the same for the two sides. Fewer than three
// points draw nothing. A part that was open before is current again afterwards, whatever parts
// were used in between.
void MeshBuilder::Extrude(const std::vector<Vec2>& profile, float hw, float topInset,
                          float insetFromY, const std::vector<std::string>& edgeParts,
                          const std::string& sideFacePart) {
  const int n = int(profile.size());
  if (n < 3) return;
  const int startPart = part_;
  float ymax = profile[0].y, area = 0;
  for (int i = 0; i < n; ++i) {
    ymax = std::max(ymax, profile[i].y);
    area += Cross2(profile[i], profile[(i + 1) % n]);
  }
  auto halfAt = [&](float y) {
    if (topInset <= 0 || y <= insetFromY || ymax <= insetFromY) return hw;
    // Narrows evenly from insetFromY up to the outline's highest point. The sedan's cabin is 0.83
    // wide from the middle at its belt of 0.94 and loses 0.16 by the roof at 1.44, so half way up,
    // at 1.19, it is 0.75.
    return hw - topInset * (y - insetFromY) / (ymax - insetFromY);
  };
  // Profile points are (z, y).
  auto P = [&](int i, float side) {
    const Vec2 q = profile[i];
    return Vec3(side * halfAt(q.y), q.y, q.x);
  };
  // Rim faces, each with its own part.
  for (int i = 0; i < n; ++i) {
    const int j = (i + 1) % n;
    if (i < int(edgeParts.size()) && !edgeParts[i].empty())
      BeginPart(edgeParts[i]);
    else if (startPart >= 0)
      part_ = startPart;
    const Vec2 e = profile[j] - profile[i];
    // Two equal points in a row have no direction to normalise, so that edge gets no face.
    if (glm::length(e) < 1e-6f) continue;
    // Outward normal of a counter-clockwise outline in the (z, y) plane.
    Vec2 out2 = area >= 0 ? Vec2(e.y, -e.x) : Vec2(-e.y, e.x);
    out2 = glm::normalize(out2);
    Quad(P(i, -1), P(i, 1), P(j, 1), P(j, -1), Vec3(0, out2.y, out2.x));
  }
  // Side faces.
  if (!sideFacePart.empty())
    BeginPart(sideFacePart);
  else if (startPart >= 0)
    part_ = startPart;
  const std::vector<int> tris = Triangulate(profile);
  for (float side : {-1.0f, 1.0f}) {
    for (size_t t = 0; t + 2 < tris.size(); t += 3) {
      Vec3 a = P(tris[t], side), b = P(tris[t + 1], side), c = P(tris[t + 2], side);
      // Both sides share one list of triangles. Mirroring reverses the winding on one of them, so
      // each triangle is checked against its own side and turned if needed.
      if (glm::dot(glm::cross(b - a, c - a), Vec3(side, 0, 0)) < 0) std::swap(b, c);
      Triangle(a, b, c, {a.z, a.y}, {b.z, b.y}, {c.z, c.y});
    }
  }
  if (startPart >= 0) part_ = startPart;
}

// The kit -----------------------------------------------------------------------------------

namespace {
Mat4 At(const Mat4& base, Vec3 p) {
  return base * glm::translate(Mat4(1), p);
}
}  // namespace

// The front is at +Z and the ground at y = 0. Only the arches are cut for the wheels, at half the
// wheelbase before and behind the middle; the wheels themselves are not drawn.
void MeshBuilder::CarBody(CarStyle style) {
  const CarDims& d = CarStyleDims(style);
  const Mat4 base = transform;
  const float zr = -d.length / 2, zf = d.length / 2, hw = d.width / 2;

  // Lower body: a side outline with cut-out wheel arches, extruded across the width.
  std::vector<Vec2> pts;
  std::vector<std::string> parts;
  auto add = [&](float z, float y, const char* edgePart) {
    pts.emplace_back(z, y);
    parts.emplace_back(edgePart);
  };
  auto arch = [&](float zc) {
    // The arch is centred on the axle, which sits one wheel radius above the ground, and leaves 7
    // cm around the tyre. Where the sill is below the axle, as on the sedan (0.28 against 0.32),
    // straight drops join a half circle to it. Where it is higher, as on the suv (0.44 against
    // 0.39), the arc is cut short by a0 at both ends so that it starts and stops on the sill.
    const float R = d.wheelRadius + 0.07f, cy = d.wheelRadius;
    float a0 = 0;
    if (d.sill < cy) {
      add(zc - R, d.sill, "trim");
    } else {
      a0 = std::asin(std::clamp((d.sill - cy) / R, -1.0f, 1.0f));
    }
    const int steps = 8;
    for (int k = 0; k <= steps; ++k) {
      // The angle falls from the rear end to the front end, so z grows from point to point and the
      // arch fits into an outline that runs forward along the bottom.
      const float a = (kPi - a0) - (kPi - 2 * a0) * float(k) / float(steps);
      add(zc + R * std::cos(a), cy + R * std::sin(a), "trim");
    }
    if (d.sill < cy) add(zc + R, d.sill, "trim");
  };
  // Parts in their documented order, whatever order the geometry below is written in.
  for (const char* part : {"body", "glass", "trim", "headLights", "tailLights"}) BeginPart(part);
  // The outline goes forward along the sill and through both arches, up the nose, back across the
  // top and down the tail. Each name belongs to the face that starts at its point, so the last
  // entry, trim, covers the edge that closes the outline. Adding or moving a point has to respect
  // both the order and this pairing.
  add(zr + 0.08f, d.sill, "trim");
  arch(-d.wheelbase / 2);
  arch(d.wheelbase / 2);
  add(zf - 0.08f, d.sill, "trim");
  add(zf, d.sill + 0.12f, "body");
  add(zf, d.bumperY, "body");
  add(zf - 0.14f, d.noseY, "body");
  add(d.windscreenBase, d.beltY, "body");
  add(d.rearWindowBase, d.beltY, "body");
  add(zr + 0.1f, d.tailY, "body");
  add(zr, d.bumperY, "body");
  add(zr, d.sill + 0.12f, "trim");
  BeginPart("body");
  Extrude(pts, hw, 0.05f, d.bumperY, parts, "body");

  // The glasshouse: windscreen, roof, rear window, narrower and leaning in.
  const float cabinHw = hw - 0.07f;
  const float inset = 0.16f;
  // The cabin starts 1 cm below the belt so that it sinks into the lower body and leaves no gap.
  // Its edges are, in order, windscreen, roof, rear window and underside.
  const std::vector<Vec2> cabin = {{d.windscreenBase, d.beltY - 0.01f},
                                   {d.windscreenTop, d.roofY},
                                   {d.roofRear, d.roofY},
                                   {d.rearWindowBase, d.beltY - 0.01f}};
  BeginPart("body");
  Extrude(cabin, cabinHw, inset, d.beltY, {"body", "body", "body", "trim"}, "body");
  // Windows: glass panels laid just proud of the cabin, inside a frame of paint, so the pillars
  // and the window line read at any distance.
  BeginPart("glass");
  const float frame = 0.06f, proud = 0.006f;
  const float cabinTop = d.roofY;
  // Repeats the narrowing Extrude gives the cabin, so the glass follows the leaning sides. If the
  // inset or its start changes there, it has to change here.
  auto halfAt = [&](float y) {
    return cabinHw - inset * std::clamp((y - d.beltY) / (cabinTop - d.beltY), 0.0f, 1.0f);
  };
  // Windscreen and rear window: the quads between the belt and the roof, shrunk by the frame.
  auto screen = [&](Vec2 lo, Vec2 hi) {
    const Vec2 along = glm::normalize(hi - lo);
    const Vec2 a = lo + along * frame, b = hi - along * frame;
    const Vec3 pa(0, a.y, a.x), pb(0, b.y, b.x);
    const Vec3 edge = pb - pa;
    Vec3 n = glm::normalize(glm::cross(Vec3(1, 0, 0), edge));
    // The sign of the lower z tells the two screens apart: the windscreen's base lies ahead of the
    // middle and must face forward, the rear window's lies behind it and must face back. A new
    // style has to keep those signs.
    if (glm::dot(n, Vec3(0, 0, lo.x > 0 ? 1.0f : -1.0f)) < 0) n = -n;
    const float wa = halfAt(a.y) - frame, wb = halfAt(b.y) - frame;
    Quad(Vec3(-wa, a.y, a.x) + n * proud, Vec3(wa, a.y, a.x) + n * proud,
         Vec3(wb, b.y, b.x) + n * proud, Vec3(-wb, b.y, b.x) + n * proud, n);
  };
  screen({d.windscreenBase, d.beltY}, {d.windscreenTop, cabinTop});
  screen({d.rearWindowBase, d.beltY}, {d.roofRear, cabinTop});
  // Side windows: the side outline inset by the frame, split by a pillar on four-door bodies.
  {
    const float y0 = d.beltY + frame, y1 = cabinTop - frame;
    auto zAt = [](Vec2 lo, Vec2 hi, float y) {
      return lo.x + (hi.x - lo.x) * (y - lo.y) / (hi.y - lo.y);
    };
    const Vec2 fLo{d.windscreenBase, d.beltY}, fHi{d.windscreenTop, cabinTop};
    const Vec2 rLo{d.rearWindowBase, d.beltY}, rHi{d.roofRear, cabinTop};
    // The slanted ends of the side glass keep 8.4 cm along z from the lines of the windscreen and
    // the rear window, which leaves room for the front and rear pillars.
    const float fz0 = zAt(fLo, fHi, y0) - frame * 1.4f, fz1 = zAt(fLo, fHi, y1) - frame * 1.4f;
    const float rz0 = zAt(rLo, rHi, y0) + frame * 1.4f, rz1 = zAt(rLo, rHi, y1) + frame * 1.4f;
    std::vector<std::array<float, 4>>
        panes;  // z at the bottom front, top front, top rear, bottom rear
    const bool pillar = style != CarStyle::Sports && style != CarStyle::Pickup;
    if (pillar) {
      // The pillar stands midway between the front and rear ends of the glass, moved back 5 cm,
      // and pw is half its width. On the sedan the glass spans 0.23 to -0.79 at its top, so zb is
      // -0.33, the front pane ends at -0.26 and the rear one starts at -0.40.
      const float zb = (std::min(fz0, fz1) + std::max(rz0, rz1)) / 2 - 0.05f, pw = 0.07f;
      panes.push_back({fz0, fz1, zb + pw, zb + pw});
      panes.push_back({zb - pw, zb - pw, rz1, rz0});
    } else {
      panes.push_back({fz0, fz1, rz1, rz0});
    }
    for (float sd : {-1.0f, 1.0f}) {
      for (const auto& q : panes) {
        const float x0 = sd * (halfAt(y0) + proud), x1 = sd * (halfAt(y1) + proud);
        // A rough direction is enough: Quad only uses it to choose the winding and the uv axes.
        const Vec3 n = glm::normalize(Vec3(sd * (y1 - y0), inset, 0));
        Quad(Vec3(x0, y0, q[0]), Vec3(x1, y1, q[1]), Vec3(x1, y1, q[2]), Vec3(x0, y0, q[3]), n);
      }
    }
  }
  transform = base;
  // Mirrors.
  for (float s : {-1.0f, 1.0f}) {
    transform = At(base, Vec3(s * (hw + 0.05f), d.beltY + 0.08f, d.windscreenBase - 0.2f));
    Box(Vec3(0.12f, 0.1f, 0.16f));
  }

  // Bumpers and grille.
  BeginPart("trim");
  const float bumperH = (d.bumperY - d.sill) * 0.75f;
  transform = At(base, Vec3(0, d.sill + bumperH / 2 + 0.02f, zf - 0.03f));
  Box(Vec3(d.width - 0.06f, bumperH, 0.14f));
  transform = At(base, Vec3(0, d.sill + bumperH / 2 + 0.02f, zr + 0.03f));
  Box(Vec3(d.width - 0.06f, bumperH, 0.14f));
  transform = At(base, Vec3(0, d.bumperY + 0.05f, zf - 0.03f));
  Box(Vec3(d.width * 0.36f, 0.1f, 0.1f));
  if (style == CarStyle::Pickup) {
    // The open bed behind the cab: a dark floor framed by body-coloured rails.
    const float z0 = d.rearWindowBase - 0.06f, z1 = zr + 0.14f;
    transform = At(base, Vec3(0, d.beltY + 0.004f, (z0 + z1) / 2));
    Box(Vec3(d.width - 0.2f, 0.01f, z0 - z1));
    BeginPart("body");
    for (float s : {-1.0f, 1.0f}) {
      transform = At(base, Vec3(s * (hw - 0.05f), d.beltY + 0.06f, (z0 + z1) / 2));
      Box(Vec3(0.1f, 0.12f, z0 - z1));
    }
    transform = At(base, Vec3(0, d.beltY + 0.06f, z1 + 0.03f));
    Box(Vec3(d.width - 0.1f, 0.12f, 0.08f));
  }
  if (style == CarStyle::Sports) {
    BeginPart("body");
    transform = At(base, Vec3(0, d.tailY + 0.2f, zr + 0.22f));
    Box(Vec3(d.width * 0.86f, 0.04f, 0.28f));
    BeginPart("trim");
    for (float s : {-1.0f, 1.0f}) {
      transform = At(base, Vec3(s * d.width * 0.3f, d.tailY + 0.1f, zr + 0.24f));
      Box(Vec3(0.05f, 0.18f, 0.08f));
    }
  }
  if (style == CarStyle::Suv) {
    for (float s : {-1.0f, 1.0f}) {
      transform = At(base, Vec3(s * (cabinHw - inset - 0.06f), d.roofY + 0.07f,
                                (d.windscreenTop + d.roofRear) / 2));
      Box(Vec3(0.05f, 0.05f, d.windscreenTop - d.roofRear - 0.1f));
    }
  }

  // Lamps.
  BeginPart("headLights");
  const float lampY = (d.bumperY + d.noseY) / 2 + 0.01f;
  for (float s : {-1.0f, 1.0f}) {
    // The nose slopes back 14 cm between bumperY and noseY, so a lamp whose front reaches zf
    // stands out of the paint.
    transform = At(base, Vec3(s * (hw - 0.26f), lampY, zf - 0.06f));
    Box(Vec3(0.34f, 0.11f, 0.12f));
  }
  BeginPart("tailLights");
  const float tailLampY = (d.bumperY + d.tailY) / 2 + 0.04f;
  for (float s : {-1.0f, 1.0f}) {
    transform = At(base, Vec3(s * (hw - 0.2f), tailLampY, zr + 0.06f));
    Box(Vec3(0.3f, 0.1f, 0.1f));
  }
  transform = base;
}

void MeshBuilder::Wheel(float r, float w, int seg, bool plainInside) {
  const Mat4 base = transform;
  // Built along Y, then laid on its side so the axle runs along X.
  const Mat4 side = base * glm::rotate(Mat4(1), kPi / 2, Vec3(0, 0, 1));
  // A frame on one face of the wheel whose +Y points out of that face (s = 1: the -X face).
  auto face = [&](float s, float offset) {
    // The quarter turn has laid local +Y along -X. For the other face a half turn about X points
    // +Y out along +X, so discs and spokes built facing +Y serve both sides.
    Mat4 m = side * glm::translate(Mat4(1), Vec3(0, s * offset, 0));
    if (s < 0) m = m * glm::rotate(Mat4(1), kPi, Vec3(1, 0, 0));
    return m;
  };
  const float rimR = r * 0.64f;
  BeginPart("tyre");
  transform = side;
  Cylinder(r, w, seg, false);
  for (float s : {-1.0f, 1.0f}) {
    transform = face(s, w * 0.5f);
    if (s < 0 && plainInside) {
      Frustum(r, 0.0f, 0.0f, seg, false);  // the inner face, seen by no one: one flat disc
      continue;
    }
    Frustum(r, rimR, 0.0f, seg, false);  // sidewall
    // Measured from the wheel's middle, the well lies at 0.36 of the width and the spokes and the
    // foot of the hub at 0.46. The lip spans 0.36 to 0.5, bridging the step from the well to the
    // sidewall, and the hub ends at 0.52, just proud of the tyre.
    transform = face(s, w * 0.36f);
    Frustum(rimR, 0.0f, 0.0f, seg, false);  // the dark well behind the spokes
  }
  BeginPart("rim");
  for (float s : {-1.0f, 1.0f}) {
    if (s < 0 && plainInside) continue;
    transform = face(s, w * 0.36f);
    Frustum(rimR, rimR * 0.96f, w * 0.14f, seg, false);  // lip
    const Mat4 f = face(s, w * 0.46f);
    transform = f;
    Frustum(rimR * 0.26f, rimR * 0.12f, w * 0.06f, 6, true);  // hub
    // Spokes: flat blades facing out of the wheel, enough to see it turn.
    for (int k = 0; k < 5; ++k) {
      transform = f * glm::rotate(Mat4(1), 2 * kPi * float(k) / 5, Vec3(0, 1, 0));
      const float x0 = rimR * 0.2f, x1 = rimR * 0.98f, hz0 = rimR * 0.13f, hz1 = rimR * 0.08f;
      Quad(Vec3(x0, 0, -hz0), Vec3(x1, 0, -hz1), Vec3(x1, 0, hz1), Vec3(x0, 0, hz0), Vec3(0, 1, 0));
    }
  }
  transform = base;
}

void MeshBuilder::BikeFrame() {
  const Mat4 base = transform;
  // Opened in their documented order first, because the trim is drawn before the body.
  for (const char* part : {"body", "trim", "seat", "lights"}) BeginPart(part);
  BeginPart("trim");
  transform = At(base, Vec3(0, 0.5f, -0.05f));
  Box(Vec3(0.32f, 0.32f, 0.5f));  // engine
  transform = At(base, Vec3(0, 0.42f, -0.42f)) * glm::rotate(Mat4(1), 0.2f, Vec3(1, 0, 0));
  Box(Vec3(0.12f, 0.08f, 0.6f));   // swing arm
  for (float s : {-1.0f, 1.0f}) {  // front forks
    // The turn is applied before the move, so the fork tilts about its own centre. Minus 0.42
    // radians, about 24 degrees, leans its top back toward -Z.
    transform =
        At(base, Vec3(s * 0.09f, 0.66f, 0.62f)) * glm::rotate(Mat4(1), -0.42f, Vec3(1, 0, 0));
    Box(Vec3(0.05f, 0.72f, 0.05f));
  }
  transform = At(base, Vec3(0, 1.02f, 0.5f));
  Box(Vec3(0.68f, 0.04f, 0.04f));  // handlebar
  transform =
      At(base, Vec3(0.12f, 0.36f, -0.45f)) * glm::rotate(Mat4(1), kPi / 2 - 0.1f, Vec3(1, 0, 0));
  Cylinder(0.05f, 0.6f, 8);  // exhaust
  BeginPart("body");
  const std::vector<Vec2> tank = {{-0.12f, 0.74f}, {0.38f, 0.78f}, {0.32f, 0.96f}, {-0.05f, 0.92f}};
  Extrude(tank, 0.17f, 0.05f, 0.8f);
  transform = At(base, Vec3(0, 0.9f, 0.62f)) * glm::rotate(Mat4(1), -0.35f, Vec3(1, 0, 0));
  Box(Vec3(0.34f, 0.3f, 0.12f));  // fairing
  transform = At(base, Vec3(0, 0.8f, -0.66f)) * glm::rotate(Mat4(1), 0.2f, Vec3(1, 0, 0));
  Box(Vec3(0.2f, 0.1f, 0.34f));  // tail
  transform = At(base, Vec3(0, 0.68f, 0.72f));
  Box(Vec3(0.16f, 0.04f, 0.5f));  // front mudguard
  BeginPart("seat");
  transform = At(base, Vec3(0, 0.86f, -0.32f));
  Box(Vec3(0.26f, 0.08f, 0.5f));
  BeginPart("lights");
  transform = At(base, Vec3(0, 0.92f, 0.7f));
  Box(Vec3(0.14f, 0.1f, 0.06f));
  transform = At(base, Vec3(0, 0.84f, -0.84f));
  Box(Vec3(0.12f, 0.06f, 0.04f));
  transform = base;
}

void MeshBuilder::PersonHead(float h) {
  // The person pieces are laid out for someone 1.75 m tall and scaled evenly from there; a height
  // of 1.4 gives 0.8. MakeShadowStandIn repeats this ratio and the head's radius of 0.11 to choose
  // its side count, so they have to change together.
  const float s = h / 1.75f;
  const Mat4 base = transform * glm::scale(Mat4(1), Vec3(s));
  BeginPart("skin");
  transform = At(base, Vec3(0, 0.05f, 0));
  Cylinder(0.05f, 0.1f, 8);  // neck
  transform = At(base, Vec3(0, 0.2f, 0.01f)) * glm::scale(Mat4(1), Vec3(0.92f, 1.08f, 1.0f));
  Sphere(0.11f, 8);
  transform = At(base, Vec3(0, 0.19f, 0.105f));
  Box(Vec3(0.03f, 0.05f, 0.03f));  // nose
  BeginPart("hair");
  transform = At(base, Vec3(0, 0.255f, -0.01f)) * glm::scale(Mat4(1), Vec3(1.0f, 0.62f, 1.05f));
  Sphere(0.108f, 8);
  transform = base;
}

void MeshBuilder::PersonTorso(float h) {
  const float s = h / 1.75f;
  const Mat4 base = transform * glm::scale(Mat4(1), Vec3(s));
  // Opened only to make the shirt the first part, since the hips are drawn before the chest.
  BeginPart("shirt");
  BeginPart("trousers");
  transform = At(base, Vec3(0, 0.05f, 0));
  Box(Vec3(0.34f, 0.14f, 0.2f));
  BeginPart("shirt");
  // A tapered chest: narrow at the waist, broad at the shoulders.
  const std::vector<Vec2> front = {{-0.15f, 0.1f}, {0.15f, 0.1f}, {0.2f, 0.5f}, {-0.2f, 0.5f}};
  // Extrude takes its outline in (z, y), so a quarter turn about Y lays the chest's broad side
  // across X and its 0.11 half width front to back.
  transform = base * glm::rotate(Mat4(1), kPi / 2, Vec3(0, 1, 0));
  Extrude(front, 0.11f);
  transform = At(base, Vec3(0, 0.5f, 0));
  Box(Vec3(0.46f, 0.06f, 0.22f));  // shoulders
  transform = base;
}

void MeshBuilder::PersonArm(float h) {
  const float s = h / 1.75f;
  const Mat4 base = transform * glm::scale(Mat4(1), Vec3(s));
  BeginPart("sleeve");
  transform = At(base, Vec3(0, -0.27f, 0));
  Capsule(0.055f, 0.6f, 8);
  BeginPart("hand");
  transform = At(base, Vec3(0, -0.62f, 0.01f));
  Sphere(0.05f, 8);
  transform = base;
}

void MeshBuilder::PersonLeg(float h) {
  const float s = h / 1.75f;
  const Mat4 base = transform * glm::scale(Mat4(1), Vec3(s));
  BeginPart("trousers");
  // The hip is the origin and the knee lies at -0.42. The thigh rises from the knee and widens to
  // the hip; the shin starts at the same point but is turned upside down, so it reaches down to
  // -0.82, inside the shoe.
  transform = At(base, Vec3(0, -0.42f, 0)) * glm::scale(Mat4(1), Vec3(1, 1, 1));
  Frustum(0.055f, 0.08f, 0.42f, 8, true);
  transform = At(base, Vec3(0, -0.42f, 0)) * glm::rotate(Mat4(1), kPi, Vec3(1, 0, 0));
  Frustum(0.055f, 0.05f, 0.4f, 8, true);
  BeginPart("shoe");
  transform = At(base, Vec3(0, -0.84f, 0.04f));
  Box(Vec3(0.1f, 0.06f, 0.24f));
  transform = base;
}

void MeshBuilder::Building(Vec3 s) {
  const Mat4 base = transform;
  const float hx = s.x / 2, hz = s.z / 2, h = s.y;
  // Rounded to whole floors of about 3.2 m, so the pattern is stretched a little rather than cut
  // off: a height of 10 gives 3 floors of 3.33 m. Bays along a wall are rounded the same way from
  // 3 m, with at least one of each.
  const int floors = std::max(1, int(std::lround(h / 3.2f)));
  BeginPart("walls");
  // One texture repeat per window bay: whole bays on every wall, whole floors up the height.
  auto wall = [&](Vec3 a, Vec3 b, Vec3 outward) {
    const float w = glm::length(b - a);
    const int bays = std::max(1, int(std::lround(w / 3.0f)));
    const Vec3 t = Vec3(0, h, 0);
    Vec3 pa = a, pb = b;
    // Swapping the ends turns the wall outward and also keeps u running the same way on all four,
    // so the pattern is not mirrored on any of them.
    if (glm::dot(glm::cross(pb - pa, t), outward) < 0) std::swap(pa, pb);
    const Vec2 u0{0, 0}, u1{float(bays), 0}, u2{float(bays), float(floors)}, u3{0, float(floors)};
    Triangle(pa, pb, pb + t, u0, u1, u2);
    Triangle(pa, pb + t, pa + t, u0, u2, u3);
  };
  wall({-hx, 0, hz}, {hx, 0, hz}, {0, 0, 1});
  wall({-hx, 0, -hz}, {hx, 0, -hz}, {0, 0, -1});
  wall({hx, 0, -hz}, {hx, 0, hz}, {1, 0, 0});
  wall({-hx, 0, -hz}, {-hx, 0, hz}, {-1, 0, 0});
  BeginPart("roof");
  Quad({-hx, h, -hz}, {hx, h, -hz}, {hx, h, hz}, {-hx, h, hz}, {0, 1, 0});
  // A stair house or plant room on top breaks the flat silhouette.
  transform = At(base, Vec3(hx * 0.3f, h + 1.1f, -hz * 0.25f));
  Box(Vec3(std::min(4.0f, s.x * 0.3f), 2.2f, std::min(3.5f, s.z * 0.3f)));
  BeginPart("trim");
  const float t = 0.25f, ph = 0.7f;
  transform = At(base, Vec3(0, h + ph / 2, hz - t / 2));
  BoxNoBottom(Vec3(s.x + 0.1f, ph, t));
  transform = At(base, Vec3(0, h + ph / 2, -hz + t / 2));
  BoxNoBottom(Vec3(s.x + 0.1f, ph, t));
  transform = At(base, Vec3(hx - t / 2, h + ph / 2, 0));
  // The side parapets are shorter by two thicknesses so that they fit between the front and back
  // ones without overlapping.
  BoxNoBottom(Vec3(t, ph, s.z - 2 * t));
  transform = At(base, Vec3(-hx + t / 2, h + ph / 2, 0));
  BoxNoBottom(Vec3(t, ph, s.z - 2 * t));
  transform = At(base, Vec3(0, 0.3f, 0));
  // Stands 8 cm out from the walls on every side, so its faces don't lie in the same plane as
  // theirs.
  BoxNoBottom(Vec3(s.x + 0.16f, 0.6f, s.z + 0.16f));  // plinth
  transform = base;
}

void MeshBuilder::Road(int lanes, float lw, float length, float sidewalk) {
  const Mat4 base = transform;
  lanes = std::max(1, lanes);
  // Half a metre of asphalt is added beyond the outer lanes; two lanes of 3.5 give a half width of
  // 4.
  const float roadHw = float(lanes) * lw / 2 + 0.5f, hl = length / 2;
  BeginPart("asphalt");
  Quad({-roadHw, 0, -hl}, {roadHw, 0, -hl}, {roadHw, 0, hl}, {-roadHw, 0, hl}, {0, 1, 0});
  BeginPart("markings");
  // Markings float 15 mm above the asphalt, since two surfaces at the same height would flicker
  // through each other.
  const float y = 0.015f, line = 0.15f;
  auto strip = [&](float x, float z0, float z1, float width) {
    Quad({x - width / 2, y, z0}, {x + width / 2, y, z0}, {x + width / 2, y, z1},
         {x - width / 2, y, z1}, {0, 1, 0});
  };
  const float edge = float(lanes) * lw / 2;
  strip(-edge + 0.1f, -hl, hl, line);
  strip(edge - 0.1f, -hl, hl, line);
  // Dashes repeat a whole number of times per piece so that pieces laid end to end line up.
  const int periods = std::max(1, int(std::lround(length / 9.0f)));
  const float period = length / float(periods), dash = period / 3;
  for (int k = 1; k < lanes; ++k) {
    const float x = -edge + float(k) * lw;
    for (int p = 0; p < periods; ++p) {
      const float z0 = -hl + float(p) * period + (period - dash) / 2;
      strip(x, z0, z0 + dash, 0.13f);
    }
  }
  if (sidewalk > 0) {
    BeginPart("kerb");
    for (float s : {-1.0f, 1.0f}) {
      transform = At(base, Vec3(s * (roadHw + sidewalk / 2), 0.075f, 0));
      BoxNoBottom(Vec3(sidewalk, 0.15f, length));
    }
  }
  transform = base;
}

void MeshBuilder::Fence(float length, float height, const std::string& style) {
  const Mat4 base = transform;
  const bool rail = style == "rail";
  // At least two posts, so the division by posts - 1 below is never by zero and both ends have
  // one. A length of 20 gives 11 posts for wood and 8 for rail.
  const int posts = std::max(2, int(std::lround(length / (rail ? 3.0f : 2.0f))) + 1);
  BeginPart("posts");
  for (int i = 0; i < posts; ++i) {
    const float z = -length / 2 + length * float(i) / float(posts - 1);
    transform = At(base, Vec3(0, height / 2, z));
    BoxNoBottom(Vec3(0.1f, height, 0.1f));
  }
  BeginPart("rails");
  if (rail) {
    // The offset is half a post plus half the rail, 0.05 + 0.03, so the rail lies against the
    // post's +X face. The wooden boards use 0.05 + 0.02.
    transform = At(base, Vec3(0.08f, height * 0.7f, 0));
    Box(Vec3(0.06f, 0.32f, length));
  } else {
    for (float f : {0.35f, 0.8f}) {
      transform = At(base, Vec3(0.07f, height * f, 0));
      Box(Vec3(0.04f, 0.1f, length));
    }
  }
  transform = base;
}

void MeshBuilder::Finish() {
  // Triangles that meet with the same position, normal and uv share one vertex: a CPU rasteriser
  // shades each index once per run of a draw, so a smooth wheel or a wall of quads costs a third
  // to a half of the vertex work (and memory) it did with three vertices per triangle. The
  // attributes are the same bit for bit, and so is the picture.
  static_assert(sizeof(Vertex) == 9 * sizeof(float), "vertices are compared as raw bytes");
  {
    std::vector<Vertex> welded;
    welded.reserve(mesh_.vertices.size());
    std::vector<uint32_t> remap(mesh_.vertices.size());
    std::unordered_map<std::string_view, uint32_t> seen;
    seen.reserve(mesh_.vertices.size());
    for (size_t i = 0; i < mesh_.vertices.size(); ++i) {
      // The key covers the part number too, so vertices of different parts are never merged.
      // Comparing bytes also means that 0 and -0 count as different, which only costs an extra
      // vertex. A flat quad whose triangles have the same normal goes from six vertices to four.
      const std::string_view key(reinterpret_cast<const char*>(&mesh_.vertices[i]), sizeof(Vertex));
      auto [it, added] = seen.emplace(key, uint32_t(welded.size()));
      if (added) welded.push_back(mesh_.vertices[i]);
      remap[i] = it->second;
    }
    // The lists still hold numbers from before the merge, so they must be translated before they
    // are copied into the mesh.
    for (auto& list : partIndices_)
      for (uint32_t& index : list) index = remap[index];
    seen.clear();  // its keys point into the vertices about to be swapped out
    mesh_.vertices.swap(welded);
  }
  mesh_.indices.clear();
  mesh_.parts.clear();
  // Parts follow one another in the order they were first opened. One without triangles still gets
  // an entry with a count of 0, because the part numbers stored in the vertices depend on the
  // positions in this list.
  for (size_t p = 0; p < partNames_.size(); ++p) {
    MeshPart part;
    part.name = partNames_[p];
    part.firstIndex = uint32_t(mesh_.indices.size());
    part.indexCount = uint32_t(partIndices_[p].size());
    mesh_.indices.insert(mesh_.indices.end(), partIndices_[p].begin(), partIndices_[p].end());
    mesh_.parts.push_back(std::move(part));
  }
  if (mesh_.vertices.empty()) {
    mesh_.boundsMin = mesh_.boundsMax = Vec3(0);
  } else {
    mesh_.boundsMin = mesh_.boundsMax = mesh_.vertices[0].position;
    for (const Vertex& v : mesh_.vertices) {
      mesh_.boundsMin = glm::min(mesh_.boundsMin, v.position);
      mesh_.boundsMax = glm::max(mesh_.boundsMax, v.position);
    }
  }
  static std::atomic<uint64_t> s_revision{0};  // meshes may be built on a loading thread too
  // Counted across all meshes, so a rebuilt mesh never repeats a number used by itself or another.
  // The first is 1, which leaves 0 for a mesh that has not been built.
  mesh_.revision = ++s_revision;
}

}  // namespace cd
