#include "engine/audio/audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "engine/audio/resample.h"
#include "engine/audio/sound_length.h"
#include "engine/base/log.h"
#include "engine/files/file_utils.h"

namespace eng {
namespace {

// Plays nothing but hands out ids, so callers that keep and stop ids behave as with sound.
class NullBackend : public AudioBackend {
 public:
  void playMusic(const std::string&, bool) override { playing_ = true; }
  void setMusicVolume(float) override {}
  void stopMusic() override { playing_ = false; }
  bool isMusicPlaying() const override { return playing_; }
  // Counts from 1, because 0 is the id of an effect that did not start.
  uint32_t playEffect(const std::string&, bool, float, float, float) override { return ++lastId_; }
  void stopEffect(uint32_t) override {}
  void stopAllEffects() override {}
  void setEffectsVolume(float) override {}

 private:
  bool playing_ = false;
  uint32_t lastId_ = 0;
};

// Sizes the per-channel arrays as well as the mixer's own allocation, so a channel number from
// Mix_PlayChannel is always a valid index into them.
constexpr int kChannels = 32;

// Plays through SDL_mixer. Mixer channels are reused, so callers get ever-increasing ids instead,
// and channelIds_ remembers which id last started on each channel.
class MixerBackend : public AudioBackend {
 public:
  static std::unique_ptr<MixerBackend> open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      log("audio: no audio device (%s); sound is off", SDL_GetError());
      return nullptr;
    }
    // Missing MP3 support is only logged: the mixer still opens and can play other formats.
    if ((Mix_Init(MIX_INIT_MP3) & MIX_INIT_MP3) == 0) log("audio: MP3 decoding unavailable: %s", Mix_GetError());
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
      log("audio: cannot open the mixer (%s); sound is off", Mix_GetError());
      // Undoes the SDL_InitSubSystem above, since no object exists whose destructor would do it.
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return nullptr;
    }
    Mix_AllocateChannels(kChannels);
    return std::unique_ptr<MixerBackend>(new MixerBackend());
  }

  ~MixerBackend() override {
    // Everything is halted before its data is freed, and the data is freed before the mixer
    // closes.
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    if (music_) Mix_FreeMusic(music_);
    for (auto& [path, chunk] : chunks_) Mix_FreeChunk(chunk);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  void playMusic(const std::string& path, bool loop) override {
    Mix_HaltMusic();
    if (music_) Mix_FreeMusic(music_);
    music_ = Mix_LoadMUS(path.c_str());
    if (!music_) {
      log("audio: cannot load music %s: %s", path.c_str(), Mix_GetError());
      return;
    }
    // The two play calls count differently: music takes the number of plays, so 1 is once, while
    // Mix_PlayChannel takes the number of repeats, so 0 is once. For both, -1 loops without end.
    if (Mix_PlayMusic(music_, loop ? -1 : 1) != 0) log("audio: cannot play %s: %s", path.c_str(), Mix_GetError());
  }
  void setMusicVolume(float v) override { Mix_VolumeMusic(toMixer(v)); }
  void stopMusic() override { Mix_HaltMusic(); }
  bool isMusicPlaying() const override { return Mix_PlayingMusic() != 0; }

  uint32_t playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) override {
    Mix_Chunk* chunk = loadChunk(path, pitch);
    if (!chunk) return 0;
    const int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (channel < 0) {
      log("audio: no free channel for %s", path.c_str());
      return 0;
    }
    // The effect's own gain is kept per channel so that setEffectsVolume can later rescale a
    // playing sound without losing it. A reused channel gets its new gain here.
    gains_[channel] = std::clamp(gain, 0.f, 1.f);
    Mix_Volume(channel, toMixer(volume_ * gains_[channel]));
    const float p = std::clamp(pan, -1.f, 1.f);
    // Panning only lowers the side turned away from: pan 0 gives 255 on both sides, and pan 0.5
    // gives 127 on the left and 255 on the right.
    Mix_SetPanning(channel, static_cast<Uint8>(255 * std::min(1.f, 1.f - p)), static_cast<Uint8>(255 * std::min(1.f, 1.f + p)));
    const uint32_t id = ++lastId_;
    channelIds_[channel] = id;
    return id;
  }
  void stopEffect(uint32_t id) override {
    if (id == 0) return;
    for (int c = 0; c < kChannels; ++c) {
      // A finished channel may have been reused by another effect since: match the id.
      if (channelIds_[c] == id) {
        Mix_HaltChannel(c);
        channelIds_[c] = 0;
      }
    }
  }
  void stopAllEffects() override {
    Mix_HaltChannel(-1);
    std::fill(std::begin(channelIds_), std::end(channelIds_), 0u);
  }
  void setEffectsVolume(float v) override {
    volume_ = v;
    for (int c = 0; c < kChannels; ++c) Mix_Volume(c, toMixer(volume_ * gains_[c]));
  }

 private:
  MixerBackend() { std::fill(std::begin(gains_), std::end(gains_), 1.f); }
  // Adding 0.5 rounds to the nearest step of MIX_MAX_VOLUME, which is 128: 0.7 gives 89.6, then
  // 90.1, and so 90.
  static int toMixer(float v) { return static_cast<int>(std::clamp(v, 0.f, 1.f) * MIX_MAX_VOLUME + 0.5f); }
  // Chunks are kept per file and pitch; a pitched one is the file's samples resampled.
  Mix_Chunk* loadChunk(const std::string& path, float pitch) {
    // A pitch that is not finite plays as 1, and the clamped value goes into the key, so all
    // pitches beyond a limit share one chunk. A pitch of 1.5 is stored under the path followed by
    // "@1.500000". Failed loads are not stored and are tried again on the next request.
    const float p = std::isfinite(pitch) ? std::clamp(pitch, kMinPitch, kMaxPitch) : 1.f;
    const std::string key = p == 1.f ? path : path + "@" + std::to_string(p);
    const auto it = chunks_.find(key);
    if (it != chunks_.end()) return it->second;
    Mix_Chunk* chunk = nullptr;
    if (p == 1.f) {
      chunk = Mix_LoadWAV(path.c_str());
      if (!chunk) log("audio: cannot load effect %s: %s", path.c_str(), Mix_GetError());
    } else if (Mix_Chunk* plain = loadChunk(path, 1.f)) {
      chunk = pitched(*plain, p, path);
    }
    if (chunk) chunks_.emplace(key, chunk);
    return chunk;
  }

  // Makes a new chunk from one already decoded to the device's format. The resampler works on
  // signed 16-bit samples in native byte order, so any other device format yields null and the
  // effect does not play.
  Mix_Chunk* pitched(const Mix_Chunk& plain, float pitch, const std::string& path) {
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    if (!Mix_QuerySpec(&frequency, &format, &channels) || format != AUDIO_S16SYS || channels <= 0) {
      log("audio: cannot change the pitch of %s on this device's sample format", path.c_str());
      return nullptr;
    }
    // One frame holds a sample for each channel: in stereo that is 4 bytes, so 4096 bytes are 1024
    // frames.
    const size_t frames = plain.alen / (sizeof(int16_t) * size_t(channels));
    const std::vector<int16_t> samples =
        resampleForPitch(reinterpret_cast<const int16_t*>(plain.abuf), frames, channels, pitch);
    const size_t bytes = samples.size() * sizeof(int16_t);
    auto* buffer = static_cast<Uint8*>(SDL_malloc(bytes));
    if (!buffer) return nullptr;
    std::memcpy(buffer, samples.data(), bytes);
    Mix_Chunk* chunk = Mix_QuickLoad_RAW(buffer, Uint32(bytes));
    if (!chunk) {
      SDL_free(buffer);
      return nullptr;
    }
    chunk->allocated = 1;   // Mix_FreeChunk releases the buffer with SDL_free
    return chunk;
  }

  Mix_Music* music_ = nullptr;
  std::unordered_map<std::string, Mix_Chunk*> chunks_;
  uint32_t channelIds_[kChannels] = {};
  float gains_[kChannels];
  float volume_ = 1.f;
  uint32_t lastId_ = 0;
};

}  // namespace

