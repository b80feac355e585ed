#pragma once
// The engine as the runner drives it (the app, the tests that play frames, the benchmarks):
// everything scripts see, plus the scene builder, loading a scene outside a frame, the frame
// itself and shutting down. Scripts reach the engine through Engine.h only.
//
//   cd::EngineRunner engine;
//   engine.SetSceneBuilder(cd::MakeSceneBuilder(build));
//   engine.LoadSceneNow(0);
//   while (!engine.QuitRequested()) engine.Frame(1.0 / 60);
//   engine.Shutdown();
#include <functional>

#include "platform/core/Engine.h"
#include "platform/core/Subsystem.h"

namespace cd {

/// Builds the scene with a build index into the engine; returns false (after logging why) when
/// the scene cannot be built.
using SceneBuilder = std::function<bool(Engine&, int sceneIndex)>;

class EngineRunner final : public Engine {
 public:
  using Engine::DestroyAll;
  using Engine::Frame;
  using Engine::LoadSceneNow;
  using Engine::QuitRequested;
  using Engine::SceneOk;
  using Engine::SetSceneBuilder;
  using Engine::Shutdown;
};

}  // namespace cd
