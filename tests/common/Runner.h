#pragma once
// The citydrive runner as a program, for tests that play it from outside. Include only in a test
// target that defines CD_RUNNER (the runner's command, an emulator first on a cross build).
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace cd::test {

struct RunnerOutcome {
  int exitCode = -1;  // 128 + the signal when it was killed; -1 when it could not start
  std::string out;    // standard output and standard error together
};

/// Runs the runner with `args` to its end.
inline RunnerOutcome RunRunner(const std::string& args) {
  RunnerOutcome r;
  FILE* p = popen((std::string(CD_RUNNER) + " " + args + " 2>&1").c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf;
  for (size_t n; (n = fread(buf.data(), 1, buf.size(), p)) > 0;) r.out.append(buf.data(), n);
  const int status = pclose(p);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return r;
}

}  // namespace cd::test
