#pragma once
#include <cstddef>
#include <cstdint>

#include "game/shell.h"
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

// Reads that text back into settings, line by line: each of the four lines once, in any order,
// with a value in its range (levels 0..kTopSoundLevel, muted 0 or 1, best 0 and up). Blank
// lines, spaces around and between, and Windows line ends are fine. Any other line is damaged:
// it changes nothing, damaged (when given) hears its number and why, and every good line
// still counts. What no good line names keeps the value it had. Returns the damaged lines.
using SettingsLineDamaged = void (*)(void* user, int line, const char* why);
int parseSettings(const char* text, std::size_t length, Settings* settings,
                  SettingsLineDamaged damaged, void* user);

// The settings game and shell hold, and game and shell holding settings.
Settings settingsOf(const Game& game, const Shell& shell);
void useSettings(Game& game, Shell& shell, const Settings& settings);

// Reads the settings file: its settings; the defaults when there is none, silently, or when it
// is unreadable, saying so in one line on stderr; a damaged line is left out with one line on
// stderr, the good lines kept. The game's start only: tools and
// tests keep the defaults, the same on every machine. Main thread.
Settings loadSettings();

// What the game holds in the settings file, as far as it knows.
struct SavedSettings {
  Settings settings;    // as last read or written
  bool failed = false;  // a write has failed, and stderr has been told
};

// Writes the file when the settings game and shell hold differ from saved, after every frame of the
// game (never of tools or tests). When that fails the game plays on without saving and says
// so on stderr once a run. Main thread.
void saveSettingsIfChanged(const Game& game, const Shell& shell, SavedSettings& saved);

}  // namespace brackleton
