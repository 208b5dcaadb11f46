/*
 * Converts the sound levels, mute and best score to and from short text, and moves them between
 * that text, the settings file and the running game. Loading starts from default values and lets
 * each good line overwrite one of them, so damage costs only the line it is on. Saving compares
 * the game's present values with the last ones handed to the file and writes only on a difference,
 * which makes it cheap to call after every frame. One table of names and upper limits drives the
 * parsing.
 */
#include "game/settings.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "platform/settings_file.h"

namespace brackleton {
namespace {

struct Field {
  const char* name;
  std::int64_t most;  // values run from 0 to this
};

// The position here is the field number that store switches on and seen is indexed by, so a new or
// moved entry needs the same change there, in kFieldCount and in formatSettings.
constexpr Field kFields[] = {
    {"music", kTopSoundLevel}, {"effects", kTopSoundLevel}, {"muted", 1}, {"best", INT32_MAX}};
constexpr int kFieldCount = 4;

void store(Settings& settings, int field, std::int32_t value) {
  switch (field) {
    case 0:
      settings.sound.music = value;
      break;
    case 1:
      settings.sound.effects = value;
      break;
    case 2:
      settings.sound.muted = value != 0;
      break;
    default:
      settings.bestScore = value;
      break;
  }
}

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  return text;
}

// One line, "name value" with any spaces around and between; false with why otherwise.
bool parseLine(std::string_view line, Settings& settings, bool (&seen)[kFieldCount],
               const char** why) {
  std::size_t space = 0;
  while (space < line.size() && !isSpace(line[space])) ++space;
  const std::string_view name = line.substr(0, space);
  // The spaces between name and value must go because from_chars does not skip leading white
  // space.
  const std::string_view value = trimmed(line.substr(space));
  if (value.empty()) {
    *why = "not a name and a value";
    return false;
  }
  int field = 0;
  while (field < kFieldCount && name != kFields[field].name) ++field;
  if (field == kFieldCount) {
    *why = "an unknown name";
    return false;
  }
  if (seen[field]) {
    *why = "a name given twice";
    return false;
  }
  // 64 bits wide, so that "best 2147483648" is read whole and then fails the limit. The end check
  // refuses trailing text such as "5 x".
  std::int64_t number = -1;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
  if (error != std::errc{} || end != value.data() + value.size() || number < 0 ||
      number > kFields[field].most) {
    *why = "a value out of range";
    return false;
  }
  // Marked only once the value is accepted: after a refused "music 11", a later "music 5" still
  // counts.
  seen[field] = true;
  store(settings, field, static_cast<std::int32_t>(number));
  return true;
}

void reportDamage(void*, int line, const char* why) {
  std::fprintf(stderr, "brackleton: settings file %s, line %d: %s; that line ignored.\n",
               settingsFilePath(), line, why);
}

}  // namespace

std::size_t formatSettings(const Settings& settings, char (&text)[kSettingsTextCapacity]) {
  const int length = std::snprintf(
      text, sizeof text, "music %d\neffects %d\nmuted %d\nbest %d\n",
      static_cast<int>(settings.sound.music), static_cast<int>(settings.sound.effects),
      settings.sound.muted ? 1 : 0, static_cast<int>(settings.bestScore));
  // snprintf returns the length without the terminator. Even with four full-width values the text
  // stays far below kSettingsTextCapacity, so nothing is cut off.
  return length < 0 ? 0 : static_cast<std::size_t>(length);
}

int parseSettings(const char* text, std::size_t length, Settings* settings,
                  SettingsLineDamaged damaged, void* user) {
  bool seen[kFieldCount] = {};
  int damagedLines = 0;
  std::string_view rest(text, length);
  // Blank lines are counted too, so the number reported matches what a text editor shows.
  for (int number = 1; !rest.empty(); ++number) {
    const std::size_t end = rest.find('\n');
    const std::string_view line = trimmed(rest.substr(0, end));
    // A last line without a newline is still parsed; the empty rest then ends the loop.
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    if (line.empty()) continue;
    const char* reason = nullptr;
    if (!parseLine(line, *settings, seen, &reason)) {
      ++damagedLines;
      if (damaged != nullptr) damaged(user, number, reason);
    }
  }
  return damagedLines;
}

Settings settingsOf(const Game& game, const Shell& shell) {
  return Settings{shell.sound, game.bestScore};
}

void useSettings(Game& game, Shell& shell, const Settings& settings) {
  shell.sound = settings.sound;
  game.bestScore = settings.bestScore;
}

Settings loadSettings() {
  // Room for a hand-edited file's blank lines and spaces, not just the file the game writes.
  char text[4096];
  std::size_t length = 0;
  switch (readSettingsFile(text, sizeof text, &length)) {
    case SettingsFileRead::Missing:
      return Settings{};
    case SettingsFileRead::Unreadable:
      std::fprintf(stderr, "brackleton: settings file %s: %s; starting from the defaults.\n",
                   settingsFilePath(), settingsFileError());
      return Settings{};
    case SettingsFileRead::Read:
      break;
  }
  // Every good line counts: one bad line must not cost the best score.
  Settings settings;
  parseSettings(text, length, &settings, reportDamage, nullptr);
  return settings;
}

void saveSettingsIfChanged(const Game& game, const Shell& shell, SavedSettings& saved) {
  const Settings settings = settingsOf(game, shell);
  if (settings == saved.settings) return;
  // Recorded before the write and kept even if it fails, otherwise a failing write would be tried
  // again every frame. The next attempt comes with the next change.
  saved.settings = settings;
  char text[kSettingsTextCapacity];
  const std::size_t length = formatSettings(settings, text);
  // The write comes first in the condition, so it is still attempted after an earlier failure;
  // failed only silences the message.
  if (writeSettingsFile(text, length) || saved.failed) return;
  saved.failed = true;
  const char* path = settingsFilePath();
  std::fprintf(stderr,
               "brackleton: cannot save the settings%s%s (%s); playing on without saving.\n",
               path[0] != '\0' ? " in " : "", path, settingsFileError());
}

}  // namespace brackleton
