#pragma once
// A small highway scene in code: an engine with an in-memory store and the silent audio, and a
// fresh game state for each test.
#include <gtest/gtest.h>

#include <memory>

#include "platform/audio/Audio.h"
#include "platform/core/Engine.h"
#include "platform/core/EngineRunner.h"
#include "platform/core/GameState.h"
#include "platform/core/Log.h"
#include "platform/storage/StoredSettings.h"

struct HighwayFixture : ::testing::Test {
  HighwayFixture() {
    cd::GameState::ResetAll();
    cd::Log::Clear();
    engine.Provide(store.get());
    audio->Attach(engine);
  }
  ~HighwayFixture() override {
    engine.DestroyAll();
    audio->Detach();
    cd::GameState::ResetAll();
  }
  /// Frames of `step` seconds of real time.
  void Run(int frames, double step = 0.02) {
    for (int i = 0; i < frames; ++i) engine.Frame(step);
  }
  static cd::Contact Touch(const char* name, const char* tag = "Untagged") {
    cd::Contact c;
    c.otherName = name;
    c.otherTag = tag;
    return c;
  }

  std::unique_ptr<cd::StoredSettings> store = cd::StoredSettings::InMemory();
  std::unique_ptr<cd::Audio> audio = cd::Audio::CreateSilent();
  cd::EngineRunner engine;
};
