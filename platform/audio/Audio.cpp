/*
 * Plays clips through OpenAL while keeping its own list of voices, so sources start, loop and end
 * in the same way with or without a sound device. Start adds or reuses a voice, Sync copies the
 * source's settings to OpenAL, and EndFrame moves each live voice on by the engine's real step and
 * writes the position and state back. Create opens the device on another thread. Code that reads
 * `al_` calls Settle first, which waits for that thread, and makes this service's context current
 * before OpenAL calls.
 */
#include "platform/audio/Audio.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>

#include <algorithm>
#include <cmath>
#include <future>

#include "platform/core/Log.h"
#include "platform/core/Resident.h"

namespace cd {

namespace {

constexpr float kMinPitch = 0.05f, kMaxPitch = 8.0f;
constexpr float kReferenceDistance = 4;  // metres at which a spatial sound is at full volume

// A NaN would pass through std::clamp, so non-finite values become 1. A pitch of 0 becomes 0.05,
// which keeps a voice moving towards its end.
float ClampPitch(float p) {
  return std::isfinite(p) ? std::clamp(p, kMinPitch, kMaxPitch) : 1.0f;
}
float ClampGain(float g) {
  return std::isfinite(g) ? std::clamp(g, 0.0f, 1.0f) : 1.0f;
}

}  // namespace

// The OpenAL device, its context and one buffer per clip in use.
struct Audio::OpenAL {
  // `key` is compared by address alone. The weak pointer does not keep the clip alive but shows
  // when that address may belong to another clip; `samples` catches a clip whose length has
  // changed.
  struct Buffer {
    const AudioClip* key;
    std::weak_ptr<AudioClip> clip;
    size_t samples;
    ALuint id;
  };

  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  LPALCRENDERSAMPLESSOFT render = nullptr;  // loopback only
  size_t mixerBytes = 0;  // what creating the context added to the process's own memory
  std::vector<Buffer> buffers;

  // More than one service may live at once (tests); every call goes to this one's context.
  void Current() const {
    if (alcGetCurrentContext() != context) alcMakeContextCurrent(context);
  }

  ALuint BufferFor(const std::shared_ptr<AudioClip>& clip) {
    // A clip nobody holds any more has no voice either, so its buffer is free to go.
    std::erase_if(buffers, [](Buffer& b) {
      if (!b.clip.expired()) return false;
      alDeleteBuffers(1, &b.id);
      return true;
    });
    for (const Buffer& b : buffers)
      if (b.key == clip.get() && b.samples == clip->Samples().size()) return b.id;
    ALuint id = 0;
    // Clears any earlier error, so the check below judges this upload alone.
    alGetError();
    alGenBuffers(1, &id);
    const auto& pcm = clip->Samples();
    alBufferData(id, AL_FORMAT_MONO16, pcm.data(), ALsizei(pcm.size() * sizeof(int16_t)),
                 AudioClip::kSampleRate);
    if (alGetError() != AL_NO_ERROR) {
      alDeleteBuffers(1, &id);
      return 0;
    }
    buffers.push_back({clip.get(), clip, pcm.size(), id});
    return id;
  }

  size_t Bytes() const {
    size_t n = 0;
    for (const Buffer& b : buffers) n += b.samples * sizeof(int16_t);
    return n;
  }

