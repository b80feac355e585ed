/*
 * Measures wall time from one origin, fixed when the singleton is first used, and prints the
 * results to stdout. Stages are printed as they end, while frame starts are only collected until
 * PrintEnd turns them into gaps and sorts those. CPU clocks are sampled once as warm-up ends and
 * again in PrintEnd, so both calls belong on the same thread. Memory figures come from /proc when
 * asked for.
 */
#include "app/Timings.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>

Timings& Timings::Get() {
  static Timings t;
  return t;
}

Timings::Timings() {
  origin_ = std::chrono::steady_clock::now();
  // steady_clock is CLOCK_MONOTONIC here, the clock the launcher read before exec.
  if (const char* e = std::getenv("CD_EXEC_NS"); e && *e) {
    char* end = nullptr;
    const long long ns = std::strtoll(e, &end, 10);
    if (end && *end == 0 && ns > 0) {
      const auto at = std::chrono::steady_clock::time_point(std::chrono::nanoseconds(ns));
      // A start later than now is ignored, so Now() cannot begin negative.
      if (at <= origin_) origin_ = at;
    }
  }
}

double Timings::Now() const {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - origin_)
      .count();
}

void Timings::Stage(const char* name) {
  if (!enabled) return;
  const double now = Now();
  std::printf("timing %s: %.1f ms (at %.1f ms)\n", name, now - lastStage_, now);
  std::fflush(stdout);
  // Each stage begins where the previous one ended; the first counts from the origin, since
  // lastStage_ starts at 0.
  lastStage_ = now;
}

namespace {
double CpuMs(clockid_t clock) {
  timespec t{};
  if (clock_gettime(clock, &t) != 0) return 0;
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}
}  // namespace

void Timings::FrameStart() {
  if (!enabled) return;
  frameStarts_.push_back(Now());
  // With 60 warm-up frames this is the 61st start, index 60, where the first measured gap also
  // begins.
  if (frameStarts_.size() == size_t(warmupFrames) + 1) {
    mainCpuAtWarm_ = CpuMs(CLOCK_THREAD_CPUTIME_ID);
    allCpuAtWarm_ = CpuMs(CLOCK_PROCESS_CPUTIME_ID);
  }
}

namespace {
double StatusMb(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const size_t n = std::strlen(key);
  // The key must open the line; atof skips the blanks after it and stops at the unit.
  while (std::getline(in, line))
    if (line.compare(0, n, key) == 0) return std::atof(line.c_str() + n) / 1024.0;  // kB
  return 0;
}
}  // namespace

double PeakRssMb() {
  return StatusMb("VmHWM:");
}
double RssMb() {
  return StatusMb("VmRSS:");
}
double FileRssMb() {
  return StatusMb("RssFile:");
}
double SharedRssMb() {
  return StatusMb("RssShmem:");
}

void Timings::PrintEnd(const std::vector<std::pair<std::string, double>>& memoryMb) {
  if (!enabled) return;
  std::vector<double> gaps;
  // With 60 warm-up frames and 200 starts, i runs from 61 to 199, giving 139 gaps.
  for (size_t i = size_t(warmupFrames) + 1; i < frameStarts_.size(); ++i)
    gaps.push_back(frameStarts_[i] - frameStarts_[i - 1]);
  if (!gaps.empty()) {
    std::sort(gaps.begin(), gaps.end());
    const size_t m = gaps.size() / 2;
    const double median = gaps.size() % 2 ? gaps[m] : 0.5 * (gaps[m - 1] + gaps[m]);
    std::printf("timing frame-median: %.2f ms over %zu frames after %d warm-up frames\n", median,
                gaps.size(), warmupFrames);
    // The hitches a median hides: the frame that 99 in 100 are faster than, and the slowest.
    const size_t p99 = std::min(gaps.size() - 1, size_t(double(gaps.size()) * 0.99));
    // For 139 gaps the index is 137, one below the slowest; with 100 or fewer, both figures are
    // the same gap.
    std::printf("timing frame-p99: %.2f ms, slowest %.2f ms\n", gaps[p99], gaps.back());
    // CPU time per frame, which a busy machine stretches less than the wall clock: the game's
    // own thread (with a CPU rasteriser, also the vertex work) and every thread of the process.
    const double n = double(frameStarts_.size() - size_t(warmupFrames) - 1);
    std::printf("timing frame-cpu: %.2f ms main thread, %.2f ms all threads\n",
                (CpuMs(CLOCK_THREAD_CPUTIME_ID) - mainCpuAtWarm_) / n,
                (CpuMs(CLOCK_PROCESS_CPUTIME_ID) - allCpuAtWarm_) / n);
  }
  const double rss = RssMb();
  std::printf("memory peak-rss: %.1f MB (now %.1f MB)\n", PeakRssMb(), rss);
  double known = 0;
  for (const auto& [name, mb] : memoryMb) {
    std::printf("memory %s: %.1f MB\n", name.c_str(), mb);
    known += mb;
  }
  // Clamped because the reported parts can add up to more than the resident total.
  std::printf("memory the rest: %.1f MB\n", std::max(0.0, rss - known));
  std::fflush(stdout);
}
