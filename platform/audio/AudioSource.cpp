/*
 * Keeps each source's play state and position, and passes every change on to the engine's Audio
 * service when there is one. The state is set before the service is called, so it stays correct
 * without sound. One-shots bypass the state entirely, and the lifecycle hooks at the end reduce to
 * Play and Stop.
 */
#include "platform/audio/AudioSource.h"

#include "platform/audio/Audio.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

namespace cd {

CD_REGISTER(AudioSource);

void AudioSource::Declare(Fields<AudioSource>& f) {
  f.Add("clip", &AudioSource::clip);
  f.Add("loop", &AudioSource::loop);
  f.Add("volume", &AudioSource::volume);
  f.Add("pitch", &AudioSource::pitch);
  f.Add("playOnActivate", &AudioSource::playOnActivate);
  f.Add("ignorePause", &AudioSource::ignorePause);
  f.Add("spatial", &AudioSource::spatial);
  f.Op("Play", &AudioSource::Play);
  f.Op("PlayOneShot", &AudioSource::PlayOneShot);
  f.Op("Stop", &AudioSource::Stop);
  f.Op("Pause", &AudioSource::Pause);
  f.Op("UnPause", &AudioSource::UnPause);
}

Audio* AudioSource::Service() const {
  Audio* audio = engine().Get<Audio>();
  // The flag is shared by all sources, so the notice appears once per run, not once per source.
  if (!audio) {
    // Scripts' own tests often run without sound; the states are kept all the same.
    static bool told = false;
    if (!told) Log::Info("No audio service is provided; sound sources keep their states only.");
    told = true;
  }
  return audio;
}

void AudioSource::Play() {
  // Returning here leaves the state untouched, so a refused Play doesn't count as playing.
  if (!gameObject().ActiveInScene()) return;
  if (!clip) {
    if (!warnedNoClip_)
      Log::Error("AudioSource of " + gameObject().Path() + " has no clip to play.");
    warnedNoClip_ = true;
    return;
  }
  if (!clip->Ready()) clip->Prepare();
  state_ = State::Playing;
  position_ = 0;
  if (Audio* audio = Service()) audio->Start(*this, false);
}

void AudioSource::PlayOneShot() {
  if (!gameObject().ActiveInScene() || !clip) return;
  if (!clip->Ready()) clip->Prepare();
  if (Audio* audio = Service()) audio->Start(*this, true);
}

// There is no early return when already Stopped: one-shots never change the state, so a stopped
// source may still have some sounding.
void AudioSource::Stop() {
  state_ = State::Stopped;
  position_ = 0;
  if (Audio* audio = engine().Get<Audio>()) audio->StopAll(*this);
}

void AudioSource::Pause() {
  if (state_ != State::Playing) return;
  state_ = State::Paused;
  if (Audio* audio = engine().Get<Audio>()) audio->Hold(*this, true);
}

void AudioSource::UnPause() {
  // Only a paused source resumes; a stopped one needs Play.
  if (state_ != State::Paused) return;
  state_ = State::Playing;
  if (Audio* audio = engine().Get<Audio>()) audio->Hold(*this, false);
}

void AudioSource::OnActivate() {
  if (playOnActivate) Play();
}
void AudioSource::OnReactivate() {
  if (playOnActivate) Play();
}
void AudioSource::OnDeactivate() {
  Stop();
}
void AudioSource::OnDestroy() {
  Stop();
}

}  // namespace cd
