/*
 * Converts a drive to a byte string and back, and blends a pose between samples. The packed form
 * is an eight-byte header, the CDR1 tag and the sample count with its low byte first, followed by
 * one zlib stream. PackTrack and UnpackTrack walk columns, byte planes and samples in the same
 * order, so a change to either loop must be matched in the other.
 */
#include "platform/storage/RunTrack.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace cd {

namespace {

constexpr char kMagic[4] = {'C', 'D', 'R', '1'};
// Column and SetColumn must list the fields in the same order, which is also their order in stored
// runs.
constexpr int kColumns = 5;
// A run longer than this is not one this game recorded (ten hours at ten samples a second).
constexpr uint32_t kMaxSamples = 360000;

uint32_t Bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}
float FromBits(uint32_t u) {
  float f;
  std::memcpy(&f, &u, 4);
  return f;
}
float Column(const PoseSample& s, int c) {
  const float v[kColumns] = {s.x, s.y, s.z, s.heading, s.speed};
  return v[c];
}
void SetColumn(PoseSample& s, int c, float v) {
  float* f[kColumns] = {&s.x, &s.y, &s.z, &s.heading, &s.speed};
  *f[c] = v;
}

}  // namespace

std::string PackTrack(const std::vector<PoseSample>& track) {
  const size_t n = track.size();
  std::string plain(n * kColumns * 4, '\0');
  size_t at = 0;
  for (int c = 0; c < kColumns; ++c) {
    // Byte planes of the deltas: plane b holds byte b of every delta of this column.
    for (int b = 0; b < 4; ++b) {
      // Every plane walks the column again from its start, so the first delta is the first
      // sample's whole bit pattern.
      uint32_t prev = 0;
      for (size_t i = 0; i < n; ++i) {
        const uint32_t u = Bits(Column(track[i], c));
        // Going from 1.0 (0x3F800000) to 1.5 (0x3FC00000) gives 0x00400000: only plane 2 gets a
        // nonzero byte, 0x40. A falling pattern wraps modulo 2^32, and the unsigned addition in
        // UnpackTrack undoes it exactly.
        plain[at++] = char(((u - prev) >> (8 * b)) & 0xff);
        prev = u;
      }
    }
  }
  uLongf size = compressBound(uLong(plain.size()));
  std::string out(8 + size, '\0');
  std::memcpy(out.data(), kMagic, 4);
  const uint32_t count = uint32_t(n);
  for (int b = 0; b < 4; ++b) out[4 + b] = char((count >> (8 * b)) & 0xff);
  compress2(reinterpret_cast<Bytef*>(out.data() + 8), &size,
            reinterpret_cast<const Bytef*>(plain.data()), uLong(plain.size()), 6);
  out.resize(8 + size);
  return out;
}

bool UnpackTrack(std::string_view packed, std::vector<PoseSample>& out, std::string& why) {
  out.clear();
  if (packed.size() < 8 || std::memcmp(packed.data(), kMagic, 4) != 0) {
    why = "not a recorded run (no CDR1 header)";
    return false;
  }
  uint32_t count = 0;
  for (int b = 0; b < 4; ++b) count |= uint32_t(uint8_t(packed[4 + b])) << (8 * b);
  // Checked before anything is sized by the count; at the limit, plain takes 360000 * 5 * 4 =
  // 7,200,000 bytes.
  if (count > kMaxSamples) {
    why = "claims " + std::to_string(count) + " samples, more than any run holds";
    return false;
  }
  std::string plain(size_t(count) * kColumns * 4, '\0');
  uLongf size = uLongf(plain.size());
  const int rc =
      uncompress(reinterpret_cast<Bytef*>(plain.data()), &size,
                 reinterpret_cast<const Bytef*>(packed.data() + 8), uLong(packed.size() - 8));
  // A stream that yields too few bytes still returns Z_OK, so the size is compared as well.
  if (rc != Z_OK || size != plain.size()) {
    why = rc == Z_OK ? "the samples are cut short" : "the compressed samples are damaged";
    return false;
  }
  std::vector<PoseSample> track(count);
  size_t at = 0;
  for (int c = 0; c < kColumns; ++c) {
    std::vector<uint32_t> delta(count, 0);
    for (int b = 0; b < 4; ++b)
      for (uint32_t i = 0; i < count; ++i) delta[i] |= uint32_t(uint8_t(plain[at++])) << (8 * b);
    uint32_t prev = 0;
    for (uint32_t i = 0; i < count; ++i) {
      prev += delta[i];
      SetColumn(track[i], c, FromBits(prev));
    }
  }
  for (const PoseSample& s : track)
    for (int c = 0; c < kColumns; ++c)
      if (!std::isfinite(Column(s, c))) {
        why = "holds a pose that is not a number";
        return false;
      }
  out = std::move(track);
  return true;
}

PoseSample PoseAt(const std::vector<PoseSample>& track, double seconds) {
  const double at = std::max(0.0, seconds / kSampleInterval);
  const size_t i = size_t(at);
  // The last sample has no successor to blend with; this also covers a track of one sample.
  if (i + 1 >= track.size()) return track.back();
  const float t = float(at - double(i));
  const PoseSample& a = track[i];
  const PoseSample& b = track[i + 1];
  PoseSample p;
  p.x = a.x + (b.x - a.x) * t;
  p.y = a.y + (b.y - a.y) * t;
  p.z = a.z + (b.z - a.z) * t;
  // From 350 to 10 the difference of -340 becomes +20, so halfway gives 360: the result is not
  // wrapped into 0 to 360.
  float turn = std::remainder(b.heading - a.heading, 360.0f);  // the short way round
  p.heading = a.heading + turn * t;
  p.speed = a.speed + (b.speed - a.speed) * t;
  return p;
}

}  // namespace cd
