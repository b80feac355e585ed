#pragma once
// Timed routines: C++20 coroutines that a script starts and that wait in game time, real time or
// for one frame. A routine belongs to its script; the engine ends it when the script's object is
// deactivated or destroyed, or the scene is unloaded.
//
//   cd::Routine ObjectClose() {
//     co_await cd::WaitGame{CloseTime};   // seconds of game time, stands still at time scale 0
//     Panel->SetActive(false);
//   }
//   ... StartRoutine(ObjectClose());
#include <coroutine>
#include <exception>
#include <utility>

namespace cd {

enum class WaitKind { None, GameTime, RealTime, Frame };

/// What a suspended routine waits for. `until` is on the game clock (level time) or the real clock.
struct WaitState {
  WaitKind kind = WaitKind::None;
  double until = 0;
  unsigned long long frame = 0;  // the frame the wait began; a wait never ends in that frame
};

class Routine {
 public:
  struct promise_type {
    WaitState wait;
    Routine get_return_object() {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  ~Routine() {
    if (h_) h_.destroy();
  }

  /// Hands the coroutine over to the scheduler.
  Handle Release() { return std::exchange(h_, {}); }

 private:
  Handle h_;
};

namespace detail {
// The scheduler's clocks and frame counter, read by the awaitables when a wait begins.
struct Clocks {
  double game = 0;
  double real = 0;
  unsigned long long frame = 0;
};
Clocks& CurrentClocks();
}  // namespace detail

/// Waits `seconds` of game time (scaled by the time scale).
struct WaitGame {
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept {
    const auto& c = detail::CurrentClocks();
    h.promise().wait = {WaitKind::GameTime, c.game + seconds, c.frame};
  }
  void await_resume() const noexcept {}
};

/// Waits `seconds` of real time: goes on while the game is paused.
struct WaitReal {
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept {
    const auto& c = detail::CurrentClocks();
    h.promise().wait = {WaitKind::RealTime, c.real + seconds, c.frame};
  }
  void await_resume() const noexcept {}
};

/// Waits until the next frame.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept {
    h.promise().wait = {WaitKind::Frame, 0, detail::CurrentClocks().frame};
  }
  void await_resume() const noexcept {}
};

}  // namespace cd
