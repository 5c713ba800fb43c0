// engine/audio/audio.h — background music and sound effects. Names resolve through the
// search paths. The SDL2_mixer backend plays real MP3 and resamples an effect for its pitch;
// when no device can be opened a null backend takes over and still remembers volumes; tests
// use the recording backend.
// Which effects are playing is kept here, the same for every backend, in game time: an effect
// plays from its start until it is stopped or, unless it loops, until its length (read from
// the file, see sound_length.h) has passed on the clock the engine gives. An effect whose
// length cannot be read counts as ended at once; one that could not be started never plays.
// Depends on: base, files.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <string>
#include <vector>

namespace eng {

class FileUtils;

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual void playMusic(const std::string& path, bool loop) = 0;
  virtual void setMusicVolume(float volume) = 0;   // 0..1; music keeps playing at 0
  virtual void stopMusic() = 0;
  virtual bool isMusicPlaying() const = 0;
  // Returns a non-zero id, or 0 when the effect could not be started.
  virtual uint32_t playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) = 0;
  virtual void stopEffect(uint32_t id) = 0;   // unknown ids (and 0) are ignored
  virtual void stopAllEffects() = 0;
  virtual void setEffectsVolume(float volume) = 0;
};

// What a recording backend saw, for tests and the headless player's `dump sounds`.
struct AudioEvent {
  enum class Kind { PlayMusic, MusicVolume, StopMusic, PlayEffect, StopEffect, StopAllEffects, EffectsVolume };
  Kind kind;
  std::string file;   // the name as the game gave it
  float value = 0.f;  // volume where it applies
  uint32_t id = 0;
  bool loop = false;
};

class Audio {
 public:
  // Kind::Auto tries SDL2_mixer and falls back to the null backend with one log line.
  enum class Kind { Auto, Mixer, Null, Recording };
  Audio(FileUtils& files, Kind kind = Kind::Auto);
  ~Audio();

  void playBackgroundMusic(const std::string& name, bool loop);
  void setBackgroundMusicVolume(float volume);
  float backgroundMusicVolume() const { return musicVolume_; }
  const std::string& backgroundMusic() const { return music_; }
  bool isBackgroundMusicPlaying() const;
  uint32_t playEffect(const std::string& name, bool loop = false, float pitch = 1.f, float pan = 0.f, float gain = 1.f);
  void stopEffect(uint32_t id);
  void stopAllEffects();
  void setEffectsVolume(float volume);
  float effectsVolume() const { return effectsVolume_; }

  // Game time in seconds, which decides when an effect has ended. Without one the clock
  // stands at 0 and only stopping ends an effect.
  using Clock = std::function<double()>;
  void setClock(Clock clock) { clock_ = std::move(clock); }

  struct PlayingEffect {
    uint32_t id;
    std::string file;   // the name as the game gave it
    bool loop;
    double endsAt;      // game time; loops never end by themselves
  };
  // The effects playing now, oldest first.
  std::vector<PlayingEffect> playingEffects() const;

  // Every call, in order (the oldest are dropped past kMaxEvents).
  const std::vector<AudioEvent>& events() const { return events_; }
  static constexpr size_t kMaxEvents = 4096;
  void clearEvents() { events_.clear(); }

 private:
  void record(AudioEvent event);
  double now() const { return clock_ ? clock_() : 0.0; }
  double lengthOf(const std::string& path);
  FileUtils& files_;
  Clock clock_;
  std::vector<PlayingEffect> playing_;
  std::unordered_map<std::string, double> lengths_;   // by resolved path
  std::unique_ptr<AudioBackend> backend_;
  std::vector<AudioEvent> events_;
  std::string music_;
  float musicVolume_ = 1.f, effectsVolume_ = 1.f;
};

}  // namespace eng
