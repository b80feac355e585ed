// Street-gang members: hits, death, money and the health reward, the behaviour chosen after the
// first hurt, their weight, their clothes, and the aiming mark.
#include <set>
#include <string>

#include "OnFootFixture.h"
#include "Scripts/AI Character control/AICharacter.h"
#include "Scripts/AI Character control/AIRandomCustomize.h"
#include "Scripts/AI Character control/AreaControl.h"
#include "Scripts/AI Character control/Crosshair.h"
#include "Scripts/OnFoot/TPSHurt.h"
#include "Scripts/OnFoot/TPScontrol.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Image.h"

namespace {

// The tests spawn members from the scene's template and hurt them in two ways: with real shots
// that need frames to arrive, or through Hit, which calls the trigger handler directly and takes
// effect at once.
struct Gang : OnFootFixture {
  /// A gang member spawned from the template at `at`, facing the player at the origin.
  AICharacter* Spawn(cd::Vec3 at = {0, 0, 4}) {
    cd::GameObject* g = engine.Spawn(*At("/Gang"), at, cd::EulerDegrees({0, 180, 0}));
    return g->GetComponent<AICharacter>();
  }
  // An empty reference counts as off, so a false result does not show that the object exists.
  static bool On(const cd::Ref<cd::GameObject>& o) { return o && o->ActiveInScene(); }
  void Hit(AICharacter* g) { g->OnTriggerEnter(Touch("Bullet", "Gun")); }
};

}  // namespace

TEST(GangReward, HealsThePlayerByTheTable) {
  // Health from 10 up gains 30 and is capped at 100, so 70 and 80 both end there. Values below 10
  // stay as they are: 5 remains 5, and a player at 0 or less is not revived. The two arrays are
  // read in step and need the same length.
  const int32_t before[] = {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 5, -10};
  const int32_t after[] = {0, 40, 50, 60, 70, 80, 90, 100, 100, 100, 100, 5, -10};
  for (size_t i = 0; i < std::size(before); ++i)
    EXPECT_EQ(AICharacter::HealthReward(before[i]), after[i]) << before[i];
}

TEST_F(Gang, FiveShotsKillAGangMemberThatDropsItsMoneyAndHealsThePlayer) {
  Load();
  AICharacter* g = Spawn();
  engine.Frame(kStep);
  // Starting at 60 shows how often the reward is paid: once gives 90, twice would give 100.
  TPSHurt::health = 60;
  // One shot per frame: the five bullets are all in before the first hurt flash is over.
  for (int i = 0; i < 5; ++i) {
    Get<TPScontrol>("/OnFootPlayer")->GunShoot();
    engine.Frame(kStep);
  }
  // Gives the last bullet time to arrive. Five hits of 10 use up the member's 50 health.
  Run(0.1);
  EXPECT_EQ(g->health, 0);
  EXPECT_TRUE(On(g->MoneyDropped));
  EXPECT_FALSE(On(g->WalkingPos));
  EXPECT_FALSE(On(g->HurtPos));
  EXPECT_FALSE(On(g->ShootPos));
  EXPECT_EQ(TPSHurt::health, 90);
  EXPECT_TRUE(g->gameObject().GetComponent<cd::Rigidbody>()->freeze);
  EXPECT_EQ(CountRoots("Blood"), 4) << "one per hit that did not kill";
  // Longer than the 1.5 s between a member's shots, so a fallen one that still fired would show up
  // in the bullet count.
  Run(2);
  EXPECT_EQ(g->ShootMode, 0) << "a gang member that fell in its first flash chooses nothing";
  EXPECT_EQ(CountRoots("GangBullet"), 0);
}

TEST_F(Gang, EveryHitOnTheFallenPaysTheRewardAgain) {
  Load();
  AICharacter* g = Spawn();
  engine.Frame(kStep);
  // A low start leaves room for three rewards before the cap: 10, 40, 70, 100.
  TPSHurt::health = 10;
  struct Step {
    int32_t gang, player;
  };
  // The member begins at 50. The fifth hit brings it to 0 and pays for the first time; the sixth
  // and seventh pay again. The eighth leaves its health at -20, so the count does not fall without
  // end.
  const Step steps[] = {{40, 10}, {30, 10},  {20, 10},   {10, 10},
                        {0, 40},  {-10, 70}, {-20, 100}, {-20, 100}};
  for (const Step& s : steps) {
    Hit(g);
    EXPECT_EQ(g->health, s.gang);
    EXPECT_EQ(TPSHurt::health, s.player) << "gang at " << s.gang;
  }
  // Hides the money by hand, so that only a further hit can bring it back.
  g->MoneyDropped->SetActive(false);
  Hit(g);
  EXPECT_TRUE(On(g->MoneyDropped)) << "shown again";
}

