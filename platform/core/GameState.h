#pragma once
// The game-state registry: process-wide values, each a class-level variable of its owning class,
// read and assigned directly by name (CityManager::ContinueOrNot). Declaring one through
// CD_STATE registers it, so that a test can reset the whole game state as a fresh start would.
//
//   class CityManager : public cd::Component {
//    public:
//     CD_STATE(int32_t, ContinueOrNot);
//   };

namespace cd {

class StateEntry {
 public:
  StateEntry(void (*reset)(), const char* name);
};

namespace GameState {
/// Sets every registered value back to zero, false or empty. For tests: the stored settings are
/// not touched, as a restart of the app keeps them.
void ResetAll();
/// Number of registered values.
int Count();
}  // namespace GameState

}  // namespace cd

#define CD_STATE(Type, Name)                           \
  static inline Type Name{};                           \
  static inline const ::cd::StateEntry Name##_state_ { \
    [] { Name = Type{}; }, #Name                       \
  }
