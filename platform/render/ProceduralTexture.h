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

}  // namespace cd
