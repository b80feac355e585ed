// The garage: the starting coins, the wallet's money text, car and race locks, and purchases.
#include <gtest/gtest.h>

#include "Scripts/Garage/LockedCars.h"
#include "platform/audio/Audio.h"
#include "platform/core/Engine.h"
#include "platform/core/EngineRunner.h"
#include "platform/core/GameState.h"
#include "platform/core/Log.h"
#include "platform/storage/StoredSettings.h"
#include "platform/ui/Label.h"

namespace {

// A showroom with four cars priced 0, 3000, 5000, 9000 and three races.
struct Garage : ::testing::Test {
  // Installs the builder without loading anything, so a test can fill the store first and then
  // call Open, which is when the garage reads it.
  void SetUp() override {
    cd::GameState::ResetAll();
    cd::Log::Clear();
    audio->Attach(engine);
    engine.Provide(store.get());
    engine.SetSceneBuilder([this](cd::Engine&, int) {
      Build();
      return true;
    });
  }
  // The objects are destroyed while the audio is still attached and the store still exists. Both
  // members are declared after engine and would otherwise be gone before it.
  void TearDown() override {
    engine.DestroyAll();
    audio->Detach();
  }
  // Lock objects are created active, which stands for locked; start-up has to switch off the ones
  // that are owned. The two state lists have one entry per lock, and Price has one per car.
  void Build() {
    garage = engine.CreateObject("Garage")->AddComponent<LockedCars>();
    garage->TotalPointsText = engine.CreateObject("Wallet")->AddComponent<cd::Label>();
    for (int i = 0; i < 4; ++i)
      garage->CarLockedBTN.push_back(engine.CreateObject("CarLock" + std::to_string(i)));
    for (int i = 0; i < 3; ++i)
      garage->RaceLockedObj.push_back(engine.CreateObject("RaceLock" + std::to_string(i)));
    garage->CarUnlockedOrNot = {0, 0, 0, 0};
    garage->RaceCompletedOrNot = {0, 0, 0};
    garage->Price = {0, 3000, 5000, 9000};
    garage->CarBoughtAudio = Sound("Bought", "coin");
    garage->NotEnoughMoneyAudio = Sound("Refused", "refuse");
  }
  cd::AudioSource* Sound(const char* name, const char* synth) {
    auto* s = engine.CreateObject(name)->AddComponent<cd::AudioSource>();
    s->clip = cd::AudioClip::Make(synth);
    return s;
  }
  // Each call is a new visit: the scene is rebuilt, garage points at the new component, and just
  // the store carries over. The frame activates the component, which reads the store.
  void Open() {
    engine.LoadSceneNow(1);
    engine.Frame(0.02);
  }
  // A player who has played before, with this many coins.
  void Returning(int coins) {
    // This flag marks the starting coins as already granted. Without it, opening the garage would
    // overwrite the coins given on the next line.
    store->SetInt("FirstTimePlay", 1);
    store->SetInt("coins", coins);
  }
  bool Locked(const std::string& name) const { return engine.FindPath("/" + name)->ActiveSelf(); }
  std::string Wallet() const { return garage->TotalPointsText->text; }
  bool Bought() const { return garage->CarBoughtAudio->IsPlaying(); }
  bool Refused() const { return garage->NotEnoughMoneyAudio->IsPlaying(); }

