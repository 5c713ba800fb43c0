#include <gtest/gtest.h>

#include <cfloat>

#include "engine/audio/audio.h"
#include "engine/files/file_utils.h"
#include "support/test_support.h"

namespace {

using Kind = eng::AudioEvent::Kind;

class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    files_.setSearchPaths({VELMORA_TEST_DATA});
  }
  eng::FileUtils files_;
  testsupport::LogCapture log_;
};

TEST_F(AudioTest, RecordsEveryCallInOrder) {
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
  EXPECT_NE(id, 0u);
  EXPECT_EQ(audio.events()[3].id, id);
}

TEST_F(AudioTest, VolumesAreKeptExactly) {
  eng::Audio audio(files_, eng::Audio::Kind::Null);
  audio.setEffectsVolume(FLT_MIN);   // the effects switch's "off" is not zero
  EXPECT_EQ(audio.effectsVolume(), 1.17549435e-38f);
  audio.setBackgroundMusicVolume(0.f);
  EXPECT_EQ(audio.backgroundMusicVolume(), 0.f);
}

TEST_F(AudioTest, MissingEffectGivesIdZeroAndOneLogLine) {
  eng::Audio audio(files_, eng::Audio::Kind::Null);
  EXPECT_EQ(audio.playEffect("nope.mp3"), 0u);
  EXPECT_EQ(log_.lines.size(), 1u);
  audio.stopEffect(0);   // harmless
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
  for (size_t i = 0; i < eng::Audio::kMaxEvents + 10; ++i) audio.stopAllEffects();
  EXPECT_LE(audio.events().size(), eng::Audio::kMaxEvents);
  EXPECT_GT(audio.events().size(), eng::Audio::kMaxEvents / 2);
}

}  // namespace
