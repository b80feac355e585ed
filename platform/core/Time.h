#pragma once
// The clocks of the frame. All in seconds.

namespace cd {

struct Time {
  static constexpr double kFixedStep = 0.02;   // game time per physics tick
  static constexpr double kMaxRealStep = 0.1;  // a longer frame (a hitch, a debugger) is clamped

  double realStep = 0;   // real time of this frame, clamped; 0 on the first frame of a scene
  double gameStep = 0;   // realStep × timeScale
  double timeScale = 1;  // 1 playing, 0.3 slow motion, 0 paused
  double levelTime = 0;  // game time since the scene was loaded
  double realTime = 0;   // real time since the engine started
  double gameClock = 0;  // game time since the engine started (never reset)
  unsigned long long frame = 0;  // frames since the engine started
  bool inPhysicsTick = false;    // true while physics ticks and contacts run

  /// The step a script should integrate with where it is called: the fixed step inside physics
  /// ticks and contacts, the game step elsewhere.
  double Step() const { return inPhysicsTick ? kFixedStep : gameStep; }
};

}  // namespace cd