  cd::EngineRunner engine;
  std::unique_ptr<cd::StoredSettings> store = cd::StoredSettings::InMemory();
  std::unique_ptr<cd::Audio> audio = cd::Audio::CreateSilent();
  LockedCars* garage = nullptr;
};

TEST_F(Garage, FirstPlayGrantsTheStartingCoinsOverAnyStoredWallet) {
  // The grant replaces the stored amount instead of adding to it, so the result is 10000 and not
  // 10040.
  store->SetInt("coins", 40);  // coins picked up before the showroom ever opened
  Open();
  EXPECT_EQ(Wallet(), "$10,000");
  EXPECT_EQ(garage->TotalPoints, 10000);
  // The plain string has no dollar sign or comma; those belong to the label alone.
  EXPECT_EQ(garage->TotalPointStr, "10000");
  EXPECT_EQ(store->GetInt("coins"), 10000);
  EXPECT_EQ(store->GetInt("FirstTimePlay"), 1);
  EXPECT_EQ(garage->FirstTime, 1);
  // Even the first car, priced 0, stays locked until it is bought.
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(Locked("CarLock" + std::to_string(i))) << i;
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(Locked("RaceLock" + std::to_string(i))) << i;
}

TEST_F(Garage, TheStartingCoinsAreGrantedOnlyOnce) {
  Open();
  // An empty wallet alone must not bring a new grant. The stored FirstTimePlay of 1 is what
  // prevents it.
  store->SetInt("coins", 0);  // all spent
  Open();
  EXPECT_EQ(Wallet(), "$0");
  EXPECT_EQ(store->GetInt("coins"), 0);
}

TEST_F(Garage, OnlyAStoredOneCountsAsBoughtOrWon) {
  Returning(500);
  const int status[] = {1, 2, 0, -1};  // 0 stands for a key never written
  // Keys count from one and slots from zero, so slot 0 is stored under Car1Status. The test for
  // zero leaves slot 2 without a key.
  for (int i = 0; i < 4; ++i)
    if (status[i]) store->SetInt("Car" + std::to_string(i + 1) + "Status", status[i]);
  store->SetInt("Race1", 2);
  store->SetInt("Race2", 1);
  Open();
  EXPECT_FALSE(Locked("CarLock0"));
  EXPECT_TRUE(Locked("CarLock1"));
  EXPECT_TRUE(Locked("CarLock2"));
  EXPECT_TRUE(Locked("CarLock3"));
  EXPECT_TRUE(Locked("RaceLock0"));
  EXPECT_FALSE(Locked("RaceLock1"));
  EXPECT_TRUE(Locked("RaceLock2"));
  // The lists keep the stored numbers as they are, including 2 and -1, although just a 1 opens a
  // lock.
  EXPECT_EQ(garage->CarUnlockedOrNot, (std::vector<int32_t>{1, 2, 0, -1}));
  EXPECT_EQ(garage->RaceCompletedOrNot, (std::vector<int32_t>{2, 1, 0}));
}

// One comma goes before the last three digits from 1,000 up to 999,999. Smaller and negative
// amounts get none, and neither does 1000000.
TEST_F(Garage, ShowsTheWalletAsMoney) {
  struct Case {
    int coins;
    const char* text;
  } cases[] = {{0, "$0"},        {950, "$950"},      {999, "$999"},        {1000, "$1,000"},
               {4500, "$4,500"}, {10000, "$10,000"}, {999999, "$999,999"}, {1000000, "$1000000"},
               {-50, "$-50"}};
  for (const Case& c : cases) {
    Returning(c.coins);
    Open();
    EXPECT_EQ(Wallet(), c.text) << c.coins;
  }
}

// The price check is inclusive: 3000 coins pay for a car of 3000 and leave 0. The new amount has
// to reach the label, the string and the store together, and slot 1 is recorded as Car2Status.
TEST_F(Garage, AWalletOfExactlyThePriceBuysTheCar) {
  Returning(3000);
  Open();
  garage->BuyThisCar(1);
  EXPECT_EQ(Wallet(), "$0");
  EXPECT_EQ(garage->TotalPointStr, "0");
  EXPECT_EQ(store->GetInt("coins"), 0);
  EXPECT_EQ(store->GetInt("Car2Status"), 1);
  EXPECT_FALSE(Locked("CarLock1"));
  EXPECT_TRUE(Bought());
  EXPECT_FALSE(Refused());

  Open();  // the purchase lasts
  EXPECT_FALSE(Locked("CarLock1"));
  EXPECT_TRUE(Locked("CarLock2"));
}

TEST_F(Garage, EachSlotStoresItsOwnStatusKey) {
  Returning(100000);
  Open();
  for (int slot = 0; slot < 4; ++slot) garage->BuyThisCar(slot);
  for (int slot = 0; slot < 4; ++slot)
    EXPECT_EQ(store->GetInt("Car" + std::to_string(slot + 1) + "Status"), 1) << slot;
  // The four prices, 0 + 3000 + 5000 + 9000, come to 17000. The free car goes through the same
  // purchase and gets its key too.
  EXPECT_EQ(store->GetInt("coins"), 100000 - 17000);
  EXPECT_EQ(Wallet(), "$83,000");
}

TEST_F(Garage, OneCoinShortPlaysTheRefusalAndChangesNothing) {
  Returning(2999);
  Open();
  garage->BuyThisCar(1);
  EXPECT_TRUE(Refused());
  EXPECT_FALSE(Bought());
  EXPECT_EQ(Wallet(), "$2,999");
  EXPECT_EQ(garage->TotalPoints, 2999);
  EXPECT_EQ(store->GetInt("coins"), 2999);
  // A refused purchase writes no status key at all, not even a zero.
  EXPECT_FALSE(store->HasKey("Car2Status"));
  EXPECT_TRUE(Locked("CarLock1"));
}

TEST_F(Garage, ASlotWithoutStatusKeyOrPriceIsRefusedBeforePaying) {
  Returning(50000);
  Open();
  // The lists are changed after start-up, so the purchase itself has to check the slot. Slot 4 has
  // a lock but no status key, -1 is below the list, and slot 3 has a key but no price.
  garage->Price = {0, 3000, 5000};                                  // slot 3 has lost its price
  garage->CarLockedBTN.push_back(engine.CreateObject("CarLock4"));  // a fifth car: no status key
  struct Case {
    int slot;
    const char* says;
  } cases[] = {{4, "car slot 4"}, {-1, "car slot -1"}, {3, "car slot 3"}};
  for (const Case& c : cases) {
    // Clearing the log per case lets the counts below show exactly one error for this slot, and
    // that it names the slot.
    cd::Log::Clear();
    garage->BuyThisCar(c.slot);
    EXPECT_EQ(cd::Log::Count(cd::LogLevel::Error, ""), 1) << c.slot;
    EXPECT_EQ(cd::Log::Count(cd::LogLevel::Error, c.says), 1) << c.slot;
  }
  EXPECT_EQ(garage->TotalPoints, 50000);
  EXPECT_EQ(store->GetInt("coins"), 50000);
  EXPECT_EQ(Wallet(), "$50,000");
  EXPECT_FALSE(Bought());
  // The refusal sound belongs to a lack of coins; a bad slot gives an error line and no sound.
  EXPECT_FALSE(Refused());
  EXPECT_FALSE(store->HasKey("Car4Status"));
  EXPECT_TRUE(Locked("CarLock3"));
  EXPECT_TRUE(Locked("CarLock4"));
}

TEST_F(Garage, ShortStateListsAreReportedAndStillShowTheStoredState) {
  Returning(0);
  store->SetInt("Car3Status", 1);
  store->SetInt("Race3", 1);
  // Replaces the fixture's builder before Open, so start-up meets a car list with no entries and a
  // race list with one entry for three races. The locks must then follow the store, not the lists:
  // Car3Status opens CarLock2.
  engine.SetSceneBuilder([this](cd::Engine&, int) {
    Build();
    garage->CarUnlockedOrNot.clear();
    garage->RaceCompletedOrNot = {0};
    return true;
  });
  Open();
  EXPECT_EQ(cd::Log::Count(cd::LogLevel::Error, "CarUnlockedOrNot"), 1);
  EXPECT_EQ(cd::Log::Count(cd::LogLevel::Error, "RaceCompletedOrNot"), 1);
  EXPECT_FALSE(Locked("CarLock2"));
  EXPECT_TRUE(Locked("CarLock3"));
  EXPECT_FALSE(Locked("RaceLock2"));
}

}  // namespace
