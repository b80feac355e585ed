#pragma once
// How the runner runs the app, for the services that behave differently without a screen (the
// ad service shows no card, web addresses are only logged). The runner provides it:
//
//   cd::RunMode mode{.headless = true};
//   engine.Provide(&mode);
//
// Its null version (engine.Service<RunMode>() when none is provided) is a run with a display.

namespace cd {

struct RunMode {
  bool headless = false;  // no window: nothing is drawn and nothing is opened on the desktop
};

}  // namespace cd
