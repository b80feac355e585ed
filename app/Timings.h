#pragma once
// What start-up and the frames cost, printed by the runner's --timings: each start-up stage, the
// first presented frame, the moment the first scene takes input, the median frame time after the
// warm-up, and the peak resident memory with what the renderer and the sound hold of it.
//
// Times count from the exec of the process when the launcher says when that was (CD_EXEC_NS, the
// monotonic clock in nanoseconds just before exec), from the start of main otherwise.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

class Timings {
 public:
  static Timings& Get();

  bool enabled = false;
  /// Frames dropped before the frame-time median: shader work and caches settle there.
  int warmupFrames = 60;

  /// Milliseconds since exec (or main).
  double Now() const;
  /// Ends a start-up stage: prints its name with its own duration and the time since exec.
  void Stage(const char* name);
  /// Called at the start of every frame of the loop.
  void FrameStart();
  /// Prints the frame figures and the memory; `memory` is what the engine's parts report.
  void PrintEnd(const std::vector<std::pair<std::string, double>>& memoryMb);

 private:
  Timings();
  std::chrono::steady_clock::time_point origin_;
  double lastStage_ = 0;
  std::vector<double> frameStarts_;
  double mainCpuAtWarm_ = 0, allCpuAtWarm_ = 0;  // CPU ms when the warm-up ended
};

/// Peak and current resident memory of this process in MB (VmHWM, VmRSS); 0 where unknown.
double PeakRssMb();
double RssMb();
/// Resident pages mapped from files (the program's and its libraries' code and read-only data),
/// in MB (RssFile); 0 where unknown.
double FileRssMb();
/// Resident pages shared with other processes (with X, the window's picture handed to the
/// server), in MB (RssShmem); 0 where unknown.
double SharedRssMb();
