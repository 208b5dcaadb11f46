#pragma once
#include <cstddef>
#include <cstdint>

#include "gameplay/game.h"

namespace brackleton {

// What the game keeps between runs in the settings file: the sound levels, the mute and the
// best score. The full-screen question is asked afresh every time.
struct Settings {
  SoundLevels sound;
  std::int32_t bestScore = 0;
  bool operator==(const Settings&) const = default;
};

inline constexpr std::size_t kSettingsTextCapacity = 256;

// The file's text: one "name value" line for each of music, effects, muted and best.
std::size_t formatSettings(const Settings& settings, char (&text)[kSettingsTextCapacity]);

// Reads that text back: each of the four lines once, in any order, with a value in its range
// (levels 0..kTopSoundLevel, muted 0 or 1, best 0 and up), Windows line ends allowed. False
// with why (a line number and a reason) for anything else, an empty text included.
bool parseSettings(const char* text, std::size_t length, Settings* settings, char (&why)[128]);

// The settings game holds, and game holding settings.
Settings settingsOf(const Game& game);
void useSettings(Game& game, const Settings& settings);

// Reads the settings file: its settings; the defaults when there is none, silently, or when it
// is unreadable or damaged, saying so in one line on stderr. The game's start only: tools and
// tests keep the defaults, the same on every machine. Main thread.
Settings loadSettings();

// What the game holds in the settings file, as far as it knows.
struct SavedSettings {
  Settings settings;    // as last read or written
  bool failed = false;  // a write has failed, and stderr has been told
};

// Writes the file when the settings game holds differ from saved, after every frame of the
// game (never of tools or tests). When that fails the game plays on without saving and says
// so on stderr once a run. Main thread.
void saveSettingsIfChanged(const Game& game, SavedSettings& saved);

}  // namespace brackleton