Audio::Audio(FileUtils& files, Kind kind) : files_(files) {
  // A failed open leaves backend_ null and falls through to the silent one, so the other methods
  // can use backend_ without checking it.
  if (kind == Kind::Auto || kind == Kind::Mixer) backend_ = MixerBackend::open();
  if (!backend_) backend_ = std::make_unique<NullBackend>();
}

Audio::~Audio() = default;

bool Audio::isBackgroundMusicPlaying() const { return backend_->isMusicPlaying(); }

// At the limit the older half is dropped in one go, which keeps the shifting of the remaining
// events rare. Positions in the log are therefore not stable over time.
void Audio::record(AudioEvent event) {
  // A long session in a window must not grow the log without bound; readers dump it often.
  if (events_.size() >= kMaxEvents) events_.erase(events_.begin(), events_.begin() + kMaxEvents / 2);
  events_.push_back(std::move(event));
}

void Audio::playBackgroundMusic(const std::string& name, bool loop) {
  // Kept and recorded before the file is looked up, so a missing track still appears in the log
  // and later volume events carry its name.
  music_ = name;
  record({AudioEvent::Kind::PlayMusic, name, musicVolume_, 0, loop});
  const std::string path = files_.fullPathForFilename(name);
  if (path.empty()) {
    log("audio: music %s not found", name.c_str());
    return;
  }
  backend_->playMusic(path, loop);
  backend_->setMusicVolume(musicVolume_);
}

