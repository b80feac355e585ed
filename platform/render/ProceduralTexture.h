#pragma once
// The patterns materials can carry, made in memory: no image files to ship or lose. Each pixel's
// colour is multiplied by the material colour where alpha is 1 and kept as it is where alpha is 0
// (the glass of windows keeps its own colour on a painted wall).
#include <cstdint>
#include <string>
#include <vector>

namespace cd {

struct PatternImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
  /// How many repeats of the mesh's texture coordinates one image covers (the window image holds
  /// 4 x 4 different bays so that facades do not look stamped).
  float tiles = 1;
};

/// Fills `out` with the named pattern; false for "none" and unknown names.
bool MakePattern(const std::string& name, PatternImage& out);

/// The next level of a mipmap chain below `in`: half as wide and as high (at least 1 texel), each
/// texel the mean of the 2 x 2 it covers (the 1 x 2 or 2 x 1 once a side is one texel). The
/// renderer makes its chains with this rather than asking the driver: a CPU rasteriser builds a
/// shader for that on the first pattern of a run, tens of milliseconds of the first frame.
PatternImage HalfSize(const PatternImage& in);

}  // namespace cd