TEST_F(Gang, GunsHitByTriggerOrCollisionCarsOnlyByCollision) {
  Load();
  AICharacter* g = Spawn();
  engine.Frame(kStep);
  struct Case {
    bool trigger;
    const char* tag;
    bool hurts;
  };
  // Tags are matched exactly, so "gun" does nothing. The three cases that hurt take 30 of the 50
  // health, which keeps the member alive through the whole table.
  for (const Case& c : {Case{true, "Gun", true}, Case{false, "Gun", true}, Case{false, "Car", true},
                        Case{true, "Car", false}, Case{false, "AIGun", false},
                        Case{true, "TPSPerson", false}, Case{false, "gun", false}}) {
    const int32_t before = g->health;
    if (c.trigger)
      g->OnTriggerEnter(Touch("Thing", c.tag));
    else
      g->OnCollision(Touch("Thing", c.tag));
    EXPECT_EQ(before - g->health, c.hurts ? 10 : 0) << c.tag << (c.trigger ? " trigger" : "");
  }
}

TEST_F(Gang, ACarDrivingIntoAGangMemberHurtsIt) {
  Load();
  AICharacter* g = Spawn({30, 0, 6});
  cd::Rigidbody* car = Get<cd::Rigidbody>("/PlayerCar");
  engine.Frame(kStep);
  car->SetVelocity({0, 0, 5});
  // Stops at the first lost health. The car is then sent backwards, as a second contact would
  // spoil the exact count of 40.
  for (int i = 0; i < 100 && g->health == 50; ++i) engine.Frame(kStep);
  car->SetVelocity({0, 0, -5});
  Run(0.5);
  EXPECT_EQ(g->health, 40);
  // After half a second the hurt flash may be over or not, so either state is accepted.
  EXPECT_TRUE(On(g->HurtPos) || g->PlayingHurtAnim == 0);
}

TEST_F(Gang, AfterTheFirstHurtItShootsAtThePlayerOrRuns) {
  std::set<int> seen;
  // The behaviour after the first hurt is drawn at random, so seeds are tried until both outcomes
  // have been seen, at most 39 of them.
  for (uint64_t seed = 1; seed < 40 && seen.size() < 2; ++seed) {
    // Each seed needs a clean world: old objects, static state and log lines go first. The
    // generator is seeded before loading, so that everything drawn afterwards repeats for that
    // seed.
    engine.DestroyAll();
    cd::GameState::ResetAll();
    cd::Log::Clear();
    engine.random.Seed(seed);
    Load();
    AICharacter* g = Spawn();
    cd::Animator* anim = g->gameObject().GetComponent<cd::Animator>();
    engine.Frame(kStep);
    EXPECT_FLOAT_EQ(anim->GetFloat("Forward"), 0.35f) << "strolls until hurt";
    Hit(g);
    EXPECT_TRUE(On(g->HurtPos));
    EXPECT_EQ(g->PlayingHurtAnim, 1);
    EXPECT_TRUE(Get<cd::AudioSource>("/OnFootPlayer/GangCry")->IsPlaying());
    // Just outlasts the hurt flash. The mode is chosen when the flash ends, not at the hit.
    Run(0.16);
    EXPECT_EQ(g->PlayingHurtAnim, 0);
    EXPECT_FALSE(On(g->HurtPos));
    ASSERT_TRUE(g->ShootMode == 1 || g->ShootMode == 2);
    EXPECT_TRUE(cd::Log::Has(cd::LogLevel::Info, std::to_string(g->ShootMode)));
    seen.insert(g->ShootMode);
    engine.Frame(kStep);  // the frame tick shows the mode
    if (g->ShootMode == 2) {
      EXPECT_FLOAT_EQ(anim->GetFloat("Forward"), 0.75f);
      // Covers two shot intervals of 1.5 s with a little to spare, so a runner that fired even
      // once would be noticed.
      Run(3.2);
      EXPECT_EQ(CountRoots("GangBullet"), 0) << "a runner never shoots";
      EXPECT_EQ(TPSHurt::health, 100);
      continue;
    }
    EXPECT_EQ(CountRoots("GangBullet"), 1) << "the first shot at once";
    EXPECT_FALSE(g->GunShoot->IsPlaying()) << "without the shot sound";
    EXPECT_TRUE(On(g->ShootPos));
    EXPECT_FALSE(On(g->WalkingPos));
    // It turns toward the player: facing -z from (0, 0, 4) toward the origin.
    At("/OnFootPlayer")->SetPosition({4, 0, 4});
    // With the player at (4, 0, 4) and the member at (0, 0, 4), the direction between them is +x,
    // so forward x must be 1 after a single frame.
    engine.Frame(kStep);
    EXPECT_NEAR(g->gameObject().Forward().x, 1, 1e-3);
    // Puts the player back in front of the member; the damage check below needs the bullets to
    // reach it.
    At("/OnFootPlayer")->SetPosition({0, 0, 0});
    Run(1.5);
    EXPECT_EQ(CountRoots("GangBullet"), 2) << "one shot per 1.5 s";
    EXPECT_TRUE(g->GunShoot->IsPlaying());
    EXPECT_LT(TPSHurt::health, 100) << "the gang's bullets reach the player";
    // Once the member is down, the loop ends at its next wake-up.
    for (int i = 0; i < 5; ++i) Hit(g);
    // Two more intervals pass and the count stays at 2: the earlier bullets are still there and no
    // third has joined them.
    Run(3.2);
    EXPECT_EQ(CountRoots("GangBullet"), 2);
  }
  // Fails if the seeds ran out with only one behaviour seen.
  EXPECT_EQ(seen, (std::set<int>{1, 2}));
}

