#pragma once
// A recorded drive: the car's pose ten times a second of game time, and the compact form in which
// a best run is kept in the store.
//
// Packing is lossless: a ghost replays exactly what was driven, and a replayed run can be
// compared with its recording bit for bit. Each of the five columns is stored as its own run of
// bytes (first bytes of every value, then the second ...), the floats as the difference of their
// bit patterns from the sample before, and the whole deflated: a car's pose changes little from
// one tenth of a second to the next, so most of those bytes are equal and compress well.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cd {

/// One sample of a run.
struct PoseSample {
  float x = 0, y = 0, z = 0;  // metres, world position of the car
  float heading = 0;          // degrees about the vertical axis, 0 along +z, 90 along +x
  float speed = 0;            // km/h, never negative
};

/// Seconds of game time between two samples.
inline constexpr double kSampleInterval = 0.1;

/// The packed form of `track` (a few bytes per sample).
std::string PackTrack(const std::vector<PoseSample>& track);
/// Reads a packed track back. False with `why` (what is wrong with the bytes) when they are not
/// a track this game wrote; `out` is then empty.
bool UnpackTrack(std::string_view packed, std::vector<PoseSample>& out, std::string& why);

/// The pose at `seconds` into the run, between the two samples around it; the last sample once
/// the run is over and the first before it began. The track must not be empty.
PoseSample PoseAt(const std::vector<PoseSample>& track, double seconds);

}  // namespace cd
