// The drift courses played through the whole game with the route bot: drifts earn drift points
// that the main menu shows, or coins that go into the wallet.
#include "ChallengeGame.h"
#include "Scripts/MenuManager.h"
#include "platform/core/Operations.h"

namespace challenges {
namespace {

struct DriftCourse : ChallengeGame {
  /// From the main menu, as its level buttons do it.
  void StartFromMenu(const std::string& operation) {
    Open(kMenu);
    Frame();
    ASSERT_TRUE(cd::CallOperation(engine(), operation)) << operation;
    Frame();
  }
};

TEST_F(DriftCourse, DriftsEarnDriftPointsThatTheMenuShows) {
  // The two-step start: the level, then the driving style, here the drift preset.
  StartFromMenu("MenuManager.SceneNumber(" + std::to_string(kDriftPoints) + ")");
  ASSERT_TRUE(cd::CallOperation(engine(), "MenuManager.DriveModeWithSceneLoad(2)"));
  Frame();
  ASSERT_EQ(engine().SceneIndex(), kDriftPoints);
  EXPECT_EQ(cd::VehicleController::drivingPreset, cd::VehicleController::kDrift);
  Play(1);  // the level's fade
  const Picture start = Shoot("drift_points_start.png");
  EXPECT_GT(start.Share(0.3f, 0.3f, 0.7f, 0.36f, SkyBlue), 0.3f) << "sky over the course";
  EXPECT_GT(start.Share(0.02f, 0.03f, 0.2f, 0.08f, Amber), 0.02f) << "the DRIFT POINTS caption";
  ASSERT_TRUE(PlayUntil([&] { return Stored("DriftPoints") > 0; }, 30)) << "the bot never drifted";
  EXPECT_TRUE(Shown("/Canvas/DriftText"));
  Play(0.2);
  const Picture drifting = Shoot("drift_points_drifting.png");
  EXPECT_GT(drifting.Share(0.4f, 0.28f, 0.6f, 0.36f, Green), 0.05f) << "DRIFT!";
  EXPECT_GT(drifting.Share(0.4f, 0.19f, 0.6f, 0.27f, Amber), 0.05f) << "the running score";
  Play(0.3);
  const int32_t points = Stored("DriftPoints");
  EXPECT_EQ(ErrorLines(), 0);

  Open(kMenu);
  Frame();
  const MenuManager* menu = engine().FindComponent<MenuManager>();
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(menu->TotalPointsText);
  EXPECT_EQ(menu->TotalPointsText->text, std::to_string(points));
}

TEST_F(DriftCourse, DriftsPayCoinsIntoTheWallet) {
  // The direct start; the menu grants the starting coins on the first play.
  StartFromMenu("MenuManager.SelectSceneToLoad(" + std::to_string(kDriftCoins) + ")");
  ASSERT_EQ(engine().SceneIndex(), kDriftCoins);
  Frame();
  const int32_t wallet = Stored("coins");
  EXPECT_EQ(Text("/Canvas/TotalBox/Total"), std::to_string(wallet));
  ASSERT_TRUE(PlayUntil([&] { return Stored("coins") > wallet; }, 30)) << "no drift paid";
  const int32_t paid = Stored("coins") - wallet;
  EXPECT_GT(paid, 10) << "only a drift scoring more than 10 pays";
  EXPECT_EQ(paid % 2, 0) << "two coins a frame of drifting";
  Frame();
  EXPECT_EQ(Text("/Canvas/TotalBox/Total"), std::to_string(wallet + paid));
  EXPECT_EQ(ErrorLines(), 0);
  const Picture picture = Shoot("drift_coins_paid.png");
  EXPECT_GT(picture.Share(0.02f, 0.03f, 0.2f, 0.08f, Amber), 0.02f) << "the COINS caption";
  EXPECT_GT(picture.Share(0.02f, 0.08f, 0.2f, 0.16f, White), 0.05f) << "the wallet";
}

}  // namespace
}  // namespace challenges
