// The ad service: one instance across scene loads, requests that return at once, loading in the
// background with a growing wait while there is no network, and the house card's countdown.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/ads/AdService.h"
#include "platform/core/Engine.h"
#include "platform/core/EngineRunner.h"
#include "platform/core/Log.h"
#include "platform/core/RunMode.h"
#include "platform/services/Services.h"

using cd::AdService;
using cd::LogLevel;
using cd::Log::Count;

namespace {

constexpr double kStep = 0.1;

// Every scene carries its own AdService, as each scene file of the game does.
class Ads : public ::testing::Test {
 protected:
  // The network override and the log are process-wide, so both are set to a known state before the
  // engine exists to the tests: loading then doesn't depend on the machine's connection, and the
  // log counts start without lines from an earlier test.
  void SetUp() override {
    cd::Services::SetNetworkOverride(true);
    cd::Log::Clear();
    engine.SetSceneBuilder([](cd::Engine& e, int index) {
      e.CreateObject("Ads")->AddComponent<AdService>();
      e.CreateObject("Level " + std::to_string(index));
      return true;
    });
    engine.LoadSceneNow(0);
    engine.Frame(kStep);
    ads = AdService::Instance();
  }
  // An empty optional takes the override away again; it is static and would otherwise outlive this
  // fixture.
  void TearDown() override { cd::Services::SetNetworkOverride(std::nullopt); }

  // Runs whole frames, rounding up. The small margin absorbs the rounding error in t: ten
  // additions of 0.1 give slightly less than 1, so without it Run(1) would make eleven frames
  // instead of ten.
  void Run(double seconds) {
    for (double t = 0; t < seconds - 1e-9; t += kStep) engine.Frame(kStep);
  }

  cd::EngineRunner engine;
  AdService* ads = nullptr;
};

}  // namespace

TEST_F(Ads, OneInstanceLivesAcrossSceneLoads) {
  ASSERT_NE(ads, nullptr);
  EXPECT_TRUE(ads->gameObject().IsPersistent());
  // Every load builds another AdService through the scene builder, and scene 1 comes up twice, so
  // going back to a scene already visited is covered too.
  for (int scene : {1, 3, 1}) {
    engine.LoadScene(scene);
    engine.Frame(kStep);
    engine.Frame(kStep);
    EXPECT_EQ(AdService::Instance(), ads);
    std::vector<AdService*> all;
    engine.FindComponents(all);
    EXPECT_EQ(all.size(), 1u) << "the later scene's copy removed itself";
    EXPECT_NE(engine.Find("Level " + std::to_string(scene)), nullptr);
  }
  Run(2);
  EXPECT_TRUE(ads->InterstitialReady()) << "its loading went on through the loads";
}

TEST_F(Ads, ARequestWithNothingLoadedLogsAndShowsNothing) {
  // Only the 0.1 s frame of SetUp has run, far less than the 1.5 s a load takes, so neither ad can
  // be ready. An unchanged frame count shows that the requests don't run frames to wait for one.
  const auto frame = engine.time.frame;
  ads->ShowInterstitial();
  ads->ShowRewarded();
  EXPECT_EQ(engine.time.frame, frame);
  EXPECT_TRUE(cd::Log::Has(LogLevel::Info, "Interstitial ad requested."));
  EXPECT_TRUE(cd::Log::Has(LogLevel::Info, "Interstitial ad is not loaded yet."));
  EXPECT_TRUE(cd::Log::Has(LogLevel::Info, "Rewarded ad is not ready yet."));
  EXPECT_FALSE(ads->CurrentCard().up);
  EXPECT_FALSE(ads->HoldsGame());
  EXPECT_EQ(Count(LogLevel::Error, ""), 0);
}

TEST_F(Ads, ALoadedAdShowsAtOnceAndTheNextOneLoads) {
  Run(2);
  ASSERT_TRUE(ads->InterstitialReady());
  const auto frame = engine.time.frame;
  const double real = engine.time.realTime;
  ads->ShowInterstitial();
  EXPECT_EQ(engine.time.frame, frame) << "the call returns at once";
  EXPECT_EQ(engine.time.realTime, real);
  EXPECT_TRUE(ads->HoldsGame());
  EXPECT_FALSE(ads->CurrentCard().rewarded);
  EXPECT_FALSE(ads->CurrentCard().title.empty());
  EXPECT_TRUE(ads->CanCloseCard()) << "an interstitial closes at once";
  // Showing uses up the loaded ad; another must load before the next request can succeed.
  EXPECT_FALSE(ads->InterstitialReady());

  // A request made while a card is up is turned down with a log line, and one CloseCard is then
  // enough to release the game.
  ads->ShowRewarded();
  EXPECT_TRUE(cd::Log::Has(LogLevel::Info, "An ad is already showing."));
  ads->CloseCard();
  EXPECT_FALSE(ads->HoldsGame());
  Run(2);
  EXPECT_TRUE(ads->InterstitialReady());
}

