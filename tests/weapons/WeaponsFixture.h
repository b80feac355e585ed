#pragma once
// Small weapon scenes from JSON: an engine with an in-memory store, the silent audio, a physics
// world for the shot rays, navigation for the walkers and the virtual input, and a fresh game
// state for each test.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "platform/audio/Audio.h"
#include "platform/core/Engine.h"
#include "platform/core/EngineRunner.h"
#include "platform/core/GameState.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/level/Level.h"
#include "platform/nav/Navigation.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/storage/StoredSettings.h"

struct WeaponsFixture : ::testing::Test {
  WeaponsFixture() {
    cd::GameState::ResetAll();
    cd::Log::Clear();
    engine.Provide(store.get());
    audio->Attach(engine);
    physics.Install(engine);
  }
  ~WeaponsFixture() override {
    engine.DestroyAll();
    audio->Detach();
    cd::GameState::ResetAll();
  }
  /// Builds a scene file held in a string; the test fails at once if it is refused.
  void Load(std::string_view json) {
    std::string error;
    ASSERT_TRUE(cd::LoadSceneText(engine, json, "weapons.json", error)) << error;
  }
  /// Frames of `step` seconds of real time (game time at time scale 1).
  void Run(int frames, double step = 0.02) {
    for (int i = 0; i < frames; ++i) engine.Frame(step);
  }
  cd::GameObject* At(const char* path) {
    cd::GameObject* o = engine.FindPath(path);
    EXPECT_NE(o, nullptr) << path;
    return o;
  }
  template <class T>
  T* Get(const char* path) {
    cd::GameObject* o = At(path);
    return o ? o->GetComponent<T>() : nullptr;
  }
  /// Live roots of the scene with this name (spawned copies keep their template's name).
  int CountRoots(std::string_view name) const {
    int n = 0;
    for (cd::GameObject* r : engine.Roots())
      if (r->name == name) ++n;
    return n;
  }

  std::unique_ptr<cd::StoredSettings> store = cd::StoredSettings::InMemory();
  std::unique_ptr<cd::Audio> audio = cd::Audio::CreateSilent();
  cd::EngineRunner engine;
  cd::PhysicsWorld physics;
  cd::Navigation navigation{engine};
  cd::Input input{engine};
};
