// Sound sources and the global pause, on the silent backend (which keeps the same states and
// times as the real one) and once through OpenAL rendering into memory.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "platform/audio/Audio.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/EngineRunner.h"
#include "platform/core/Log.h"

using cd::Audio;
using cd::AudioClip;
using cd::AudioSource;

namespace {

constexpr double kStep = 0.02;

class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cd::Log::Clear();
    audio = Audio::CreateSilent();
    audio->Attach(engine);
    engine.Frame(kStep);  // the first frame has a step of 0
  }

  AudioSource* Source(const char* name, const char* synth, bool loop = false) {
    AudioSource* s = engine.CreateObject(name)->AddComponent<AudioSource>();
    s->clip = AudioClip::Make(synth);
    s->loop = loop;
    engine.Frame(kStep);
    return s;
  }
  // Frames until the source stops (at most `limit` seconds); the real time that took.
  double PlayTime(AudioSource* s, double limit = 10) {
    double t = 0;
    while (s->IsPlaying() && t < limit) {
      engine.Frame(kStep);
      t += kStep;
    }
    return t;
  }

  cd::EngineRunner engine;  // declared first: the service goes before the engine
  std::unique_ptr<Audio> audio;
};

}  // namespace

TEST_F(AudioTest, PlayPauseStopAndLoop) {
  AudioSource* s = Source("Horn", "horn");
  EXPECT_FALSE(s->IsPlaying());
  s->Play();
  EXPECT_TRUE(s->IsPlaying());
  for (int i = 0; i < 5; ++i) engine.Frame(kStep);
  const double at = s->Position();
  EXPECT_NEAR(at, 4 * kStep, 1e-9) << "time counts from the frame after Play";

  s->Pause();
  EXPECT_FALSE(s->IsPlaying());
  EXPECT_TRUE(s->IsPaused());
  for (int i = 0; i < 5; ++i) engine.Frame(kStep);
  EXPECT_EQ(s->Position(), at);
  s->UnPause();
  EXPECT_TRUE(s->IsPlaying());
  engine.Frame(kStep);
  EXPECT_GT(s->Position(), at);

  s->Stop();
  EXPECT_FALSE(s->IsPlaying());
  EXPECT_EQ(audio->VoiceCount(), 0u);
  s->UnPause();
  EXPECT_FALSE(s->IsPlaying()) << "only a paused source goes on";

  s->loop = true;
  s->Play();
  EXPECT_NEAR(PlayTime(s, 5 * s->clip->Length()), 5 * s->clip->Length(), kStep)
      << "a loop plays until stopped";
  EXPECT_TRUE(s->IsPlaying());
}

TEST_F(AudioTest, AOneShotEndsAfterItsLengthInRealTime) {
  AudioSource* s = Source("Crash", "crash");
  const double length = s->clip->Length();
  s->Play();
  EXPECT_NEAR(PlayTime(s), length, kStep + 1e-9);
  EXPECT_EQ(audio->VoiceCount(), 0u);

  engine.time.timeScale = 0;  // the game frozen after a crash: sounds still run their course
  s->Play();
  EXPECT_NEAR(PlayTime(s), length, kStep + 1e-9);
  engine.time.timeScale = 1;

  s->pitch = 2;
  s->Play();
  EXPECT_NEAR(PlayTime(s), length / 2, kStep + 1e-9) << "a higher pitch plays faster";
  s->pitch = 1;

  s->PlayOneShot();
  s->PlayOneShot();
  EXPECT_EQ(audio->VoiceCount(), 2u);
  EXPECT_FALSE(s->IsPlaying()) << "extra one-shots are not the source's own playing";
  for (double t = 0; t < length + 2 * kStep; t += kStep) engine.Frame(kStep);
  EXPECT_EQ(audio->VoiceCount(), 0u);
}

TEST_F(AudioTest, TheGlobalPauseHoldsAllButThoseThatIgnoreIt) {
  AudioSource* music = Source("Engine", "engine", true);
  AudioSource* sting = Source("CrashSound", "crash");
  AudioSource* coin = Source("Coin", "coin");
  sting->ignorePause = true;
  music->Play();
  sting->Play();
  coin->Play();
  engine.Frame(kStep);
  engine.Frame(kStep);

  audio->SetPaused(true);
  EXPECT_TRUE(audio->IsPaused());
  const double musicAt = music->Position(), coinAt = coin->Position();
  const double stingLeft = PlayTime(sting);
  EXPECT_NEAR(stingLeft, sting->clip->Length() - kStep, kStep + 1e-9) << "ignores the pause";
  EXPECT_EQ(music->Position(), musicAt);
  EXPECT_EQ(coin->Position(), coinAt);
  EXPECT_TRUE(music->IsPlaying()) << "held by the global pause, still playing";
  EXPECT_TRUE(coin->IsPlaying());

  coin->Play();  // started during the pause: held from the start
  engine.Frame(kStep);
  EXPECT_EQ(coin->Position(), 0);

  audio->SetPaused(false);
  EXPECT_NEAR(PlayTime(coin), coin->clip->Length(), kStep + 1e-9);
  EXPECT_GT(music->Position(), musicAt);
}

