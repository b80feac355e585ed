#pragma once
// The race against an opponent car. On the object with the finish trigger: a start sequence
// shows 1, 2, 3 and "Go!"; CloseTime seconds of game time after activation the start panels go,
// the race clock shows and the opponent is allowed to drive. The first object to enter the finish
// decides: an object named "Player" wins (and the level counts as completed in "RaceComplete"),
// anything else loses. Both panels show the level clock's finish text.
#include <cstdint>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace cd {
class Label;
class VehicleController;
}  // namespace cd

class RaceManager : public cd::Component {
  CD_COMPONENT(RaceManager)

  // Settings ----------------------------------------------------------------------------------
  cd::Ref<cd::GameObject> RaceWin;   // win panel
  cd::Ref<cd::GameObject> RaceLost;  // lost panel
  cd::Ref<cd::Label> RaceWINtimer;   // finishing time on the win panel
  cd::Ref<cd::Label> RaceLOSEtimer;  // finishing time on the lost panel
  /// Switched off at every finish contact; when it holds the finish trigger, the first arrival
  /// is the only one.
  cd::Ref<cd::GameObject> FinishObj;
  int32_t CloseTime = 0;                 // seconds of game time the start sequence lasts
  cd::Ref<cd::GameObject> ControlPanel;  // hidden when the start sequence ends
  cd::Ref<cd::Label> CountDown;          // 1, 2, 3, "Go!"
  cd::Ref<cd::GameObject> CountDownOBJ;  // holder of CountDown; hidden when the start ends
  cd::Ref<cd::GameObject> NormalTimer;   // the race clock; shown when the start ends
  cd::Ref<cd::VehicleController> AIcar;  // the opponent, held until the start ends

  // Working values ------------------------------------------------------------------------------
  int32_t RacesCompleted = 0;  // "RaceComplete" as read on activation
  float startTime = 0;         // level time at activation, seconds

  /// The start label `seconds` after activation: "1" for the first half second, "2" until 1.5 s,
  /// "3" until 2.5 s, then "Go!"; it starts over every minute.
  static std::string CountDownText(double seconds);

  void OnActivate() override;
  void OnFrameTick() override;
  void OnTriggerEnter(const cd::Contact& c) override;
  static void Declare(cd::Fields<RaceManager>& f);

 private:
  /// Ends the start sequence CloseTime seconds of game time after activation.
  cd::Routine ObjectClose();
};
