// The races played through the whole game with the route bot: a timed race won and its race lock
// gone from the showroom after a restart of the app; the opponent race won, and lost by a player
// who stays on the grid.
#include <cctype>

#include "ChallengeGame.h"
#include "Scripts/Garage/LockedCars.h"
#include "Scripts/PlayerTime.h"

namespace challenges {
namespace {

using Races = ChallengeGame;

// "Time: 00:" and two digits of seconds: a race of less than a minute.
bool IsFinishTime(const std::string& text) {
  const std::string head = "Time: 00:";
  return text.size() == head.size() + 2 && text.compare(0, head.size(), head) == 0 &&
         text[head.size()] >= '0' && text[head.size()] <= '5' &&
         std::isdigit(static_cast<unsigned char>(text[head.size() + 1]));
}

TEST_F(Races, ATimedRaceWonPaysMarksRace1AndOpensTheShowroomLockAfterARestart) {
  Open(kTimedRace1);
  Frame();
  EXPECT_EQ(Text("/Canvas/TimeLeft/Value"), "0:35");
  EXPECT_EQ(Text("/Canvas/Wallet/Value"), "0");
  Play(1);  // the level's fade
  const Picture start = Shoot("race_timed_1_start.png");
  EXPECT_GT(start.Share(0.3f, 0.3f, 0.7f, 0.36f, SkyBlue), 0.3f) << "sky over the road";
  EXPECT_GT(start.Share(0.02f, 0.03f, 0.2f, 0.08f, Amber), 0.02f) << "the TIME LEFT caption";
  EXPECT_GT(start.Share(0.02f, 0.08f, 0.2f, 0.16f, Amber), 0.05f) << "the time left";
  ASSERT_TRUE(PlayUntil([&] { return Shown("/Canvas/RaceWon"); }, 35)) << "the bot did not finish";
  const std::string left = Text("/Canvas/TimeLeft/Value");
  Play(2);
  EXPECT_EQ(Text("/Canvas/TimeLeft/Value"), left) << "the timer stops at the finish";
  EXPECT_FALSE(Shown("/Canvas/RaceLost"));
  EXPECT_EQ(Stored("Race1"), 1);
  EXPECT_EQ(Stored("Race2"), 0);
  EXPECT_EQ(Stored("coins"), 1000) << "paid once, however many colliders crossed the line";
  EXPECT_EQ(ErrorLines(), 0);
  const Picture won = Shoot("race_timed_1_won.png");
  EXPECT_GT(won.Share(0.3f, 0.17f, 0.7f, 0.27f, Green), 0.05f) << "the RACE 1 WON! title";
  EXPECT_GT(won.Share(0.35f, 0.38f, 0.65f, 0.48f, Amber), 0.05f) << "the prize";

  Restart();
  Open(kMenu);
  Frame();
  const LockedCars* garage = engine().FindComponent<LockedCars>();
  ASSERT_NE(garage, nullptr);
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
  Play(1.2);
  const Picture start = Shoot("race_opponent_start.png");
  EXPECT_GT(start.Share(0.45f, 0.38f, 0.55f, 0.55f, White), 0.1f) << "the big 2 of the start";
  EXPECT_GT(start.Share(0.25f, 0.26f, 0.75f, 0.33f, Amber), 0.05f) << "the race's caption";
  Play(1.6);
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
  const Picture won = Shoot("race_opponent_won.png");
  EXPECT_GT(won.Share(0.3f, 0.17f, 0.7f, 0.27f, Green), 0.05f) << "the YOU WON! title";
  EXPECT_GT(won.Share(0.3f, 0.34f, 0.7f, 0.44f, White), 0.05f) << "the finishing time";
}

TEST_F(Races, TheOpponentRaceIsLostByAPlayerWhoStaysOnTheGrid) {
  botDrives = false;
  Open(kOpponentRace);
  ASSERT_TRUE(PlayUntil([&] { return Shown("/Canvas/RaceLost"); }, 45))
      << "the opponent did not finish";
  EXPECT_FALSE(Shown("/Canvas/RaceWin"));
  const std::string lost = Text("/Canvas/RaceLost/Box/Time");
  EXPECT_TRUE(IsFinishTime(lost)) << lost;
  EXPECT_EQ(lost, PlayerTime::FinalRaceTime);
  EXPECT_FALSE(store().HasKey("RaceComplete")) << "a lost race completes nothing";
  EXPECT_EQ(ErrorLines(), 0);
  const Picture picture = Shoot("race_opponent_lost.png");
  EXPECT_GT(picture.Share(0.3f, 0.17f, 0.7f, 0.27f, Red), 0.05f) << "the YOU LOST title";
}

}  // namespace
}  // namespace challenges
