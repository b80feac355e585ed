// libFuzzer entry: any bytes as a scene file. The loader must accept or refuse with a message,
// never crash, and a refused file must leave the engine empty.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/core/Engine.h"
#include "platform/core/EngineRunner.h"
#include "platform/level/Level.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  cd::EngineRunner engine;
  std::string error;
  const bool ok = cd::LoadSceneText(
      engine, std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.json", error);
  if (!ok && (error.empty() || engine.ObjectCount() != 0)) std::abort();
  if (ok) {
    for (int i = 0; i < 3; ++i) engine.Frame(0.02);
  }
  return 0;
}