void Audio::setBackgroundMusicVolume(float volume) {
  musicVolume_ = volume;
  record({AudioEvent::Kind::MusicVolume, music_, volume});
  backend_->setMusicVolume(volume);
}

// The event is recorded even when the file is missing or the backend fails, with id 0. Only
// effects that really started enter playing_.
uint32_t Audio::playEffect(const std::string& name, bool loop, float pitch, float pan, float gain) {
  const std::string path = files_.fullPathForFilename(name);
  uint32_t id = 0;
  if (path.empty()) {
    log("audio: effect %s not found", name.c_str());
  } else {
    id = backend_->playEffect(path, loop, pitch, pan, gain);
  }
  record({AudioEvent::Kind::PlayEffect, name, gain, id, loop});
  if (id != 0) {
    const double start = now();
    // Ended effects go here, so a long session keeps only what could still be playing.
    std::erase_if(playing_, [start](const PlayingEffect& e) { return !e.loop && e.endsAt <= start; });
    // A pitched effect is resampled to play faster or slower: its length scales the other way.
    const double speed = std::isfinite(pitch) ? std::clamp(pitch, kMinPitch, kMaxPitch) : 1.0;
    // A looping effect has no end, so its endsAt is not used. A 3 s file at speed 1.5 ends 2 s
    // after its start.
    playing_.push_back({id, name, loop, loop ? start : start + lengthOf(path) / speed});
  }
  return id;
}

// Each file is read and timed once. A failure is cached as 0 seconds too, so it is logged only
// once per path.
double Audio::lengthOf(const std::string& path) {
  if (const auto it = lengths_.find(path); it != lengths_.end()) return it->second;
  const auto bytes = FileUtils::readFile(path);
  double seconds = bytes ? mp3Seconds(bytes->data(), bytes->size()) : -1.0;
  if (seconds < 0) {
    log("audio: %s: no MPEG audio frames to time; the effect counts as ended at once", path.c_str());
    seconds = 0;
  }
  lengths_.emplace(path, seconds);
  return seconds;
}

// Filters by time itself, because ended effects are only removed from the list when another one
// starts.
std::vector<Audio::PlayingEffect> Audio::playingEffects() const {
  const double t = now();
  std::vector<PlayingEffect> out;
  for (const PlayingEffect& e : playing_)
    if (e.loop || e.endsAt > t) out.push_back(e);
  return out;
}

void Audio::stopEffect(uint32_t id) {
  record({AudioEvent::Kind::StopEffect, {}, 0.f, id});
  backend_->stopEffect(id);
  if (id != 0) std::erase_if(playing_, [id](const PlayingEffect& e) { return e.id == id; });
}

void Audio::stopAllEffects() {
  record({AudioEvent::Kind::StopAllEffects, {}, 0.f});
  backend_->stopAllEffects();
  playing_.clear();
}

void Audio::setEffectsVolume(float volume) {
  effectsVolume_ = volume;
  record({AudioEvent::Kind::EffectsVolume, {}, volume});
  backend_->setEffectsVolume(volume);
}

}  // namespace eng
