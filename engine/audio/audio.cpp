#include "engine/audio/audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <unordered_map>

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
  uint32_t playEffect(const std::string&, bool, float, float, float) override { return ++lastId_; }
  void stopEffect(uint32_t) override {}
  void stopAllEffects() override {}
  void setEffectsVolume(float) override {}

 private:
  bool playing_ = false;
  uint32_t lastId_ = 0;
};

constexpr int kChannels = 32;

class MixerBackend : public AudioBackend {
 public:
  static std::unique_ptr<MixerBackend> open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      log("audio: no audio device (%s); sound is off", SDL_GetError());
      return nullptr;
    }
    if ((Mix_Init(MIX_INIT_MP3) & MIX_INIT_MP3) == 0) log("audio: MP3 decoding unavailable: %s", Mix_GetError());
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
      log("audio: cannot open the mixer (%s); sound is off", Mix_GetError());
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return nullptr;
    }
    Mix_AllocateChannels(kChannels);
    return std::unique_ptr<MixerBackend>(new MixerBackend());
  }

  ~MixerBackend() override {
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
    if (Mix_PlayMusic(music_, loop ? -1 : 1) != 0) log("audio: cannot play %s: %s", path.c_str(), Mix_GetError());
  }
  void setMusicVolume(float v) override { Mix_VolumeMusic(toMixer(v)); }
  void stopMusic() override { Mix_HaltMusic(); }
  bool isMusicPlaying() const override { return Mix_PlayingMusic() != 0; }

  uint32_t playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) override {
    if (pitch != 1.f && !warnedPitch_) {
      log("audio: pitch changes are not supported; effects play at their own pitch");
      warnedPitch_ = true;
    }
    Mix_Chunk* chunk = loadChunk(path);
    if (!chunk) return 0;
    const int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (channel < 0) {
      log("audio: no free channel for %s", path.c_str());
      return 0;
    }
    gains_[channel] = std::clamp(gain, 0.f, 1.f);
    Mix_Volume(channel, toMixer(volume_ * gains_[channel]));
    const float p = std::clamp(pan, -1.f, 1.f);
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
  static int toMixer(float v) { return static_cast<int>(std::clamp(v, 0.f, 1.f) * MIX_MAX_VOLUME + 0.5f); }
  Mix_Chunk* loadChunk(const std::string& path) {
    const auto it = chunks_.find(path);
    if (it != chunks_.end()) return it->second;
    Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
    if (!chunk) {
      log("audio: cannot load effect %s: %s", path.c_str(), Mix_GetError());
      return nullptr;
    }
    chunks_.emplace(path, chunk);
    return chunk;
  }

  Mix_Music* music_ = nullptr;
  std::unordered_map<std::string, Mix_Chunk*> chunks_;
  uint32_t channelIds_[kChannels] = {};
  float gains_[kChannels];
  float volume_ = 1.f;
  uint32_t lastId_ = 0;
  bool warnedPitch_ = false;
};

}  // namespace

Audio::Audio(FileUtils& files, Kind kind) : files_(files) {
  if (kind == Kind::Auto || kind == Kind::Mixer) backend_ = MixerBackend::open();
  if (!backend_) backend_ = std::make_unique<NullBackend>();
}

Audio::~Audio() = default;

bool Audio::isBackgroundMusicPlaying() const { return backend_->isMusicPlaying(); }

void Audio::record(AudioEvent event) {
  // A long session in a window must not grow the log without bound; readers dump it often.
  if (events_.size() >= kMaxEvents) events_.erase(events_.begin(), events_.begin() + kMaxEvents / 2);
  events_.push_back(std::move(event));
}

void Audio::playBackgroundMusic(const std::string& name, bool loop) {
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

uint32_t Audio::playEffect(const std::string& name, bool loop, float pitch, float pan, float gain) {
  const std::string path = files_.fullPathForFilename(name);
  uint32_t id = 0;
  if (path.empty()) {
    log("audio: effect %s not found", name.c_str());
  } else {
    id = backend_->playEffect(path, loop, pitch, pan, gain);
  }
  record({AudioEvent::Kind::PlayEffect, name, gain, id, loop});
  return id;
}

void Audio::stopEffect(uint32_t id) {
  record({AudioEvent::Kind::StopEffect, {}, 0.f, id});
  backend_->stopEffect(id);
}

void Audio::stopAllEffects() {
  record({AudioEvent::Kind::StopAllEffects, {}, 0.f});
  backend_->stopAllEffects();
}

void Audio::setEffectsVolume(float volume) {
  effectsVolume_ = volume;
  record({AudioEvent::Kind::EffectsVolume, {}, volume});
  backend_->setEffectsVolume(volume);
}

}  // namespace eng
