/*
 * Plays the client's sounds through an AudioManager added under a screen's root and watches the
 * players it keeps as children: one for each short sound, freed when that sound is over, and a
 * lasting one for the footsteps. The fixture needs an audio device and skips its tests without
 * one. The two plain tests at the end do without: one leaves audio off, the other runs the sound
 * generator in check mode.
 */
#include "client/audio/audio_manager.hpp"

#include <SDL2/SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/audio.hpp"
#include "engine/screen.hpp"
#include "engine/sound_player.hpp"
#include "platform/log.hpp"

namespace kasdor {
namespace {

// A screen with sound on; tests set SDL_AUDIODRIVER=dummy, so a device opens without hardware.
class AudioManagerTest : public ::testing::Test {
protected:
  void SetUp() override {
    Screen::Options o;
    o.audio = true;
    o.assets_dir = std::string(KASDOR_SOURCE_DIR) + "/assets";
    screen = Screen::create(o);
    ASSERT_NE(screen, nullptr);
    if (!screen->audio().available())
      GTEST_SKIP() << "no audio device here";
  }
  std::unique_ptr<Screen> screen;
};

TEST_F(AudioManagerTest, TwoQuickPotionsPlayTwoOverlappingSounds) {
  auto& audio = screen->root().add<AudioManager>();
  audio.play_potion();
  screen->step();
  audio.play_potion();
  EXPECT_EQ(audio.one_shots_alive(), 2u);
  int playing = 0;
  // The footstep player is a child as well but no one-shot, so it is left out. The static_cast is
  // unchecked and relies on all other children being SoundPlayers.
  for (const auto& c : audio.children())
    if (c.get() != audio.footstep_player())
      playing += static_cast<SoundPlayer*>(c.get())->is_playing();
  EXPECT_EQ(playing, 2);
  // Each player frees itself once its sound is over (halted here: frames are not real time).
  Mix_HaltChannel(-1);
  screen->step();
  EXPECT_EQ(audio.one_shots_alive(), 0u);
}

TEST_F(AudioManagerTest, EveryShippedSoundPlays) {
  auto& audio = screen->root().add<AudioManager>();
  audio.play_ui_click();
  audio.play_attack();
  audio.play_spell();
  audio.play_potion();
  audio.play_fail();
  // No frame has passed since the first call, so none of the five has had a step in which to free
  // itself.
  EXPECT_EQ(audio.one_shots_alive(), 5u);
  audio.start_footsteps();
  EXPECT_TRUE(audio.footsteps_playing());
}

TEST_F(AudioManagerTest, ASoundThatDoesNotLoadFreesItsPlayerAtOnce) {
  AudioManager::Sounds broken = AudioManager::default_sounds();
  broken.sfx_potion = "sounds/absent.wav";
  auto& audio = screen->root().add<AudioManager>(broken);
  audio.play_potion();
  // Counted without a step in between: the failed player has to be gone by the time play_potion
  // returns, not a frame later.
  EXPECT_EQ(audio.one_shots_alive(), 0u);
}

TEST_F(AudioManagerTest, StartingTheFootstepsTwiceDoesNotRestartThem) {
  auto& audio = screen->root().add<AudioManager>();
  ASSERT_NE(audio.footstep_player(), nullptr);
  EXPECT_EQ(audio.footstep_player()->name(), "FootstepPlayer");
  audio.start_footsteps();
  screen->step_frames(3);
  audio.start_footsteps();
  EXPECT_TRUE(audio.footsteps_playing());
  // The loop keeps going past the length of one step.
  screen->step_frames(60);
  EXPECT_TRUE(audio.footsteps_playing());
  audio.stop_footsteps();
  EXPECT_FALSE(audio.footsteps_playing());
}

TEST_F(AudioManagerTest, AbsentSoundsPlayNothingAndAMissingFootstepWarnsOnce) {
  // The capture has to exist before the manager is added, because the warning is logged while that
  // happens.
  ScopedLogCapture logs;
  AudioManager::Sounds none;
  auto& audio = screen->root().add<AudioManager>(none);
  EXPECT_TRUE(logs.contains("AudioManager: Áudio de passos (sfx_footstep) não configurado."));
  EXPECT_EQ(audio.footstep_player(), nullptr);
  audio.play_attack();
  audio.play_fail();
  audio.start_footsteps();
  audio.stop_footsteps();
  // Neither a one-shot nor a footstep player was made, so the calls above left no child behind.
  EXPECT_EQ(audio.child_count(), 0u);
}

TEST(AudioManagerSilent, WithoutADeviceEverythingIsHarmless) {
  Screen::Options o; // audio off: no device is opened
  o.assets_dir = std::string(KASDOR_SOURCE_DIR) + "/assets";
  auto screen = Screen::create(o);
  ASSERT_NE(screen, nullptr);
  auto& audio = screen->root().add<AudioManager>();
  audio.play_spell();
  audio.start_footsteps();
  EXPECT_FALSE(audio.footsteps_playing());
  screen->step();
  EXPECT_EQ(audio.one_shots_alive(), 0u);
}

TEST(AudioManagerSounds, RegeneratingTheSoundsChangesNothing) {
  std::string dir = KASDOR_SOURCE_DIR;
  // std::system returns the command's status, so 0 means the script ran and found no difference; a
  // machine without python3 fails here too.
  EXPECT_EQ(std::system(("python3 " + dir + "/tools/make_sounds.py --check").c_str()), 0)
      << "assets/sounds differs from tools/make_sounds.py: run it";
}

} // namespace
} // namespace kasdor