TEST_F(Ads, TheRewardedCardRefusesAnEarlyClose) {
  Run(2);
  ads->ShowRewarded();
  ASSERT_TRUE(ads->CurrentCard().up);
  EXPECT_TRUE(ads->CurrentCard().rewarded);
  // No frame has run since the card came up, so the countdown still stands at its full 5 s.
  EXPECT_DOUBLE_EQ(ads->CurrentCard().secondsLeft, 5);
  ads->CloseCard();
  EXPECT_TRUE(ads->HoldsGame());
  EXPECT_TRUE(cd::Log::Has(LogLevel::Info, "The ad can be closed in 5 s."));

  engine.time.timeScale = 0;  // the game held: the countdown is real time
  Run(3);
  ads->CloseCard();
  EXPECT_TRUE(ads->HoldsGame());
  // Three of the five seconds have passed in thirty steps of 0.1, hence a tolerance instead of an
  // exact 2.
  EXPECT_NEAR(ads->CurrentCard().secondsLeft, 2, 1e-6);
  Run(2);
  ads->CloseCard();
  EXPECT_FALSE(ads->HoldsGame());
}

TEST_F(Ads, LoadingRetriesWithAGrowingWaitWithoutNetwork) {
  // The first try has been under way since SetUp but ends only at 1.5 s, so the network is gone in
  // time for that one to fail as well. The counts below rely on it.
  cd::Services::SetNetworkOverride(false);
  // Each try takes 1.5 s, then waits 2, 4, 8, 16 s: the fifth try ends at 1.5*5 + 30 = 37.5 s.
  Run(38);
  EXPECT_FALSE(ads->InterstitialReady());
  // The wait doubles after each failure, and each length must be logged exactly once; 32 s is the
  // wait that begins when the fifth try fails.
  for (int wait : {2, 4, 8, 16, 32})
    EXPECT_EQ(Count(LogLevel::Info, "Interstitial ad failed to load (no network); retrying in " +
                                        std::to_string(wait) + " s."),
              1)
        << wait;
  EXPECT_DOUBLE_EQ(ads->InterstitialRetryDelay(), 32);

  cd::Services::SetNetworkOverride(true);
  // The fifth try failed at about 37.5 s, so the sixth starts near 69.5 s and ends near 71 s. A
  // full wait and try counted from here, plus a little slack, reaches past that.
  Run(32 + 1.5 + 0.2);
  EXPECT_TRUE(ads->InterstitialReady());
  EXPECT_TRUE(ads->RewardedReady());
  // A successful load clears the wait, so a later failure doesn't carry on from 32 s.
  EXPECT_EQ(ads->InterstitialRetryDelay(), 0);
  EXPECT_EQ(Count(LogLevel::Error, ""), 0);
}

TEST_F(Ads, TheRetryWaitStopsGrowingAtItsCap) {
  cd::Services::SetNetworkOverride(false);
  ads->maxRetrySeconds = 6;
  // With the cap at 6 the waits are 2, 4, 6, 6, 6 where doubling would give 8 after the 4. The
  // tries end at 1.5, 5, 10.5, 18 and 25.5 s, and the run stops just after the fifth.
  Run(1.5 * 5 + 2 + 4 + 6 + 6 + 0.05);
  EXPECT_EQ(Count(LogLevel::Info, "Interstitial ad failed to load (no network); retrying in 6 s."),
            3);
  // Count matches part of a line, so this takes in all the waits: one of 2 s, one of 4 s and three
  // of 6 s.
  EXPECT_EQ(Count(LogLevel::Info, "Interstitial ad failed to load"), 5);
}

TEST_F(Ads, HeadlessRequestsAreLoggedAndNothingIsHeld) {
  cd::RunMode headless{.headless = true};
  engine.Provide(&headless);
  Run(2);
  ads->ShowInterstitial();
  ads->ShowRewarded();
  EXPECT_FALSE(ads->HoldsGame());
  EXPECT_TRUE(cd::Log::Has(LogLevel::Info, "Interstitial ad shown (headless: nothing is drawn)."));
  EXPECT_TRUE(cd::Log::Has(LogLevel::Info, "Rewarded ad shown (headless: nothing is drawn)."));
  // The engine holds a pointer to the local above and outlives this function, so the pointer is
  // withdrawn before the local goes.
  engine.Provide<cd::RunMode>(nullptr);
}
