/*
 * Registers the kinds that fuzzed scene files may name, and makes the spawner's copies, counting
 * in made only those the engine granted.
 */
#include "fuzz/FuzzKinds.h"

#include "platform/core/Engine.h"

CD_REGISTER(FuzzTarget);
CD_REGISTER(FuzzEverything);
CD_REGISTER_ASSET(FuzzAsset);
CD_REGISTER(FuzzSpawner);

void FuzzSpawner::Copy() {
  const cd::GameObject* from = source.get();
  if (!from) return;
  // A zero or negative count copies nothing.
  for (int32_t i = 0; i < count; ++i) {
    cd::GameObject* copy = engine().Spawn(*from, cd::Vec3(0), cd::Quat(1, 0, 0, 0),
                                          underSelf ? &gameObject() : nullptr);
    if (!copy) return;  // refused: asking again this frame would be refused too
    ++made;
  }
}
