#pragma once
// A script that writes down every call the engine makes into it, for tests of the frame.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/EngineRunner.h"

inline std::vector<std::string>& Trace() {
  static std::vector<std::string> t;
  return t;
}

class Probe : public cd::Component {
  CD_COMPONENT(Probe)
  std::string id = "p";
  cd::Ref<cd::GameObject> target;  // a reference that spawning must remap or keep
  int32_t number = 0;
  void OnActivate() override { Trace().push_back(id + ":activate"); }
  void OnPhysicsTick() override { Trace().push_back(id + ":physics"); }
  void OnFrameTick() override { Trace().push_back(id + ":frame"); }
  void OnDeactivate() override { Trace().push_back(id + ":deactivate"); }
  void OnReactivate() override { Trace().push_back(id + ":reactivate"); }
  void OnDestroy() override { Trace().push_back(id + ":destroy"); }
  void Bump(int by) { number += by; }
  static void Declare(cd::Fields<Probe>& f) {
    f.Add("id", &Probe::id).Add("target", &Probe::target).Add("number", &Probe::number);
    f.Op("Bump", &Probe::Bump);
  }
};

/// A subsystem that marks the world step and end of frame in the same trace.
struct TraceSubsystem : cd::Subsystem {
  void StepPhysics(double) override { Trace().push_back("world:step"); }
  void DeliverContacts() override { Trace().push_back("world:contacts"); }
  void EndFrame() override { Trace().push_back("world:end"); }
};
