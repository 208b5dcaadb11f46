#include "game/sound_levels.h"

#include <algorithm>

#include "music/player_interface.h"
#include "platform/audio.h"

namespace brackleton {
namespace {

// Each step a little over 3 dB below the one above. The music's top is the song as rendered;
// the effects' top is 6 dB under their clips as loaded, so that at the top levels a throw sits
// a few dB over the music rather than ten.
constexpr std::uint8_t kMusicVolumes[kTopSoundLevel + 1] = {0, 3, 4, 6, 8, 11, 16, 23, 32, 45, 64};
constexpr int kEffectsVolumes[kTopSoundLevel + 1] = {0, 3, 4, 6, 8, 11, 16, 23, 32, 45, 64};
static_assert(kEffectsVolumes[kTopSoundLevel] * 2 == kAudioFullVolume);

std::int32_t step(std::int32_t level, int by) {
  return std::clamp(level + by, 0, kTopSoundLevel);
}

}  // namespace

std::uint8_t musicVolumeAt(std::int32_t level) {
  return kMusicVolumes[std::clamp(level, 0, kTopSoundLevel)];
}

int effectsVolumeAt(std::int32_t level) {
  return kEffectsVolumes[std::clamp(level, 0, kTopSoundLevel)];
}

void applySoundLevels(const SoundLevels& sound) {
  SetMasterVolume(sound.muted ? 0 : musicVolumeAt(sound.music));
  setEffectsVolume(sound.muted ? 0 : effectsVolumeAt(sound.effects));
}

bool soundKey(const Game& game, Shell& shell, Key key, bool repeat) {
  SoundLevels& sound = shell.sound;
  const int music = key == Key::MusicUp || key == Key::VolumeUp       ? 1
                    : key == Key::MusicDown || key == Key::VolumeDown ? -1
                                                                      : 0;
  const int effects = key == Key::EffectsUp || key == Key::VolumeUp       ? 1
                      : key == Key::EffectsDown || key == Key::VolumeDown ? -1
                                                                          : 0;
  if (key == Key::Mute) {
    if (repeat) return true;
    sound.muted = !sound.muted;
  } else if (music != 0 || effects != 0) {
    sound.music = step(sound.music, music);
    sound.effects = step(sound.effects, effects);
    sound.muted = false;
  } else {
    return false;
  }
  applySoundLevels(sound);
  shell.soundShown = true;
  shell.soundShownAt = game.frameTime;
  return true;
}

}  // namespace brackleton