TEST_F(Gang, HeavyWhileThePlayerWalksLightWhileItDrives) {
  Load();
  AICharacter* standing = Spawn({-5, 0, 4});
  AICharacter* fallen = Spawn({5, 0, 4});
  engine.Frame(kStep);
  for (int i = 0; i < 5; ++i) Hit(fallen);
  engine.Frame(kStep);
  auto mass = [](AICharacter* g) { return g->gameObject().GetComponent<cd::Rigidbody>()->mass; };
  // The static reference must point to the player object, since the weight follows that object
  // being switched on or off below.
  EXPECT_EQ(AreaControl::OnFootStatic.get(), At("/OnFootPlayer"));
  EXPECT_EQ(mass(standing), 250);
  EXPECT_EQ(mass(fallen), 250);
  At("/OnFootPlayer")->SetActive(false);  // the player got into the car
  engine.Frame(kStep);
  EXPECT_EQ(mass(standing), 25);
  // The fallen change weight too, so a body on the road is just as light for a driving player.
  EXPECT_EQ(mass(fallen), 25);
  // Switching back shows that the weight is kept up from frame to frame and not set once.
  At("/OnFootPlayer")->SetActive(true);
  engine.Frame(kStep);
  EXPECT_EQ(mass(standing), 250);
}

// Clothes ------------------------------------------------------------------------------------

TEST_F(Gang, ClothesShowOneModelOfEachListAndPaintFromTheFiveColours) {
  Load();
  std::set<std::string> shirts, pants;
  // With five colours drawn evenly, one given colour is missing after 60 draws about 1.5 times in
  // a million (0.8 to the power 60), so the demand for all five below is practically stable.
  for (int i = 0; i < 60; ++i) {
    cd::GameObject* g = &Spawn()->gameObject();
    engine.Frame(kStep);
    auto* c = g->GetComponent<AIRandomCustomize>();
    // Counts the objects' own switches; exactly one per list may be on.
    auto count = [](const std::vector<cd::Ref<cd::GameObject>>& l) {
      int n = 0;
      for (const auto& o : l) n += o->ActiveSelf();
      return n;
    };
    EXPECT_EQ(count(c->ShirtType), 1);
    EXPECT_EQ(count(c->PantType), 1);
    EXPECT_EQ(count(c->HeadWear), 1);
    cd::MeshRenderer* a = c->ShirtObj[0].get();
    cd::MeshRenderer* b = c->ShirtObj[1].get();
    EXPECT_TRUE(a->visible && b->visible);
    ASSERT_TRUE(a->material);
    EXPECT_EQ(a->material, b->material) << "all shirt surfaces get the same colour";
    shirts.insert(a->material->name);
    pants.insert(c->PantObj[0]->material->name);
    for (cd::GameObject* r : engine.Roots())
      if (r->name == "Gang") engine.Destroy(r);
    engine.Frame(kStep);
  }
  EXPECT_EQ(shirts.size(), 5u);
  EXPECT_EQ(pants.size(), 5u);
  EXPECT_EQ(cd::Log::Count(cd::LogLevel::Error, ""), 0);
}

