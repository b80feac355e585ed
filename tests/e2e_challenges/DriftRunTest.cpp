// The drift course played through the whole game with the route bot: its drifts earn drift
// points, and the main menu shows the total.
#include "ChallengeGame.h"
#include "Scripts/MenuManager.h"

namespace challenges {
namespace {

using DriftCourse = ChallengeGame;

TEST_F(DriftCourse, DriftsEarnDriftPointsThatTheMenuShows) {
  Open(kDriftPoints);
  ASSERT_TRUE(PlayUntil([&] { return Stored("DriftPoints") > 0; }, 30)) << "the bot never drifted";
  EXPECT_TRUE(Shown("/Canvas/DriftText"));
  Play(0.5);
  const int32_t points = Stored("DriftPoints");
  EXPECT_EQ(ErrorLines(), 0);

  Open(kMenu);
  Frame();
  const MenuManager* menu = engine().FindComponent<MenuManager>();
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(menu->TotalPointsText);
  EXPECT_EQ(menu->TotalPointsText->text, std::to_string(points));
}

}  // namespace
}  // namespace challenges
