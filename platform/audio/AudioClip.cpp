#include "platform/audio/AudioClip.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <mutex>
#include <tuple>

#include "platform/core/AssetType.h"
#include "platform/core/Log.h"

namespace cd {

CD_REGISTER_ASSET(AudioClip);

void AudioClip::Declare(Fields<AudioClip>& f) {
  f.Add("synth", &AudioClip::synth);
  f.Add("seconds", &AudioClip::seconds);
  f.Add("pitch", &AudioClip::pitch);
  f.Add("volume", &AudioClip::volume);
}

namespace {

constexpr float kRate = float(AudioClip::kSampleRate);
constexpr float kTau = 6.28318530718f;

// Small signal blocks -------------------------------------------------------------------------

struct Noise {
  uint32_t state;
  explicit Noise(uint32_t seed) : state(seed ? seed : 1) {}
  float Next() {  // white, in [-1, 1]
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return float(state) / 2147483648.0f - 1.0f;
  }
};

struct LowPass {
  float y = 0;
  float Run(float x, float cutoff) {
    const float a = 1.0f - std::exp(-kTau * std::min(cutoff, kRate * 0.45f) / kRate);
    y += a * (x - y);
    return y;
  }
};

// Band pass with a peak gain of one (RBJ's cookbook); its centre may move every sample.
struct BandPass {
  float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  float Run(float x, float centre, float q) {
    const float w = kTau * std::clamp(centre, 20.0f, kRate * 0.45f) / kRate;
    const float alpha = std::sin(w) / (2 * q);
    const float a0 = 1 + alpha;
    const float y = (alpha * x - alpha * x2 - (-2 * std::cos(w)) * y1 - (1 - alpha) * y2) / a0;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
  }
};

struct DcBlock {
  float x1 = 0, y1 = 0;
  float Run(float x) {
    const float y = x - x1 + 0.995f * y1;
    x1 = x;
    y1 = y;
    return y;
  }
};

float Decay(float t, float rate) {
  return t < 0 ? 0 : std::exp(-t * rate);
}
// Rises over `attack` seconds, holds, falls over `release` seconds before `length`.
float Gate(float t, float length, float attack, float release) {
  if (t < 0 || t > length) return 0;
  return std::min({1.0f, t / attack, (length - t) / release});
}
float Saw(float phase) {
  return 2 * (phase - std::floor(phase)) - 1;
}
// A band-limited square-ish tone: the odd harmonics up to the seventh.
float Square(float phase) {
  const float w = kTau * phase;
  return std::sin(w) + std::sin(3 * w) / 3 + std::sin(5 * w) / 5 + std::sin(7 * w) / 7;
}

// A voice: a glottal pulse train through three formant bands.
struct Voice {
  float phase = 0;
  BandPass f1, f2, f3;
  Noise breath{77};
  float Run(float freq, float F1, float F2, float F3, float breathiness) {
    phase += freq / kRate;
    const float pulse = Saw(phase) * 0.7f + breath.Next() * breathiness;
    return f1.Run(pulse, F1, 5) + 0.6f * f2.Run(pulse, F2, 7) + 0.3f * f3.Run(pulse, F3, 9);
  }
};

// The sounds -------------------------------------------------------------------------------
// Each writes `out` (already sized to the clip) with its time t in seconds and the length T;
// `p` scales frequencies.

using Synth = void (*)(std::vector<float>& out, float T, float p);

void Engine(std::vector<float>& out, float, float p) {
  // Firing pulses of a four-cylinder engine, each a little different, so the tone has the
  // uneven throb of a real one; the loop is a whole number of engine cycles, so it joins.
  const size_t period = size_t(std::lround(kRate / (55.0f * p)));
  const size_t cycle = period * 4;
  const size_t n = std::max(cycle, out.size() / cycle * cycle);
  out.assign(n, 0);
  const float firing[4] = {1.0f, 0.82f, 0.93f, 0.77f};
  Noise noise(11);
  std::vector<float> rasp(n);
  for (float& r : rasp) r = noise.Next();
  LowPass body, exhaust;
  DcBlock dc;
  // Two passes: the filters settle in the first, so the second joins its own start.
  for (int pass = 0; pass < 2; ++pass) {
    for (size_t i = 0; i < n; ++i) {
      const float phase = float(i % period) / float(period);
      const float amp = firing[(i / period) % 4];
      const float pulse = std::exp(-phase * 7) * std::sin(kTau * phase * 2.5f) * amp;
      const float sub = 0.35f * std::sin(kTau * float(i % (period * 2)) / float(period * 2));
      const float roar = exhaust.Run(rasp[i], 1800 * p) * std::exp(-phase * 4) * 0.9f;
      const float s = dc.Run(body.Run(pulse + sub + roar, 900 * p));
      if (pass == 1) out[i] = s;
    }
  }
}

void Horn(std::vector<float>& out, float T, float p) {
  // Two horns a minor third apart, driven into a little distortion like a real horn's diaphragm.
  BandPass bell;
  LowPass tone;
  for (size_t i = 0; i < out.size(); ++i) {
    const float t = float(i) / kRate;
    float s = 0;
    for (float f : {405.0f * p, 490.0f * p})
      for (int k = 1; k <= 9; ++k) s += std::sin(kTau * f * k * t) / float(k);
    s = std::tanh(1.8f * s);
    s = tone.Run(s, 3200 * p) + 0.5f * bell.Run(s, 2000 * p, 1.2f);
    out[i] = s * Gate(t, T, 0.012f, 0.05f);
  }
}

void Crash(std::vector<float>& out, float, float p) {
  Noise noise(23);
  LowPass crunch, debris;
  BandPass glass;
  const float partials[] = {523, 1187, 1711, 2581, 3307};
  for (size_t i = 0; i < out.size(); ++i) {
    const float t = float(i) / kRate;
    const float cutoff = 500 + 6000 * std::exp(-t * 5);
    float s = crunch.Run(noise.Next(), cutoff * p) * Decay(t, 5) * 1.6f;
    s += std::sin(kTau * (55 + 50 * std::exp(-t * 20)) * p * t) * Decay(t, 7) * 0.9f;
    for (int k = 0; k < 5; ++k)
      s += std::sin(kTau * partials[k] * p * t + float(k)) * Decay(t, 4.0f + 2.5f * float(k)) *
           0.12f;
    // Scattered bits of glass and metal falling after the blow.
    const float chance = 0.012f * Decay(t - 0.08f, 3) * (t > 0.08f ? 1.0f : 0.0f);
    const float grit = (noise.Next() * 0.5f + 0.5f) < chance ? noise.Next() * 8 : 0;
    s += glass.Run(grit, 4800 * p, 12) * 0.7f;
    s += debris.Run(noise.Next(), 900 * p) * Decay(t - 0.1f, 2.5f) * (t > 0.1f ? 0.25f : 0);
    out[i] = std::tanh(1.4f * s);
  }
}

void Coin(std::vector<float>& out, float, float p) {
  for (size_t i = 0; i < out.size(); ++i) {
    const float t = float(i) / kRate;
    const bool second = t >= 0.075f;
    const float f = (second ? 1318.5f : 987.8f) * p;
    const float env = second ? Decay(t - 0.075f, 7) : Gate(t, 0.075f, 0.003f, 0.004f);
    out[i] = 0.5f * Square(f * t) * env;
  }
}

void Gunshot(std::vector<float>& out, float, float p) {
  Noise noise(31);
  LowPass body, tail;
  for (size_t i = 0; i < out.size(); ++i) {
    const float t = float(i) / kRate;
    const float n = noise.Next();
    float s = n * Decay(t, 70) * 1.5f;                                          // the crack
    s += body.Run(n, (300 + 2500 * std::exp(-t * 18)) * p) * Decay(t, 11) * 2;  // the blast
    s += std::sin(kTau * 85 * p * t) * Decay(t, 28) * 0.8f;                     // the thump
    s += tail.Run(n, 700 * p) * Decay(t, 4) * 0.35f;                            // the echo
    out[i] = std::tanh(2.0f * s);
  }
}

void Punch(std::vector<float>& out, float, float p) {
  Noise noise(41);
  LowPass slap;
  float phase = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    const float t = float(i) / kRate;
    phase += (55 + 90 * std::exp(-t * 30)) * p / kRate;
    float s = std::sin(kTau * phase) * Decay(t, 16);
    s += slap.Run(noise.Next(), 2200 * p) * Decay(t, 60) * 1.4f;
    out[i] = std::tanh(1.5f * s);
  }
}

void Footstep(std::vector<float>& out, float, float p) {
  Noise noise(53);
  LowPass heel;
  BandPass grit;
  for (size_t i = 0; i < out.size(); ++i) {
    const float t = float(i) / kRate;
    const float n = noise.Next();
    float s = heel.Run(n, 700 * p) * Decay(t, 38) * 2.2f;
    s += std::sin(kTau * 70 * p * t) * Decay(t, 30) * 0.5f;
    s += grit.Run(n, 3200 * p, 2) * Decay(t - 0.02f, 30) * (t > 0.02f ? 0.5f : 0);
    out[i] = s;
  }
}

// A wail on "ah" whose pitch falls, with a sob in its loudness.
void Cry(std::vector<float>& out, float T, float p) {
  Voice v;
  for (size_t i = 0; i < out.size(); ++i) {
    const float t = float(i) / kRate;
    const float f = 340 * p * (1 - 0.28f * t / T) * (1 + 0.03f * std::sin(kTau * 5.5f * t));
    const float sob = 0.75f + 0.25f * std::sin(kTau * 3.2f * t);
    out[i] = v.Run(f, 800 * p, 1150 * p, 2900 * p, 0.06f) * sob * Gate(t, T, 0.05f, 0.25f);
  }
}

void Scream(std::vector<float>& out, float T, float p) {
  Voice v;
  Noise jitter(61);
  LowPass wobble;
  for (size_t i = 0; i < out.size(); ++i) {
    const float t = float(i) / kRate;
    const float contour = t < 0.25f * T ? 0.75f + t / T : 1.0f - 0.15f * (t / T - 0.25f);
    const float f = 950 * p * contour * (1 + 0.04f * std::sin(kTau * 7 * t)) *
                    (1 + 0.05f * wobble.Run(jitter.Next(), 30));
    out[i] =
        std::tanh(2.5f * v.Run(f, 950 * p, 1700 * p, 3000 * p, 0.2f)) * Gate(t, T, 0.04f, 0.3f);
  }
}

// A short grunt on "uh".
void Hurt(std::vector<float>& out, float T, float p) {
  Voice v;
  for (size_t i = 0; i < out.size(); ++i) {
    const float t = float(i) / kRate;
    const float f = 190 * p * (1 - 0.3f * t / T);
    out[i] = std::tanh(2 * v.Run(f, 600 * p, 1000 * p, 2400 * p, 0.15f)) * Gate(t, T, 0.02f, 0.2f);
  }
}

void Door(std::vector<float>& out, float, float p) {
  Noise noise(71);
  BandPass handle, latch;
  LowPass slamNoise;
  for (size_t i = 0; i < out.size(); ++i) {
    const float t = float(i) / kRate;
    const float n = noise.Next();
    float s = handle.Run(n * Decay(t, 250), 2800 * p, 3) * 1.5f;  // the handle
    const float ts = t - 0.13f;                                   // the slam
    s += std::sin(kTau * 88 * p * ts) * Decay(ts, 14) * (ts > 0 ? 1.0f : 0);
    s += slamNoise.Run(n, 1200 * p) * Decay(ts, 22) * (ts > 0 ? 1.8f : 0);
    const float tl = t - 0.16f;  // the latch catching
    s += latch.Run(n * Decay(tl, 300) * (tl > 0 ? 1.0f : 0), 3600 * p, 4) * 1.8f;
    out[i] = std::tanh(1.3f * s);
  }
}

void Button(std::vector<float>& out, float, float p) {
  Noise noise(83);
  BandPass click;
  for (size_t i = 0; i < out.size(); ++i) {
    const float t = float(i) / kRate;
    out[i] = std::sin(kTau * 1750 * p * t) * Decay(t, 70) * 0.6f +
             click.Run(noise.Next() * Decay(t, 500), 4200 * p, 2) * 1.5f;
  }
}

// Two low, sour buzzes: "no".
void Refuse(std::vector<float>& out, float, float p) {
  LowPass tone;
  for (size_t i = 0; i < out.size(); ++i) {
    const float t = float(i) / kRate;
    const float env = Gate(t, 0.15f, 0.006f, 0.02f) + Gate(t - 0.21f, 0.17f, 0.006f, 0.03f);
    const float s = Square(196 * p * t) + Square(207.7f * p * t);
    out[i] = tone.Run(s, 1800 * p) * env * 0.5f;
  }
}

void Whoosh(std::vector<float>& out, float T, float p) {
  Noise noise(97);
  BandPass air, edge;
  for (size_t i = 0; i < out.size(); ++i) {
    const float t = float(i) / kRate;
    const float x = t / T;
    const float centre = (450 + 2200 * std::sin(3.14159f * x)) * p;
    const float env = std::pow(std::sin(3.14159f * x), 2.0f);
    const float n = noise.Next();
    out[i] = (air.Run(n, centre, 1.4f) + 0.4f * edge.Run(n, centre * 2.1f, 3)) * env * 2;
  }
}

void Beep(std::vector<float>& out, float T, float f) {
  for (size_t i = 0; i < out.size(); ++i) {
    const float t = float(i) / kRate;
    const float s = std::sin(kTau * f * t) + 0.3f * std::sin(kTau * 2 * f * t) +
                    0.1f * std::sin(kTau * 3 * f * t);
    out[i] = s * Gate(t, T, 0.004f, 0.04f) * Decay(t, 3);
  }
}
void Countdown(std::vector<float>& out, float T, float p) {
  Beep(out, T, 880 * p);
}
void Go(std::vector<float>& out, float T, float p) {
  Beep(out, T, 1318.5f * p);
}

void Skid(std::vector<float>& out, float T, float p) {
  // A tyre's squeal: narrow bands of noise whose pitch wavers; the wavering repeats a whole
  // number of times over the loop, and the filters run twice so the loop joins.
  Noise noise(101);
  std::vector<float> n(out.size());
  for (float& x : n) x = noise.Next();
  BandPass a, b;
  for (int pass = 0; pass < 2; ++pass)
    for (size_t i = 0; i < out.size(); ++i) {
      const float t = float(i) / kRate;
      const float waver = 1 + 0.08f * std::sin(kTau * std::round(5 * T) / T * t) +
                          0.04f * std::sin(kTau * std::round(13 * T) / T * t);
      const float s = a.Run(n[i], 1150 * p * waver, 14) + 0.6f * b.Run(n[i], 2350 * p * waver, 16);
      if (pass == 1) out[i] = std::tanh(6 * s);
    }
}

void Click(std::vector<float>& out, float t0, float f, float p, Noise& noise, BandPass& bp,
           float gain) {
  for (size_t i = 0; i < out.size(); ++i) {
    const float t = float(i) / kRate - t0;
    if (t < 0) continue;
    out[i] += (bp.Run(noise.Next() * Decay(t, 180), f * p, 3) * 2 +
               std::sin(kTau * f * 1.3f * p * t) * Decay(t, 70) * 0.3f) *
              gain;
  }
}

void Reload(std::vector<float>& out, float, float p) {
  Noise noise(113);
  BandPass b1, b2, slide;
  Click(out, 0.03f, 2500, p, noise, b1, 1);
  for (size_t i = 0; i < out.size(); ++i) {
    const float t = float(i) / kRate;
    out[i] += slide.Run(noise.Next(), 1500 * p, 2) * Gate(t - 0.1f, 0.2f, 0.03f, 0.05f) * 0.4f;
  }
  Click(out, 0.33f, 3100, p, noise, b2, 1.2f);
}

void Empty(std::vector<float>& out, float, float p) {
  Noise noise(127);
  BandPass b;
  Click(out, 0, 2900, p, noise, b, 1);
}

struct SynthInfo {
  const char* name;
  Synth synth;
  float naturalSeconds;
};
constexpr SynthInfo kSynths[] = {
    {"engine", Engine, 1.0f},       {"horn", Horn, 0.7f},
    {"crash", Crash, 1.4f},         {"coin", Coin, 0.45f},
    {"gunshot", Gunshot, 0.6f},     {"punch", Punch, 0.25f},
    {"footstep", Footstep, 0.2f},   {"cry", Cry, 0.9f},
    {"scream", Scream, 1.1f},       {"hurt", Hurt, 0.35f},
    {"door", Door, 0.55f},          {"button", Button, 0.07f},
    {"refuse", Refuse, 0.42f},      {"whoosh", Whoosh, 0.6f},
    {"countdown", Countdown, 0.3f}, {"go", Go, 0.6f},
    {"skid", Skid, 1.0f},           {"reload", Reload, 0.5f},
    {"empty", Empty, 0.09f},
};

}  // namespace

