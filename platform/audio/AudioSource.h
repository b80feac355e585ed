#pragma once
// A sound source on a scene object: plays its clip once or in a loop, can be stopped and paused,
// and obeys the global pause of all sound (Audio::SetPaused) unless told to ignore it.
//
//   Ref<AudioSource> horn;                 // a setting, filled from the level data
//   if (!horn->IsPlaying()) horn->Play();
//   engineSound->pitch = 0.7f + revs;      // read every frame while it plays
#include <memory>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"

namespace cd {

class Audio;

class AudioSource : public Component {
  CD_COMPONENT(AudioSource)
 public:
  // Settings -------------------------------------------------------------------------------
  std::shared_ptr<AudioClip> clip;
  bool loop = false;
  float volume = 1;  // 0..1
  /// Playback speed and pitch together: 2 plays an octave higher in half the time. Read every
  /// frame while playing, so a vehicle can follow its revs.
  float pitch = 1;
  /// Plays each time the object becomes active in the scene (the first time and after every
  /// deactivation).
  bool playOnActivate = false;
  /// Keeps playing through the global pause (the crash sting over a frozen game).
  bool ignorePause = false;
  /// Heard from the object's position (fading with distance from the listener); otherwise
  /// heard the same everywhere.
  bool spatial = false;

  static void Declare(Fields<AudioSource>& f);

  // Playing --------------------------------------------------------------------------------
  /// Starts the clip from its beginning (again, if it was playing or paused). Does nothing
  /// while the object is not active in the scene, or without a clip (one error line).
  void Play();
  /// Plays the clip once more on top of whatever this source plays; the extra sound is not
  /// reported by IsPlaying and ends on its own (or with Stop).
  void PlayOneShot();
  /// Stops at once; Play starts from the beginning again.
  void Stop();
  /// Holds the sound where it is; UnPause goes on from there.
  void Pause();
  void UnPause();
  /// True from Play until Stop, Pause, or the end of a clip that does not loop. The global
  /// pause does not change it: a source held by it still counts as playing.
  bool IsPlaying() const { return state_ == State::Playing; }
  bool IsPaused() const { return state_ == State::Paused; }
  /// Seconds into the clip (at normal pitch).
  double Position() const { return position_; }

  // Lifecycle ------------------------------------------------------------------------------
  void OnActivate() override;
  void OnReactivate() override;
  void OnDeactivate() override;
  void OnDestroy() override;

 private:
  friend class Audio;
  enum class State { Stopped, Playing, Paused };
  Audio* Service() const;

  State state_ = State::Stopped;
  double position_ = 0;
  bool warnedNoClip_ = false;
};

}  // namespace cd
