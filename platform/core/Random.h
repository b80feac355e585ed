#pragma once
// A seedable random source (xoshiro256**), the same sequence for a seed on every platform.
#include <cstdint>

#include "platform/core/Math.h"

namespace cd {

class Random {
 public:
  explicit Random(uint64_t seed = 0x5eed) { Seed(seed); }
  void Seed(uint64_t seed);

  /// An integer in [min, maxExclusive); min when the range is empty.
  int Range(int min, int maxExclusive);
  /// A float in [min, max].
  float Range(float min, float max);
  /// A uniform float in [0, 1).
  double Uniform();
  /// A uniformly distributed point inside the unit sphere.
  Vec3 InsideUnitSphere();

 private:
  uint64_t Next();
  uint64_t s_[4];
};

}  // namespace cd
