// The races played through the whole game with the route bot: a timed race won and its race lock
// gone from the showroom after a restart of the app; the opponent race won, and lost by a player
// who stays on the grid.
#include <regex>

#include "ChallengeGame.h"
#include "Scripts/Garage/LockedCars.h"
#include "Scripts/PlayerTime.h"

namespace challenges {
namespace {

using Races = ChallengeGame;

// Matches the whole text, not a part of it, and fixes the minutes at 00: "Time: 00:42" passes,
// "Time: 01:02" fails. The tests below wait at most 40 s and 45 s for a finish, so a right time
// stays under a minute.
bool IsFinishTime(const std::string& text) {
  return std::regex_match(text, std::regex("Time: 00:[0-5][0-9]"));
}

TEST_F(Races, ATimedRaceWonPaysMarksRace1AndOpensTheShowroomLockAfterARestart) {
  Open(kTimedRace1);
  Frame();
  EXPECT_EQ(Text("/Canvas/TimeLeft/Value"), "0:35");
  EXPECT_EQ(Text("/Canvas/Wallet/Value"), "0");
  ASSERT_TRUE(PlayUntil([&] { return Shown("/Canvas/RaceWon"); }, 35)) << "the bot did not finish";
  // Taken at the finish and compared after 2 s more of play; a clock still running would show
  // another second by then.
  const std::string left = Text("/Canvas/TimeLeft/Value");
  Play(2);
  EXPECT_EQ(Text("/Canvas/TimeLeft/Value"), left) << "the timer stops at the finish";
  EXPECT_FALSE(Shown("/Canvas/RaceLost"));
  EXPECT_EQ(Stored("Race1"), 1);
  EXPECT_EQ(Stored("Race2"), 0);
  // The wallet began at 0, so a second payment of the same size would make this 2000.
  EXPECT_EQ(Stored("coins"), 1000) << "paid once, however many colliders crossed the line";
  EXPECT_EQ(ErrorLines(), 0);

  Restart();
  Open(kMenu);
  Frame();
  const LockedCars* garage = engine().FindComponent<LockedCars>();
  ASSERT_NE(garage, nullptr);
  // An assertion that ends the test, because the lines below index entries 0 to 2.
  ASSERT_GE(garage->RaceLockedObj.size(), 3u);
  EXPECT_FALSE(garage->RaceLockedObj[0]->ActiveSelf()) << "race 1 is won";
  EXPECT_TRUE(garage->RaceLockedObj[1]->ActiveSelf());
  EXPECT_TRUE(garage->RaceLockedObj[2]->ActiveSelf());
}

TEST_F(Races, TheOpponentRaceIsWonByTheBot) {
  Open(kOpponentRace);
  Frame();
  const cd::GameObject* rival = engine().FindPath("/Opponent");
  ASSERT_NE(rival, nullptr);
  const cd::Vec3 grid = rival->Position();
  // Together with the 0.4 s played below, this brackets the start: "Go!" still shows at about 2.8
  // s, and by 3.2 s the countdown has given way to the clock.
  Play(2.8);
  EXPECT_EQ(Text("/Canvas/StartCountdown/Number"), "Go!");
  EXPECT_LT(glm::length(rival->Position() - grid), 0.5f) << "the opponent waits for the start";
  EXPECT_FALSE(Shown("/Canvas/ClockBox"));
  Play(0.4);
  EXPECT_FALSE(Shown("/Canvas/StartCountdown"));
  EXPECT_TRUE(Shown("/Canvas/ClockBox"));
  ASSERT_TRUE(PlayUntil([&] { return Shown("/Canvas/RaceWin"); }, 40)) << "the bot did not finish";
  EXPECT_FALSE(Shown("/Canvas/RaceLost"));
  EXPECT_TRUE(IsFinishTime(Text("/Canvas/RaceWin/Box/Time"))) << Text("/Canvas/RaceWin/Box/Time");
  EXPECT_EQ(Stored("RaceComplete"), kOpponentRace + 1);
  EXPECT_EQ(ErrorLines(), 0);
}

TEST_F(Races, TheOpponentRaceIsLostByAPlayerWhoStaysOnTheGrid) {
  // Cleared before the scene opens, so the bot has no frame of this race to drive in.
  botDrives = false;
  Open(kOpponentRace);
  ASSERT_TRUE(PlayUntil([&] { return Shown("/Canvas/RaceLost"); }, 45))
      << "the opponent did not finish";
  EXPECT_FALSE(Shown("/Canvas/RaceWin"));
  const std::string lost = Text("/Canvas/RaceLost/Box/Time");
  EXPECT_TRUE(IsFinishTime(lost)) << lost;
  EXPECT_EQ(lost, PlayerTime::FinalRaceTime);
  // Asks for the key itself, so even a stored 0 would fail here.
  EXPECT_FALSE(store().HasKey("RaceComplete")) << "a lost race completes nothing";
  EXPECT_EQ(ErrorLines(), 0);
}

}  // namespace
}  // namespace challenges
