// What every test program runs with, however it is started (ctest, a debugger, by hand): the
// headless video and sound drivers unless the caller chose others, and this build's folders,
// where the screenshot tests keep their pictures. Set before main, so before SDL or OpenAL read
// them, and handed down to the runner the tests start as a program.
#include <cstdlib>

namespace {
[[maybe_unused]] const bool kEnvironmentSet = [] {
  setenv("SDL_VIDEODRIVER", "offscreen", /*overwrite=*/0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  setenv("ALSOFT_DRIVERS", "null", 0);
  setenv("CD_SOURCE_DIR", CD_TEST_SOURCE_DIR, 0);
  setenv("CD_BINARY_DIR", CD_TEST_BINARY_DIR, 0);
  return true;
}();
}  // namespace
