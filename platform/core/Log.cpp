/*
 * Gathers log lines in one process-wide list, with an optional echo to standard output. Info,
 * Error and WriteHeld all go through Write, which first checks whether the calling thread is
 * diverting its lines into a list of its own.
 */
#include "platform/core/Log.h"

#include <cstdio>

namespace cd::Log {
namespace {

constexpr size_t kMaxLines = 100000;

struct State {
  std::vector<LogLine> lines;
  bool echo = false;
};

State& S() {
  static State s;
  return s;
}

// One pointer per thread, so holding lines on a loading thread leaves the other threads' output
// alone.
thread_local std::vector<LogLine>* t_held = nullptr;

void Write(LogLevel level, std::string_view text) {
  if (t_held) {
    t_held->push_back({level, std::string(text)});
    return;
  }
  State& s = S();
  // At 100,000 lines the oldest 50,000 go at once, so the remaining lines are shifted once per
  // 50,000 writes and not on each one.
  if (s.lines.size() >= kMaxLines) s.lines.erase(s.lines.begin(), s.lines.begin() + kMaxLines / 2);
  s.lines.push_back({level, std::string(text)});
  if (s.echo) {
    // A string_view need not end in a null character, hence the explicit length.
    std::printf("%s %.*s\n", level == LogLevel::Info ? "info" : "error", int(text.size()),
                text.data());
    std::fflush(stdout);
  }
}

}  // namespace

void Info(std::string_view text) {
  Write(LogLevel::Info, text);
}
void Error(std::string_view text) {
  Write(LogLevel::Error, text);
}
const std::vector<LogLine>& Lines() {
  return S().lines;
}
void Clear() {
  S().lines.clear();
}
void SetEcho(bool on) {
  S().echo = on;
}
void HoldOnThisThread(std::vector<LogLine>* into) {
  t_held = into;
}
void WriteHeld(const std::vector<LogLine>& lines) {
  for (const LogLine& l : lines) Write(l.level, l.text);
}

bool Has(LogLevel level, std::string_view text) {
  for (const LogLine& l : S().lines)
    if (l.level == level && l.text == text) return true;
  return false;
}

int Count(LogLevel level, std::string_view part) {
  int n = 0;
  for (const LogLine& l : S().lines)
    if (l.level == level && l.text.find(part) != std::string::npos) ++n;
  return n;
}

}  // namespace cd::Log
