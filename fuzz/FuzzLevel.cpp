// libFuzzer entry: any bytes as a scene file. The loader must accept or refuse with a message,
// never crash, and a refused file must leave the engine empty. What loads is played for a few
// frames, so that level data which makes the running game copy, grow or loop without end is
// found too (libFuzzer's -rss_limit_mb and -timeout hold it to memory and time).
//
// Built with every module, the fuzzer plays through the whole game (physics, the scripts, the
// UI) as the runner starts it headless, so the shipped levels in its corpus run their own
// scripts; built with the engine alone (the short run of the test script), it plays the fuzzing
// kinds only.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/Engine.h"
#include "platform/core/EngineRunner.h"
#include "platform/level/Level.h"
#ifdef CD_FUZZ_GAME
#include "app/Game.h"
#endif

namespace {
constexpr int kFrames = 3;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
#ifdef CD_FUZZ_GAME
  // One game for the whole run, as making the services costs far more than a small scene; each
  // input replaces the scene of the one before.
  static Game* const game = [] {
    GameOptions o;
    o.headless = true;
    o.levelsDir = CD_LEVELS_DIR;
    return new Game(o);
  }();
  cd::EngineRunner& engine = game->engine;
  bool ok = false;
  engine.SetSceneBuilder([&](cd::Engine& e, int) {
    error.clear();
    ok = cd::LoadSceneText(e, text, "fuzz.json", error);
    return ok;
  });
  engine.LoadSceneNow(0);
  if (!ok && error.empty()) std::abort();
  for (int i = 0; ok && i < kFrames && engine.SceneOk(); ++i) engine.Frame(0.02);
  engine.SetSceneBuilder(nullptr);
#else
  cd::EngineRunner engine;
  const bool ok = cd::LoadSceneText(engine, text, "fuzz.json", error);
  if (!ok && (error.empty() || engine.ObjectCount() != 0)) std::abort();
  for (int i = 0; ok && i < kFrames; ++i) engine.Frame(0.02);
#endif
  return 0;
}
