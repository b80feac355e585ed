#pragma once
// The runner's timed inputs (--events FILE), how end-to-end tests drive the game from outside.
//
// A JSON list; each entry happens at a frame ("frame": N, counted from 1) or at a time ("time": S,
// seconds of real time since the start) and does one thing:
//   {"frame": 120, "call": "internetCheck.RetryConnection"}     a button operation (with its
//   {"frame": 200, "call": "/Canvas/Menu:MenuManager.SceneLoad(3)"}  argument, if any)
//   {"time": 2.5, "press": "/Canvas/Pause"}                     press and release a button
//   {"time": 4.0, "press": "/Canvas/Gas", "hold": 1.5}          hold it for 1.5 s of real time
//   {"frame": 90, "press": [960, 540]}                          press at a screen point, as a
//                                                               finger would (pixels of the
//                                                               screen; headless 1920 × 1080)
//   {"frame": 90, "press": [300, 900], "hold": 1, "to": [700, 600]}  a finger held and moved
//                                                               evenly to `to` over the hold
//   {"time": 3.0, "axis": "Throttle", "value": 1}               set an input axis
//   {"frame": 10, "network": "off"}                             make the network go off or on
//   {"frame": 30, "key": "Escape"}                              press a key (an SDL key name)
//                                                                and let it go the frame after
#include <string>
#include <vector>

struct TimedEvent {
  long long frame = -1;  // -1: by time
  double time = 0;
  enum class Kind { Call, Press, Axis, Network, Key } kind = Kind::Call;
  std::string text;      // the call, the button path, the axis name or the key name
  int scancode = 0;      // the key's SDL scancode
  float value = 0;       // axis value
  bool on = false;       // network
  bool atPoint = false;  // a press at `point` rather than of the button at `text`
  float point[2] = {0, 0};
  double hold = 0;     // seconds of real time a press is held; 0: a tap
  bool moves = false;  // a held press at a point that moves to `to` over the hold
  float to[2] = {0, 0};
};

/// A press being held, let go once the simulated real time reaches `until`.
struct HeldPress {
  double until = 0;
  double since = 0;  // when it went down
  TimedEvent event;
  long long pointer = 0;  // the finger, for presses at a point
};

/// Reads the events file; false with `error` naming the file, the entry and what was expected.
bool LoadEvents(const std::string& path, std::vector<TimedEvent>& out, std::string& error);
