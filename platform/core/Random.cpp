/*
 * Turns a 64-bit seed into a repeatable stream: seeding fills four state words, each draw advances
 * them, and the number and point helpers shape the draws. They share that state, so the order of
 * calls decides what each one returns.
 */
#include "platform/core/Random.h"

namespace cd {
namespace {
uint64_t SplitMix(uint64_t& x) {
  uint64_t z = (x += 0x9e3779b97f4a7c15ull);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}
uint64_t Rotl(uint64_t x, int k) {
  return (x << k) | (x >> (64 - k));
}
}  // namespace

void Random::Seed(uint64_t seed) {
  for (auto& s : s_) s = SplitMix(seed);
}

uint64_t Random::Next() {
  const uint64_t result = Rotl(s_[1] * 5, 7) * 9;
  const uint64_t t = s_[1] << 17;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = Rotl(s_[3], 45);
  return result;
}

double Random::Uniform() {
  // Dropping 11 bits leaves 53, which a double holds exactly, so the largest result is 1 - 2^-53.
  return double(Next() >> 11) * 0x1.0p-53;
}

int Random::Range(int min, int maxExclusive) {
  if (maxExclusive <= min) return min;
  // Widened before subtracting, since the span can reach 4294967295, more than an int holds.
  const uint64_t span = uint64_t(int64_t(maxExclusive) - int64_t(min));
  // Lemire's multiply-shift; the bias for spans this small is far below anything visible.
  const uint64_t r = uint64_t((__uint128_t(Next()) * span) >> 64);
  return int(int64_t(min) + int64_t(r));
}

float Random::Range(float min, float max) {
  return min + float(Uniform()) * (max - min);
}

Vec3 Random::InsideUnitSphere() {
  for (;;) {
    const Vec3 p(float(Uniform() * 2 - 1), float(Uniform() * 2 - 1), float(Uniform() * 2 - 1));
    if (glm::dot(p, p) <= 1.0f) return p;
  }
}

}  // namespace cd
