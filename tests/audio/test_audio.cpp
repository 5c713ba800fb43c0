/*
 * Drives eng::Audio through its Recording, Null and Mixer backends and reads back what it keeps:
 * the log of events, the volumes and the list of effects still playing. The fixture points the
 * search path at the test data folder, so tone.mp3 is a real file, and captures log lines, so a
 * failed start can be counted by its messages. The backends are expected to share one set of
 * rules, which is why most checks need no sound device. How long an effect plays is tested with a
 * clock that the test sets by hand.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/files/file_utils.h"
#include "support/test_support.h"

namespace {

using Kind = eng::AudioEvent::Kind;

// Each test builds its own Audio from files_. The fixture outlives the test body, so the file
// lookup is still there when that Audio is destroyed.
class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    files_.setSearchPaths({VELMORA_TEST_DATA});
  }
  eng::FileUtils files_;
  // Captures from the fixture's construction on, so lines logged while an Audio is built count
  // too; tests that want only later lines clear it first.
  testsupport::LogCapture log_;
};

TEST_F(AudioTest, RecordsEveryCallInOrder) {
  // eng::Audio::Kind picks the backend, while the bare Kind used below is the alias for the kind
  // of event.
  eng::Audio audio(files_, eng::Audio::Kind::Recording);
  audio.playBackgroundMusic("tone.mp3", true);
  const uint32_t id = audio.playEffect("tone.mp3", true);
  audio.setEffectsVolume(0.5f);
  audio.stopEffect(id);
  audio.stopAllEffects();
  const Kind expected[] = {Kind::PlayMusic, Kind::PlayEffect, Kind::EffectsVolume, Kind::StopEffect,
                           Kind::StopAllEffects};
  ASSERT_EQ(audio.events().size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) EXPECT_EQ(audio.events()[i].kind, expected[i]) << i;
  EXPECT_EQ(audio.events()[0].file, "tone.mp3");
  EXPECT_TRUE(audio.events()[1].loop);
  // Zero is the id of an effect that did not start, so a started one must differ. The stop event
  // carries the same id, which ties it to its start.
  EXPECT_NE(id, 0u);
  EXPECT_EQ(audio.events()[3].id, id);
}

// What a test reads back: which file, at which volume or gain, looping or not.
TEST_F(AudioTest, RecordsWhatWasStartedAndAtWhichVolume) {
  eng::Audio audio(files_, eng::Audio::Kind::Recording);
  audio.setBackgroundMusicVolume(0.25f);
  audio.playBackgroundMusic("tone.mp3", true);
  audio.setBackgroundMusicVolume(0.f);
  audio.setBackgroundMusicVolume(0.75f);
  // The last argument, 0.4, is the gain and becomes the event's value; the pitch of 1 and the -0.5
  // do not show in the fields compared below.
  const uint32_t id = audio.playEffect("tone.mp3", false, 1.f, -0.5f, 0.4f);
  audio.setEffectsVolume(0.5f);
  audio.stopEffect(id);
  struct Expected {
    Kind kind;
    const char* file;
    float value;
    bool loop;
  };
  const Expected kExpected[] = {
      {Kind::MusicVolume, "", 0.25f, false},            // before any music: remembered
      {Kind::PlayMusic, "tone.mp3", 0.25f, true},       // starts at the volume set before
      {Kind::MusicVolume, "tone.mp3", 0.f, false},
      {Kind::MusicVolume, "tone.mp3", 0.75f, false},
      {Kind::PlayEffect, "tone.mp3", 0.4f, false},      // the effect's gain
      {Kind::EffectsVolume, "", 0.5f, false},
      {Kind::StopEffect, "", 0.f, false},
  };
  const auto& events = audio.events();
  ASSERT_EQ(events.size(), std::size(kExpected));
  for (size_t i = 0; i < events.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(events[i].kind, kExpected[i].kind);
    EXPECT_EQ(events[i].file, kExpected[i].file);
    // Compared exactly, without a tolerance: each number must come back as the float that was
    // passed in, so scaling 0.4 by the effects volume would fail here.
    EXPECT_EQ(events[i].value, kExpected[i].value);
    EXPECT_EQ(events[i].loop, kExpected[i].loop);
  }
  EXPECT_EQ(events[6].id, id);
  EXPECT_EQ(audio.backgroundMusic(), "tone.mp3");
  EXPECT_EQ(audio.backgroundMusicVolume(), 0.75f);
  EXPECT_TRUE(audio.isBackgroundMusicPlaying());
}

TEST_F(AudioTest, VolumesAreKeptExactly) {
  eng::Audio audio(files_, eng::Audio::Kind::Null);
  audio.setEffectsVolume(FLT_MIN);   // the effects switch's "off" is not zero
  // This is FLT_MIN written out, the smallest normal float. Rounding it to zero or clamping it
  // would fail the check.
  EXPECT_EQ(audio.effectsVolume(), 1.17549435e-38f);
  audio.setBackgroundMusicVolume(0.f);
  EXPECT_EQ(audio.backgroundMusicVolume(), 0.f);
}

TEST_F(AudioTest, MissingEffectGivesIdZeroAndOneLogLine) {
  eng::Audio audio(files_, eng::Audio::Kind::Null);
  EXPECT_EQ(audio.playEffect("nope.mp3"), 0u);
  EXPECT_EQ(log_.lines.size(), 1u);
  audio.stopEffect(0);   // harmless
  // The stop is logged as an event even though id 0 names no effect.
  EXPECT_EQ(audio.events().back().kind, Kind::StopEffect);
}

// The mixer under SDL's dummy driver decodes and plays real MP3.
TEST_F(AudioTest, MixerPlaysRealMp3AndMusicSurvivesVolumeZero) {
  eng::Audio audio(files_, eng::Audio::Kind::Mixer);
  audio.playBackgroundMusic("tone.mp3", true);
  ASSERT_TRUE(audio.isBackgroundMusicPlaying());
  const uint32_t id = audio.playEffect("tone.mp3");
  EXPECT_NE(id, 0u);
  audio.setBackgroundMusicVolume(0.f);
  EXPECT_TRUE(audio.isBackgroundMusicPlaying());
  audio.setBackgroundMusicVolume(1.f);
  EXPECT_TRUE(audio.isBackgroundMusicPlaying());
  int playMusicEvents = 0;
  for (const auto& e : audio.events()) playMusicEvents += e.kind == Kind::PlayMusic;
  EXPECT_EQ(playMusicEvents, 1);   // turning it up again resumes, never restarts
  audio.stopEffect(id);
  audio.stopEffect(id + 1000);   // an unknown id is ignored
}

TEST_F(AudioTest, EventLogIsBounded) {
  eng::Audio audio(files_, eng::Audio::Kind::Null);
  // Ten calls past the limit force the log to drop something. The bounds leave open how much goes
  // at once, as long as more than half the limit remains.
  for (size_t i = 0; i < eng::Audio::kMaxEvents + 10; ++i) audio.stopAllEffects();
  EXPECT_LE(audio.events().size(), eng::Audio::kMaxEvents);
  EXPECT_GT(audio.events().size(), eng::Audio::kMaxEvents / 2);
}

// A pitched effect is the file resampled, kept beside the plain one.
TEST_F(AudioTest, MixerPlaysPitchedEffects) {
  eng::Audio audio(files_, eng::Audio::Kind::Mixer);
  audio.playBackgroundMusic("tone.mp3", false);
  ASSERT_TRUE(audio.isBackgroundMusicPlaying());
  log_.lines.clear();
  // Besides plain, faster and slower playback, 100 lies far beyond the pitch that resampling
  // allows, and must still start without a log line.
  for (const float pitch : {1.f, 2.f, 0.5f, 1.5f, 100.f}) {
    EXPECT_NE(audio.playEffect("tone.mp3", false, pitch), 0u) << pitch;
  }
  // The message is evaluated only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(log_.lines.empty()) << log_.lines.front();
  audio.stopAllEffects();
}

// Which effects are still playing, in the clock's game time: a looping one until stopped, a
// plain one for the file's length (pitch 2 plays it in half the time), none that could not
// start. The rule is the audio module's own, so every backend gives the same answer.
TEST_F(AudioTest, EffectsPlayUntilStoppedOrTheirLengthHasPassed) {
  constexpr double kTone = 12 * 576 / 22050.0;   // tests/data/tone.mp3
  double now = 0;
  eng::Audio audio(files_, eng::Audio::Kind::Null);
  // The clock reads now by reference. It is declared before audio and so outlives it.
  audio.setClock([&now] { return now; });
  auto playing = [&audio] {
    std::vector<std::pair<std::string, bool>> out;
    for (const auto& e : audio.playingEffects()) out.emplace_back(e.file, e.loop);
    return out;
  };
  using Playing = std::vector<std::pair<std::string, bool>>;

  const uint32_t loop = audio.playEffect("tone.mp3", true);
  audio.playEffect("tone.mp3", false);
  now = 0.1;
  audio.playEffect("tone.mp3", false, 2.f);
  EXPECT_EQ(audio.playEffect("missing.mp3"), 0u);
  // Effects are listed in the order they started, and the missing file adds no entry.
  EXPECT_EQ(playing(), (Playing{{"tone.mp3", true}, {"tone.mp3", false}, {"tone.mp3", false}}));

  // The pitched effect started last but ends first: 0.1 + 0.157 is about 0.257 s, while the plain
  // one runs to about 0.313 s. Each end is tried a microsecond before and exactly on it, where the
  // effect already counts as over.
  now = 0.1 + kTone / 2 - 1e-6;
  EXPECT_EQ(playing().size(), 3u);
  now = 0.1 + kTone / 2;
  EXPECT_EQ(playing(), (Playing{{"tone.mp3", true}, {"tone.mp3", false}}));
  now = kTone - 1e-6;
  EXPECT_EQ(playing().size(), 2u);
  now = kTone;
  EXPECT_EQ(playing(), (Playing{{"tone.mp3", true}}));
  now = 1e6;
  EXPECT_EQ(playing(), (Playing{{"tone.mp3", true}}));
  audio.stopEffect(loop);
  EXPECT_TRUE(playing().empty());

  audio.playEffect("tone.mp3", true);
  audio.playEffect("tone.mp3", false);
  audio.stopAllEffects();
  EXPECT_TRUE(playing().empty());
}

TEST_F(AudioTest, AnEffectWithoutSoundFramesEndsAtOnceWithOneLogLine) {
  testsupport::TempDir dir("velmora_audio");
  // The unnamed stream closes at the end of this statement, so the bytes are on disk before
  // playEffect looks for them.
  std::ofstream(dir.file("noise.mp3")) << "not an mp3 at all";
  files_.setSearchPaths({dir.str()});
  eng::Audio audio(files_, eng::Audio::Kind::Null);   // no clock: time stands at 0
  log_.lines.clear();
  EXPECT_NE(audio.playEffect("noise.mp3"), 0u);
  // Unlike a missing file, this one gets an id each time, but its second start must not repeat the
  // log line.
  EXPECT_NE(audio.playEffect("noise.mp3"), 0u);
  EXPECT_TRUE(audio.playingEffects().empty());
  ASSERT_EQ(log_.lines.size(), 1u);
  EXPECT_NE(log_.lines[0].find("noise.mp3"), std::string::npos) << log_.lines[0];
}

}  // namespace