  // The order matters: buffers are deleted through their own context, a context must not be
  // current when destroyed, and a device closes only after its contexts are gone.
  ~OpenAL() {
    Current();
    for (Buffer& b : buffers) alDeleteBuffers(1, &b.id);
    alcMakeContextCurrent(nullptr);
    if (context) alcDestroyContext(context);
    if (device) alcCloseDevice(device);
  }
};

// Making one ---------------------------------------------------------------------------------

std::unique_ptr<Audio> Audio::CreateSilent() {
  return std::unique_ptr<Audio>(new Audio);
}

// The device being opened, with the log lines written meanwhile (they reach the log when the
// opening is waited for, on the game's thread).
struct Audio::Opening {
  std::vector<LogLine> lines;
  // Declared after `lines` so that it is destroyed first: a future from std::async blocks in its
  // destructor until the thread ends, and that thread writes to `lines`.
  std::future<std::unique_ptr<OpenAL>> device;
};

std::unique_ptr<Audio::OpenAL> Audio::OpenDevice() {
  const size_t residentBefore = PrivateResidentBytes();
  ALCdevice* device = alcOpenDevice(nullptr);
  if (!device) {
    Log::Error("No sound device could be opened; the game runs without sound.");
    return nullptr;
  }
  // No effect sends: the game uses no reverb or other effects, and each of the mixer's voices
  // would keep filter state for every send (about 0.8 MB here).
  const ALCint attrs[] = {ALC_MAX_AUXILIARY_SENDS, 0, 0};
  ALCcontext* context = alcCreateContext(device, attrs);
  if (!context || !alcMakeContextCurrent(context)) {
    if (context) alcDestroyContext(context);
    alcCloseDevice(device);
    Log::Error("The sound device opened but gave no context; the game runs without sound.");
    return nullptr;
  }
  auto al = std::make_unique<OpenAL>();
  al->device = device;
  al->context = context;
  const size_t residentAfter = PrivateResidentBytes();
  // An unavailable reading (0) or a shrinking process leaves the figure at 0, as the unsigned
  // subtraction would otherwise wrap.
  if (residentBefore && residentAfter > residentBefore) al->mixerBytes = residentAfter - residentBefore;
  alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
  return al;
}

std::unique_ptr<Audio> Audio::Create(bool headless) {
  if (headless) return CreateSilent();
  std::unique_ptr<Audio> audio(new Audio);
  audio->opening_ = std::make_unique<Opening>();
  std::vector<LogLine>* lines = &audio->opening_->lines;
  audio->opening_->device = std::async(std::launch::async, [lines] {
    Log::HoldOnThisThread(lines);
    std::unique_ptr<OpenAL> al = OpenDevice();
    Log::HoldOnThisThread(nullptr);
    return al;
  });
  return audio;
}

// Blocks on the first call after Create and returns at once afterwards. A future can be read only
// once, so `opening_` is dropped here. If the opening failed, `al_` stays null and the service
// runs silently.
void Audio::Settle() const {
  if (!opening_) return;
  al_ = opening_->device.get();
  Log::WriteHeld(opening_->lines);
  opening_.reset();
}

bool Audio::IsSilent() const {
  Settle();
  return !al_;
}

std::unique_ptr<Audio> Audio::CreateLoopback(int sampleRate) {
  if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
    Log::Error("OpenAL has no loopback rendering (ALC_SOFT_loopback).");
    return nullptr;
  }
  auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
      alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  auto render =
      reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
  ALCdevice* device = open ? open(nullptr) : nullptr;
  if (!device || !render) {
    Log::Error("The OpenAL loopback device did not open.");
    return nullptr;
  }
  const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT,
                          ALC_STEREO_SOFT,
                          ALC_FORMAT_TYPE_SOFT,
                          ALC_SHORT_SOFT,
                          ALC_FREQUENCY,
                          sampleRate,
                          0};
  ALCcontext* context = alcCreateContext(device, attrs);
  if (!context || !alcMakeContextCurrent(context)) {
    if (context) alcDestroyContext(context);
    alcCloseDevice(device);
    Log::Error("The OpenAL loopback device cannot render 16-bit stereo at " +
               std::to_string(sampleRate) + " Hz.");
    return nullptr;
  }
  std::unique_ptr<Audio> audio(new Audio);
  audio->al_ = std::make_unique<OpenAL>();
  audio->al_->device = device;
  audio->al_->context = context;
  audio->al_->render = render;
  alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
  return audio;
}

// Voices go before `al_` does: OpenAL refuses to delete a buffer that a source still uses.
Audio::~Audio() {
  Settle();
  Detach();
  for (Voice& v : voices_) Release(v);
  voices_.clear();
}

void Audio::Attach(Engine& engine) {
  Detach();
  engine_ = &engine;
  engine.Provide<Audio>(this);
  engine.AddSubsystem(this);
}