std::vector<std::string_view> AudioClip::SynthNames() {
  std::vector<std::string_view> names;
  for (const SynthInfo& s : kSynths) names.push_back(s.name);
  return names;
}

std::shared_ptr<AudioClip> AudioClip::Make(std::string synth, float seconds, float pitch) {
  auto clip = std::make_shared<AudioClip>();
  clip->name = synth;
  clip->synth = std::move(synth);
  clip->seconds = seconds;
  clip->pitch = pitch;
  clip->Prepare();
  return clip;
}

void AudioClip::Prepare() {
  ready_ = true;
  const SynthInfo* info = nullptr;
  for (const SynthInfo& s : kSynths)
    if (synth == s.name) info = &s;
  if (!info) {
    std::string known;
    for (const SynthInfo& s : kSynths) known += std::string(known.empty() ? "" : ", ") + s.name;
    Log::Error("AudioClip \"" + name + "\": unknown synth \"" + synth + "\" (known: " + known +
               "); it plays silence.");
    samples_.assign(size_t(kRate / 10), 0);
    return;
  }
  const float p = std::isfinite(pitch) && pitch > 0.05f ? std::min(pitch, 8.0f) : 1.0f;
  const float T =
      std::isfinite(seconds) && seconds > 0 ? std::min(seconds, 30.0f) : info->naturalSeconds;
  // Every scene load prepares its clips again; synthesis is the costly part of a load, and the
  // same settings always give the same samples, so they are made once per run of the app.
  // A scene may be prepared on a loading thread while the game's thread makes clips of its own.
  static std::mutex madeMutex;
  static std::map<std::tuple<std::string, float, float, float>, std::vector<int16_t>> made;
  const float level = std::isfinite(volume) ? volume : 0.9f;  // NaN would break the map's order
  const auto key = std::make_tuple(synth, T, p, level);
  {
    std::lock_guard lock(madeMutex);
    if (auto it = made.find(key); it != made.end()) {
      samples_ = it->second;
      return;
    }
  }
  std::vector<float> out(std::max<size_t>(1, size_t(T * kRate)), 0.0f);
  info->synth(out, T, p);

  // A short fade where a sound is cut, then the level: the loudest sample at `volume`.
  const bool loop = synth == "engine" || synth == "skid";
  if (!loop) {
    const size_t fade = std::min(out.size(), size_t(0.01f * kRate));
    for (size_t i = 0; i < fade; ++i) out[out.size() - 1 - i] *= float(i) / float(fade);
  }
  float peak = 1e-6f;
  for (float s : out) peak = std::max(peak, std::abs(s));
  const float gain = std::clamp(level, 0.0f, 1.0f) / peak;
  samples_.resize(out.size());
  for (size_t i = 0; i < out.size(); ++i)
    samples_[i] = int16_t(std::lround(std::clamp(out[i] * gain, -1.0f, 1.0f) * 32767));
  std::lock_guard lock(madeMutex);
  made.emplace(key, samples_);
}

}  // namespace cd
