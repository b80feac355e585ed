// The showroom's wallet from a fresh install: the starting coins, the locks over the cars not yet
// bought, a purchase that takes the last coin, one that is a coin short, and what the stored
// settings hold when the app is started again.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>

#include "tests/common/Runner.h"
#include "PlayedGame.h"
#include "platform/audio/AudioSource.h"
#include "platform/storage/StoredSettings.h"

namespace {

const std::string kWallet = "/Canvas/CarSelect/Wallet/Coins";
std::string Lock(int car) {
  return "/Canvas/CarSelect/Car" + std::to_string(car) + "Buttons/Lock";
}

// Runs the citydrive binary to its end; the exit code, with standard output and error in `out`.
int Citydrive(const std::string& args, std::string& out) {
  const cd::test::RunnerOutcome r = cd::test::RunRunner(args);
  out += r.out;
  return r.exitCode;
}

const nlohmann::json* Object(const nlohmann::json& dump, const std::string& path) {
  for (const auto& o : dump["objects"])
    if (o["path"] == path) return &o;
  return nullptr;
}

using Wallet = PlayedGame;

TEST_F(Wallet, AFreshInstallGetsTenThousandCoinsAndEveryCarButTheFirstIsLocked) {
  const auto data = DataDir();
  Start(data.string());
  Open(kMenu);
  cd::StoredSettings& store = game->store();
  EXPECT_EQ(Text(kWallet), "$10,000");
  EXPECT_EQ(store.GetInt("coins"), 10000);
  EXPECT_EQ(store.GetInt("FirstTimePlay"), 1);
  // Car 0 comes with the game: its button group has no lock at all.
  EXPECT_EQ(engine().FindPath("/Canvas/CarSelect/Car0Buttons/Lock"), nullptr);
  for (int car = 1; car <= 3; ++car) EXPECT_TRUE(At(Lock(car))->ActiveSelf()) << Lock(car);
  for (int race = 1; race <= 3; ++race) {
    const std::string lock = "/Canvas/CarSelect/Races/Race" + std::to_string(race) + "/Lock";
    EXPECT_TRUE(At(lock)->ActiveSelf()) << lock;
  }

  // The Cruiser costs 15000. One coin short: the refusal sound, and nothing else changes. The
  // wallet is read when the showroom opens, so the menu is opened again after the coins change.
  store.SetInt("coins", 14999);
  Open(kMenu);
  EXPECT_EQ(Text(kWallet), "$14,999");
  Call("/Menu:MenuManager.SelectCar(1)");
  Press("/Canvas/CarSelect/Car1Buttons/Lock/Buy");
  EXPECT_TRUE(Get<cd::AudioSource>("/Menu/Refused")->IsPlaying());
  EXPECT_FALSE(Get<cd::AudioSource>("/Menu/Bought")->IsPlaying());
  EXPECT_EQ(Text(kWallet), "$14,999");
  EXPECT_EQ(store.GetInt("coins"), 14999);
  EXPECT_EQ(store.GetInt("Car2Status"), 0);
  EXPECT_TRUE(Shown(Lock(1)));

  // Exactly the price is enough, and leaves an empty wallet.
  store.SetInt("coins", 15000);
  Open(kMenu);
  Call("/Menu:MenuManager.SelectCar(1)");
  Press("/Canvas/CarSelect/Car1Buttons/Lock/Buy");
  EXPECT_TRUE(Get<cd::AudioSource>("/Menu/Bought")->IsPlaying());
  EXPECT_EQ(Text(kWallet), "$0");
  EXPECT_FALSE(Shown(Lock(1)));
  EXPECT_EQ(store.GetInt("Car2Status"), 1);
  EXPECT_EQ(cd::Log::Count(cd::LogLevel::Error, ""), 0);
  Close();

  // The app again, as a new process on the same data folder. The starting coins are not granted
  // a second time although the wallet is empty, and the Cruiser stays bought.
  const auto dump = data / "dump.json";
  const auto events = data / "events.json";
  std::ofstream(events) << R"json([
    {"frame": 2, "press": "/Canvas/StartScreen/Play"},
    {"frame": 3, "call": "/Menu:MenuManager.SelectCar(1)"}
  ])json";
  std::string out;
  ASSERT_EQ(Citydrive("--headless --scene 1 --frames 5 --data-dir " + data.string() + " --events " +
                          events.string() + " --dump " + dump.string(),
                      out),
            0)
      << out;
  EXPECT_EQ(out.find("error "), std::string::npos) << out;
  const nlohmann::json j = nlohmann::json::parse(std::ifstream(dump));
  EXPECT_EQ(j["settings"]["coins"], 0);
  EXPECT_EQ(j["settings"]["FirstTimePlay"], 1);
  EXPECT_EQ(j["settings"]["Car2Status"], 1);
  EXPECT_FALSE(j["settings"].contains("Car3Status"));
  ASSERT_NE(Object(j, kWallet), nullptr);
  EXPECT_EQ((*Object(j, kWallet))["text"], "$0");
  ASSERT_NE(Object(j, Lock(1)), nullptr);
  EXPECT_EQ((*Object(j, "/Canvas/CarSelect/Car1Buttons"))["active"], true);
  EXPECT_EQ((*Object(j, Lock(1)))["active"], false);
}

}  // namespace
