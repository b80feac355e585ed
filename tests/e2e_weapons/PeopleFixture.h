#pragma once
// The open city with its pedestrians and the walker's magazine gun, played as a player plays it:
// out of the car, turning and walking with the sticks, tapping the fire and reload buttons.
#include <algorithm>
#include <string>
#include <vector>

#include "Scripts/Gun Script/Gun.h"
#include "Scripts/Gun Script/Scriptable Objects/GunData.h"
#include "Scripts/Gun Script/Target.h"
#include "tests/e2e_city/CityGame.h"

namespace people {

inline constexpr const char* kShoot = "/Canvas/OnFootHUD/Shoot";
inline constexpr const char* kReload = "/Canvas/OnFootHUD/Reload";
inline constexpr const char* kAmmo = "/Canvas/OnFootHUD/Ammo";

struct PeopleGame : city::CityGame {
  Gun* WalkersGun() {
    cd::GameObject* g = At("/OnFootPlayer/MagGun");
    return g ? g->GetComponent<Gun>() : nullptr;
  }
  GunData& Magazine() { return *WalkersGun()->gunData; }
  /// Bullet icons on screen.
  int IconsShown() {
    int n = 0;
    for (cd::GameObject* b : At(kAmmo)->Children()) n += b->ActiveInScene() ? 1 : 0;
    return n;
  }
  std::vector<Target*> Pedestrians() {
    std::vector<Target*> out;
    engine().FindComponents(out);
    return out;
  }
  float Distance(const cd::GameObject& o) {
    const cd::Vec3 d = o.Position() - Player()->Position();
    return std::sqrt(d.x * d.x + d.z * d.z);
  }
  /// Turns so that `at` stands `degrees` right of the middle of the screen, clear of the walker,
  /// who stands left of it in the over-the-shoulder view.
  void LookBeside(cd::Vec3 at, float degrees = 12) {
    const cd::Vec3 d = at - Player()->Position();
    const float a = std::atan2(d.x, d.z) - degrees / 57.29578f;
    TurnTo(Player()->Position() + cd::Vec3(std::sin(a), 0, std::cos(a)) * 10.0f, 2);
  }
  /// The live pedestrian nearest the walker.
  Target* NearestPedestrian() {
    Target* best = nullptr;
    for (Target* t : Pedestrians())
      if (!t->PlayerDied && (!best || Distance(t->gameObject()) < Distance(best->gameObject())))
        best = t;
    return best;
  }
  /// Degrees the view has to turn right to put the crosshair (the middle of the screen) on `at`.
  float CrosshairError(cd::Vec3 at) {
    const cd::GameObject* cam = At("/OnFootPlayer/TPSCamera");
    const cd::Vec3 f = cam->Forward(), d = at - cam->Position();
    float e = (std::atan2(d.x, d.z) - std::atan2(f.x, f.z)) * 57.29578f;
    while (e > 180) e -= 360;
    while (e < -180) e += 360;
    return e;
  }
  /// Turns with the look stick until the crosshair is on `t`, as a thumb does it.
  bool AimAt(const cd::Ref<Target>& t, double seconds = 2) {
    const bool done = PlayUntil(
        [&] {
          if (!t) return false;
          const float err = CrosshairError(t->gameObject().Position());
          input().SetAxis("LookX", std::clamp(err / 6.0f, -1.0f, 1.0f));
          return std::abs(err) < 1.0f;
        },
        seconds);
    input().SetAxis("LookX", 0);
    return done;
  }
  /// Walks up to `t` until it stands between 2.5 and 8 m away with the crosshair on it; false if
  /// that takes longer than `seconds`.
  bool Approach(const cd::Ref<Target>& t, double seconds) {
    for (int i = 0; i < int(seconds / 0.25) && t; ++i) {
      const float d = Distance(t->gameObject());
      if (d >= 2.5f && d <= 8 && AimAt(t, 1)) return true;
      TurnTo(t->gameObject().Position(), 1.0);
      input().SetAxis("Vertical", d > 8 ? 1.0f : -0.6f);
      Play(0.25);
      input().SetAxis("Vertical", 0);
    }
    return false;
  }
};

}  // namespace people