void Audio::Detach() {
  if (!engine_) return;
  // Withdraws the service only if it is still this one; another Audio provided since then stays in
  // place.
  if (engine_->Get<Audio>() == this) engine_->Provide<Audio>(nullptr);
  engine_->RemoveSubsystem(this);
  engine_ = nullptr;
}

// `out` must hold two samples per frame, since the loopback device is stereo: 512 frames fill 1024
// values.
bool Audio::RenderLoopback(int16_t* out, int frames) {
  Settle();
  if (!al_ || !al_->render || frames <= 0) return false;
  al_->Current();
  al_->render(al_->device, out, frames);
  return true;
}

// Voices -------------------------------------------------------------------------------------

bool Audio::Held(const Voice& v, const AudioSource& source) const {
  // A one-shot ignores its source's own Paused state and is held by the global pause alone.
  return (paused_ && !source.ignorePause) ||
         (!v.oneShot && source.state_ == AudioSource::State::Paused);
}

// A source has at most one live voice that is not a one-shot, while one-shots pile up freely.
void Audio::Start(AudioSource& source, bool oneShot) {
  Voice* v = nullptr;
  if (!oneShot)
    for (Voice& existing : voices_)
      if (!existing.oneShot && !existing.done && existing.owner == &source) v = &existing;
  // The old OpenAL source must go before the clip is replaced: that may drop the last hold on the
  // old clip, and BufferFor then deletes its buffer.
  if (v) {
    Release(*v);  // playing again starts from the beginning, with the clip it has now
  } else {
    voices_.push_back({});
    v = &voices_.back();
  }
  v->owner = &source;
  v->clip = source.clip;
  v->oneShot = oneShot;
  v->position = 0;
  // The first EndFrame leaves a fresh voice at 0, so it is not charged for a step that began
  // before it did.
  v->fresh = true;
  v->done = false;
  // Set before Sync, which then sees no change and neither plays nor pauses; the start is made
  // below, once volume, pitch and place are set.
  v->held = Held(*v, source);
  Settle();
  if (al_) {
    al_->Current();
    const ALuint buffer = al_->BufferFor(v->clip);
    alGetError();
    alGenSources(1, &v->alSource);
    if (alGetError() != AL_NO_ERROR || !buffer) {
      v->alSource = 0;  // out of voices: this one is kept silently
    } else {
      alSourcei(v->alSource, AL_BUFFER, ALint(buffer));
      Sync(*v, source);
      if (!v->held) alSourcePlay(v->alSource);
    }
  }
}

// Only marks the voice as done, because callers are looping over `voices_`; they erase it
// afterwards. A second call does no harm, as `alSource` is then 0.
void Audio::Release(Voice& v) {
  Settle();
  if (v.alSource && al_) {
    al_->Current();
    alSourceStop(v.alSource);
    alDeleteSources(1, &v.alSource);
  }
  v.alSource = 0;
  v.done = true;
}

void Audio::StopAll(AudioSource& source) {
  for (Voice& v : voices_)
    if (v.owner == &source) Release(v);
  std::erase_if(voices_, [](const Voice& v) { return v.done; });
}

// The flag is not read: Held works from the source's state, so that must be changed before this
// call.
void Audio::Hold(AudioSource& source, bool) {
  for (Voice& v : voices_)
    if (v.owner == &source && !v.done) Sync(v, source);
}

void Audio::SetPaused(bool paused) {
  paused_ = paused;
  for (Voice& v : voices_)
    if (AudioSource* s = v.owner.get(); s && !v.done) Sync(v, *s);
}

