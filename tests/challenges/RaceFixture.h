#pragma once
// A small level in code for the drift and race scripts: an engine with an in-memory store, the
// silent audio and a physics world, a fresh game state for each test, and helpers to make labels
// and switchable objects.
#include <gtest/gtest.h>

#include <memory>

#include "platform/audio/Audio.h"
#include "platform/core/Engine.h"
#include "platform/core/EngineRunner.h"
#include "platform/core/GameState.h"
#include "platform/core/Log.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/storage/StoredSettings.h"
#include "platform/ui/Label.h"

struct RaceFixture : ::testing::Test {
  RaceFixture() {
    cd::GameState::ResetAll();
    cd::Log::Clear();
    engine.Provide(store.get());
    audio->Attach(engine);
    world.Install(engine);
  }
  ~RaceFixture() override {
    engine.DestroyAll();
    audio->Detach();
    cd::GameState::ResetAll();
  }
  /// Frames of `step` seconds of real time.
  void Run(int frames, double step = 1.0 / 60) {
    for (int i = 0; i < frames; ++i) engine.Frame(step);
  }
  cd::Label* NewLabel(const char* name, const char* text = "") {
    auto* l = engine.CreateObject(name)->AddComponent<cd::Label>();
    l->text = text;
    return l;
  }
  cd::GameObject* NewObject(const char* name, bool active) {
    cd::GameObject* o = engine.CreateObject(name);
    o->SetActive(active);
    return o;
  }
  static cd::Contact Touch(const char* name) {
    cd::Contact c;
    c.otherName = name;
    return c;
  }
  int32_t Stored(const char* key) const { return store->GetInt(key); }

  std::unique_ptr<cd::StoredSettings> store = cd::StoredSettings::InMemory();
  std::unique_ptr<cd::Audio> audio = cd::Audio::CreateSilent();
  cd::EngineRunner engine;
  cd::PhysicsWorld world;
};