TEST_F(AudioTest, LeavingTheSceneStops) {
  AudioSource* s = Source("Walk", "footstep", true);
  s->Play();
  engine.Frame(kStep);
  s->gameObject().SetActive(false);
  EXPECT_FALSE(s->IsPlaying());
  EXPECT_EQ(audio->VoiceCount(), 0u);
  s->Play();
  EXPECT_FALSE(s->IsPlaying()) << "an inactive object plays nothing";

  s->playOnActivate = true;
  s->gameObject().SetActive(true);
  engine.Frame(kStep);
  EXPECT_TRUE(s->IsPlaying()) << "plays again each time it becomes active";

  cd::GameObject* parent = engine.CreateObject("Car");
  s->gameObject().SetParent(parent);
  parent->SetActive(false);
  EXPECT_FALSE(s->IsPlaying()) << "a parent switched off silences it too";

  parent->SetActive(true);
  engine.Frame(kStep);
  s->PlayOneShot();
  engine.Destroy(parent);
  engine.Frame(kStep);
  EXPECT_EQ(audio->VoiceCount(), 0u);

  AudioSource* empty = engine.CreateObject("Silent")->AddComponent<AudioSource>();
  engine.Frame(kStep);
  empty->Play();
  empty->Play();
  EXPECT_FALSE(empty->IsPlaying());
  EXPECT_EQ(cd::Log::Count(cd::LogLevel::Error, "AudioSource of /Silent has no clip"), 1);
}

TEST(AudioClipTest, EverySoundIsMadeAndLoopsJoin) {
  cd::Log::Clear();
  for (std::string_view name : AudioClip::SynthNames()) {
    SCOPED_TRACE(std::string(name));
    auto clip = AudioClip::Make(std::string(name));
    const auto& pcm = clip->Samples();
    ASSERT_GT(pcm.size(), size_t(AudioClip::kSampleRate / 50));
    int peak = 0;
    double energy = 0;
    int maxStep = 0;
    for (size_t i = 0; i < pcm.size(); ++i) {
      peak = std::max(peak, std::abs(int(pcm[i])));
      energy += double(pcm[i]) * pcm[i];
      if (i) maxStep = std::max(maxStep, std::abs(pcm[i] - pcm[i - 1]));
    }
    EXPECT_NEAR(peak, 0.9 * 32767, 2) << "levelled to its volume";
    EXPECT_GT(std::sqrt(energy / double(pcm.size())), 300) << "not silent";
    if (name == "engine" || name == "skid") {
      EXPECT_LE(std::abs(pcm.back() - pcm.front()), maxStep) << "the loop joins without a click";
    }
  }
  EXPECT_EQ(cd::Log::Count(cd::LogLevel::Error, ""), 0);

  EXPECT_NEAR(AudioClip::Make("engine", 2)->Length(), 2, 0.05);
  EXPECT_NEAR(AudioClip::Make("horn", 1.5f)->Length(), 1.5, 0.001);

  auto wrong = AudioClip::Make("kazoo");
  EXPECT_GT(wrong->Length(), 0);
  EXPECT_EQ(cd::Log::Count(cd::LogLevel::Error, "unknown synth \"kazoo\""), 1);
}

// The real backend, rendering into memory: a playing horn is heard, the global pause and Stop
// silence it.
TEST(AudioOpenAL, APlayingHornIsHeardAndPauseSilencesIt) {
  cd::EngineRunner engine;
  auto audio = Audio::CreateLoopback(44100);
  if (!audio) GTEST_SKIP() << "no OpenAL loopback rendering here";
  audio->Attach(engine);
  AudioSource* horn = engine.CreateObject("Horn")->AddComponent<AudioSource>();
  horn->clip = AudioClip::Make("horn", 2);
  engine.Frame(kStep);

  std::vector<int16_t> buffer(2 * 4410);
  auto rms = [&] {
    audio->RenderLoopback(buffer.data(), 4410);
    double e = 0;
    for (int16_t s : buffer) e += double(s) * s;
    return std::sqrt(e / double(buffer.size()));
  };
  EXPECT_LT(rms(), 1) << "nothing plays yet";
  horn->Play();
  engine.Frame(kStep);
  EXPECT_GT(rms(), 1000);
  audio->SetPaused(true);
  rms();  // the pause takes effect within the mixer's next update
  EXPECT_LT(rms(), 1);
  audio->SetPaused(false);
  EXPECT_GT(rms(), 1000);
  horn->Stop();
  rms();
  EXPECT_LT(rms(), 1);
}

// The default device opens on another thread while the game starts: a source played at once,
// before it is known to be open, gets its voice on it all the same.
TEST(AudioOpenAL, TheDeviceOpenedMeanwhileVoicesWhatPlaysAtOnce) {
  setenv("ALSOFT_DRIVERS", "null", 0);  // the library's silent output device, where none is set
  cd::Log::Clear();
  cd::EngineRunner engine;
  auto audio = Audio::Create(false);
  audio->Attach(engine);
  AudioSource* horn = engine.CreateObject("Horn")->AddComponent<AudioSource>();
  horn->clip = AudioClip::Make("horn", 1);
  horn->Play();
  engine.Frame(kStep);
  if (audio->IsSilent()) {
    // No device here: said once, and the game goes on with the silent states.
    EXPECT_EQ(cd::Log::Count(cd::LogLevel::Error, "the game runs without sound"), 1);
    EXPECT_TRUE(horn->IsPlaying());
    return;
  }
  EXPECT_EQ(audio->VoiceCount(), 1u);
  EXPECT_EQ(audio->BufferBytes(), horn->clip->Samples().size() * sizeof(int16_t));
  EXPECT_TRUE(horn->IsPlaying());
  EXPECT_EQ(cd::Log::Count(cd::LogLevel::Error, "sound"), 0);
}