// Brings the backend's voice in line with its source: hold, volume, pitch, place.
void Audio::Sync(Voice& v, const AudioSource& source) {
  const bool held = Held(v, source);
  const bool changed = held != v.held;
  v.held = held;
  Settle();
  if (!al_ || !v.alSource) return;
  al_->Current();
  const ALuint s = v.alSource;
  alSourcef(s, AL_GAIN, ClampGain(source.volume) * ClampGain(masterVolume));
  alSourcef(s, AL_PITCH, ClampPitch(source.pitch));
  alSourcei(s, AL_LOOPING, !v.oneShot && source.loop ? AL_TRUE : AL_FALSE);
  if (source.spatial) {
    // The world is left-handed, OpenAL right-handed: forward is -Z there.
    const Vec3 p = source.gameObject().Position();
    alSourcei(s, AL_SOURCE_RELATIVE, AL_FALSE);
    alSource3f(s, AL_POSITION, p.x, p.y, -p.z);
    // With the clamped inverse model and a rolloff of 1, gain is 4 / (4 + (d - 4)): full up to 4
    // m, half at 8 m, a third at 12 m.
    alSourcef(s, AL_REFERENCE_DISTANCE, kReferenceDistance);
    alSourcef(s, AL_ROLLOFF_FACTOR, 1);
  } else {
    // Placed on the listener with no rolloff, so distance never changes the volume.
    alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(s, AL_POSITION, 0, 0, 0);
    alSourcef(s, AL_ROLLOFF_FACTOR, 0);
  }
  // Acts on a change alone: alSourcePlay resumes a paused source but restarts a playing one, so
  // calling it every frame would repeat the clip's first moments.
  if (changed) {
    if (held)
      alSourcePause(s);
    else
      alSourcePlay(s);
  }
}

void Audio::EndFrame() {
  // Real time, so sources that ignore the pause keep advancing. Without an engine the step is 0
  // and positions stand still.
  const double step = engine_ ? engine_->time.realStep : 0;
  Settle();
  if (al_) {
    al_->Current();
    alListenerf(AL_GAIN, 1);
    if (GameObject* l = listener_.get()) {
      const Vec3 p = l->Position(), f = l->Forward(), u = l->Up();
      const ALfloat orientation[] = {f.x, f.y, -f.z, u.x, u.y, -u.z};
      alListener3f(AL_POSITION, p.x, p.y, -p.z);
      alListenerfv(AL_ORIENTATION, orientation);
    }
  }
  for (Voice& v : voices_) {
    if (v.done) continue;
    AudioSource* source = v.owner.get();
    // A source that was destroyed, or whose object left the scene, is silent from now on.
    if (!source || !source->gameObject().ActiveInScene() ||
        (!v.oneShot && source->state_ == AudioSource::State::Stopped)) {
      // A one-shot leaves the source's state and position alone, since they describe its main
      // voice.
      if (source && !v.oneShot) {
        source->state_ = AudioSource::State::Stopped;
        source->position_ = 0;
      }
      Release(v);
      continue;
    }
    Sync(v, *source);
    // Uses the same clamped pitch as the backend: a 0.016 s step at pitch 2 moves 0.032 s through
    // the clip.
    if (!v.held && !v.fresh) v.position += step * ClampPitch(source->pitch);
    v.fresh = false;
    const double length = v.clip ? v.clip->Length() : 0;
    if (v.position >= length) {
      if (!v.oneShot && source->loop && length > 0) {
        // Keeps the overshoot: 2.5 s into a looping 2 s clip becomes 0.5 s. An empty clip never
        // gets here, so fmod has no zero divisor.
        v.position = std::fmod(v.position, length);
      } else {
        if (!v.oneShot) {
          source->state_ = AudioSource::State::Stopped;
          source->position_ = 0;
        }
        Release(v);
        continue;
      }
    }
    if (!v.oneShot) source->position_ = v.position;
  }
  std::erase_if(voices_, [](const Voice& v) { return v.done; });
}

void Audio::Shutdown() {
  for (Voice& v : voices_) Release(v);
  voices_.clear();
}

// Buffers of clips already gone still count until the next BufferFor clears them out.
size_t Audio::BufferBytes() const {
  Settle();
  return al_ ? al_->Bytes() : 0;
}

// Stays 0 for a loopback service, where nothing is measured.
size_t Audio::MixerBytes() const {
  Settle();
  return al_ ? al_->mixerBytes : 0;
}

}  // namespace cd