TEST_F(Gang, ShortColourListsAreNeverReadPast) {
  Load();
  AIRandomCustomize* pattern = Get<AIRandomCustomize>("/Gang");
  // A copy, because the loop overwrites the template's list while the cases are built from these
  // entries. Members spawned afterwards take the list the template has at that moment.
  const auto full = pattern->ShirtColor;  // Red, Green, Blue, Black, White
  struct Case {
    std::vector<std::shared_ptr<cd::Material>> colours;
    std::set<std::string> allowed;  // empty: the surfaces keep what they had
    bool complaint;
  };
  const auto extra = cd::Material::Make({1, 1, 0, 1});
  // Empty slots are skipped and the valid ones still used: with slots 1 and 3 empty, Red, Blue and
  // White remain. Fewer than five usable colours bring a complaint, while a sixth entry is ignored
  // silently.
  const Case cases[] = {
      {{full[0], full[1], full[2]}, {"Red", "Green", "Blue"}, true},
      {{full[0], nullptr, full[2], nullptr, full[4]}, {"Red", "Blue", "White"}, true},
      {{full[3]}, {"Black"}, true},
      {{}, {}, true},
      {{nullptr, nullptr}, {}, true},
      {{full[0], full[1], full[2], full[3], full[4], extra},
       {"Red", "Green", "Blue", "Black", "White"},
       false},  // only the first five are drawn from
  };
  for (const Case& c : cases) {
    pattern->ShirtColor = c.colours;
    pattern->ShirtType.clear();  // an empty model list shows nothing and reads nothing
    cd::Log::Clear();
    std::set<std::string> seen;
    // The count must match the 40 complaints expected below, one for each member spawned.
    for (int i = 0; i < 40; ++i) {
      AICharacter* g = Spawn();
      engine.Frame(kStep);
      cd::MeshRenderer* shirt =
          g->gameObject().FindChild("ShirtA")->GetComponent<cd::MeshRenderer>();
      if (shirt->material) seen.insert(shirt->material->name);
      engine.Destroy(&g->gameObject());
      engine.Frame(kStep);
    }
    EXPECT_EQ(seen, c.allowed) << c.colours.size() << " entries";
    EXPECT_EQ(cd::Log::Count(cd::LogLevel::Error, "AIRandomCustomize on /Gang: ShirtColor"),
              c.complaint ? 40 : 0)
        << "one line per gang member, naming it";
    // The pants list was left whole, and a short shirt list must not be blamed on it.
    EXPECT_EQ(cd::Log::Count(cd::LogLevel::Error, "PantColor"), 0);
  }
}

// The aiming mark ----------------------------------------------------------------------------

TEST_F(Gang, TheAimingMarkIsRedWhileAGangMemberOrACarStaysInTheLineOfFire) {
  Load();
  Crosshair* aim = Get<Crosshair>("/Aim");
  cd::Image* mark = Get<cd::Image>("/Hud/Mark");
  const cd::Color red{1, 0, 0, 1}, white{1, 1, 1, 1};
  // Objects with other tags neither turn the mark red nor, on leaving, turn it white again.
  aim->OnTriggerStay(Touch("Lamp", "Untagged"));
  EXPECT_EQ(mark->colour, white);
  aim->OnTriggerStay(Touch("Gang", "AIPerson"));
  EXPECT_EQ(mark->colour, red);
  aim->OnTriggerLeave(Touch("Lamp", "Untagged"));
  EXPECT_EQ(mark->colour, red);
  // Two in the volume: one leaving turns it white until the other is reported staying again.
  aim->OnTriggerStay(Touch("Taxi", "Car"));
  aim->OnTriggerLeave(Touch("Gang", "AIPerson"));
  EXPECT_EQ(mark->colour, white);
  // The mark keeps no count of who is in the volume; the last event that matters decides. The
  // repeated stay events are what bring the red back.
  aim->OnTriggerStay(Touch("Taxi", "Car"));
  EXPECT_EQ(mark->colour, red);
}
