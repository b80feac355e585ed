#pragma once
// The sound service: voices the playing AudioSources through OpenAL, or keeps their states and
// times silently where there is no sound device (headless runs, tests). Both count the same
// time: the real step of each frame (sounds are not slowed by the time scale), standing still
// during the global pause except for sources that ignore it.
//
//   auto audio = cd::Audio::Create(headless);
//   audio->Attach(engine);           // provides it on the engine and joins the frame
//   audio->SetPaused(true);          // the pause menu: all sound holds, except ignorePause ones
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/core/Subsystem.h"

namespace cd {

class Audio : public Subsystem {
 public:
  // Making one -----------------------------------------------------------------------------
  /// OpenAL on the default device; the silent version when `headless`, or (with one error
  /// line) when no device opens. The device opens on another thread meanwhile: the first call
  /// that needs it waits for it, and writes the error line then if there is one.
  static std::unique_ptr<Audio> Create(bool headless);
  static std::unique_ptr<Audio> CreateSilent();
  /// OpenAL rendering into memory (RenderLoopback) instead of a device: hears what the game
  /// plays in tests. nullptr, with an error line, when the library cannot do it.
  static std::unique_ptr<Audio> CreateLoopback(int sampleRate = 44100);
  /// The service provided on the engine, or nullptr.
  static Audio* Of(const Engine& engine) { return engine.Get<Audio>(); }

  ~Audio() override;
  Audio(const Audio&) = delete;
  Audio& operator=(const Audio&) = delete;

  /// Provides this service on the engine and joins its frame. Destroy the Audio (or Detach)
  /// before the engine.
  void Attach(Engine& engine);
  void Detach();

  // The global pause -----------------------------------------------------------------------
  /// Holds every sound except those of sources with ignorePause; false lets them go on.
  void SetPaused(bool paused);
  bool IsPaused() const { return paused_; }

  // The listener ---------------------------------------------------------------------------
  /// Spatial sources are heard from this object (a camera); an empty reference hears from the
  /// world's origin.
  void SetListener(Ref<GameObject> listener) { listener_ = listener; }
  /// Scales every sound, 0..1.
  float masterVolume = 1;

  // State ----------------------------------------------------------------------------------
  /// True when nothing is heard (no device): states and times are kept all the same.
  bool IsSilent() const;
  /// Sounds being voiced now (playing or held), one-shots included.
  size_t VoiceCount() const { return voices_.size(); }
  /// Bytes of sound the device holds: one buffer of samples per clip in use.
  size_t BufferBytes() const;
  /// What opening the device and its mixer added to the process's own resident memory (the
  /// mixer's voices and buffers; not the library's code), measured around it; 0 without a device
  /// or where it cannot be read.
  size_t MixerBytes() const;
  /// Loopback only: mixes `frames` stereo frames of 16-bit samples into `out` (2 × frames
  /// values). False on any other backend.
  bool RenderLoopback(int16_t* out, int frames);

  // Subsystem hooks ------------------------------------------------------------------------
  /// Advances every voice by the frame's real step, applies volume, pitch and positions, and
  /// ends one-shots whose clip is over.
  void EndFrame() override;
  void Shutdown() override;

 private:
  friend class AudioSource;
  struct OpenAL;
  struct Opening;
  struct Voice {
    Ref<AudioSource> owner;
    std::shared_ptr<AudioClip> clip;
    double position = 0;
    bool oneShot = false;
    bool fresh = true;  // started this frame: its time counts from the next frame
    bool held = false;  // paused by its source or by the global pause
    bool done = false;  // over; removed after the pass that found it so
    unsigned alSource = 0;
  };

  Audio() = default;
  // Called by AudioSource.
  void Start(AudioSource& source, bool oneShot);
  void StopAll(AudioSource& source);
  void Hold(AudioSource& source, bool held);
  bool Held(const Voice& v, const AudioSource& source) const;
  void Sync(Voice& v, const AudioSource& source);
  void Release(Voice& v);

  // Create opens the device on another thread (the sound library starts its own threads, some
  // milliseconds of the app's start); the first use of it waits for that here.
  static std::unique_ptr<OpenAL> OpenDevice();
  void Settle() const;
  mutable std::unique_ptr<OpenAL> al_;
  mutable std::unique_ptr<Opening> opening_;
  std::vector<Voice> voices_;
  Ref<GameObject> listener_;
  Engine* engine_ = nullptr;
  bool paused_ = false;
};

}  // namespace cd
