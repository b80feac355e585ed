#pragma once
// A sound clip, synthesised in code: no sound files are shipped. Mono 16-bit PCM at kSampleRate.
//
//   "assets": { "Horn": { "type": "AudioClip", "synth": "horn" },
//               "Engine": { "type": "AudioClip", "synth": "engine", "seconds": 1 } }
//
//   auto crash = cd::AudioClip::Make("crash");
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Asset.h"
#include "platform/core/Fields.h"

namespace cd {

class AudioClip : public Asset {
 public:
  static constexpr const char* kTypeName = "AudioClip";
  static constexpr int kSampleRate = 22050;

  // Settings -------------------------------------------------------------------------------
  /// Which sound: "engine" (a loop; a vehicle sets its pitch from the revs), "horn", "crash",
  /// "coin", "gunshot", "punch", "footstep", "cry", "scream", "hurt", "door", "button", "refuse",
  /// "whoosh", "countdown", "go", "skid" (a loop), "reload", "empty".
  std::string synth = "button";
  /// Length in seconds; 0 takes the sound's natural length. Sustained sounds (engine, horn,
  /// skid, whoosh) fill it; the others are cut with a short fade or end in silence.
  float seconds = 0;
  /// Multiplies every frequency of the sound: 1.2 is a smaller car's horn.
  float pitch = 1;
  /// Peak level, 0..1.
  float volume = 0.9f;

  static void Declare(Fields<AudioClip>& f);

  // Using it -------------------------------------------------------------------------------
  /// A prepared clip of this sound.
  static std::shared_ptr<AudioClip> Make(std::string synth, float seconds = 0, float pitch = 1);
  /// Synthesises the samples from the settings (the level loader calls it after filling them).
  /// An unknown sound name gives an error line and a short silence.
  void Prepare();
  bool Ready() const { return ready_; }
  /// The samples; valid until the next Prepare.
  const std::vector<int16_t>& Samples() const { return samples_; }
  /// Seconds of sound at normal pitch.
  double Length() const { return double(samples_.size()) / kSampleRate; }
  /// Every sound name that Prepare knows.
  static std::vector<std::string_view> SynthNames();

 private:
  std::vector<int16_t> samples_;
  bool ready_ = false;
};

}  // namespace cd
