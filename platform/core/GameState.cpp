/*
 * Collects one reset function per registered value and runs them all on request.
 */
#include "platform/core/GameState.h"

#include <vector>

namespace cd {
namespace {
std::vector<void (*)()>& Resets() {
  // A function-local static exists before its first use, so entries constructed during static
  // initialisation can register in any order.
  static std::vector<void (*)()> r;
  return r;
}
}  // namespace

StateEntry::StateEntry(void (*reset)(), const char*) {
  Resets().push_back(reset);
}

void GameState::ResetAll() {
  for (auto* r : Resets()) r();
}
int GameState::Count() {
  return int(Resets().size());
}

}  // namespace cd
