/*
 * Carries the sound levels, the mute and the best score between the game and a small text of name
 * and value lines, and between that text and the settings file. Loading passes the text to
 * parseSettings, which hands each line to parseLine and fills a scratch Settings, so a damaged
 * text yields the defaults and never a mix. Saving runs the other way, when the game's settings
 * differ from the last ones noted. The field names and their order appear in kFields, in store and
 * in the text formatSettings prints, which must change together.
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

// The index here is the field number that store switches on and that seen is indexed by. Each
// limit fits in 32 bits, which keeps parseLine's narrowing cast lossless.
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

// One line, "name value"; false with why otherwise.
bool parseLine(std::string_view line, Settings& settings, bool (&seen)[kFieldCount],
               const char** why) {
  const std::size_t space = line.find(' ');
  if (space == std::string_view::npos) {
    *why = "not a name and a value";
    return false;
  }
  const std::string_view name = line.substr(0, space);
  const std::string_view value = line.substr(space + 1);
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
  // Read as 64 bits, so that 2147483648 parses and is then refused by the limit. The end check
  // refuses trailing characters, as in "5x", and the sign check is needed because from_chars
  // accepts a minus.
  std::int64_t number = -1;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
  if (error != std::errc{} || end != value.data() + value.size() || number < 0 ||
      number > kFields[field].most) {
    *why = "a value out of range";
    return false;
  }
  seen[field] = true;
  store(settings, field, static_cast<std::int32_t>(number));
  return true;
}

}  // namespace

std::size_t formatSettings(const Settings& settings, char (&text)[kSettingsTextCapacity]) {
  const int length = std::snprintf(
      text, sizeof text, "music %d\neffects %d\nmuted %d\nbest %d\n",
      static_cast<int>(settings.sound.music), static_cast<int>(settings.sound.effects),
      settings.sound.muted ? 1 : 0, static_cast<int>(settings.bestScore));
  return length < 0 ? 0 : static_cast<std::size_t>(length);
}

bool parseSettings(const char* text, std::size_t length, Settings* settings, char (&why)[128]) {
  Settings read;
  bool seen[kFieldCount] = {};
  std::string_view rest(text, length);
  // A final line end leaves rest empty and ends the loop, while a blank line in between reaches
  // parseLine and is refused. An empty text skips the loop and fails below for want of a music
  // line.
  for (int number = 1; !rest.empty(); ++number) {
    const std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const char* reason = nullptr;
    if (!parseLine(line, read, seen, &reason)) {
      std::snprintf(why, sizeof why, "line %d: %s", number, reason);
      return false;
    }
  }
  for (int field = 0; field < kFieldCount; ++field) {
    if (!seen[field]) {
      std::snprintf(why, sizeof why, "no %s line", kFields[field].name);
      return false;
    }
  }
  *settings = read;
  return true;
}

Settings settingsOf(const Game& game) {
  return Settings{game.sound, game.bestScore};
}

void useSettings(Game& game, const Settings& settings) {
  game.sound = settings.sound;
  game.bestScore = settings.bestScore;
}

Settings loadSettings() {
  char text[kSettingsTextCapacity];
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
  Settings settings;
  char why[128];
  if (!parseSettings(text, length, &settings, why)) {
    std::fprintf(stderr,
                 "brackleton: settings file %s is damaged (%s); starting from the defaults.\n",
                 settingsFilePath(), why);
    return Settings{};
  }
  return settings;
}

void saveSettingsIfChanged(const Game& game, SavedSettings& saved) {
  const Settings settings = settingsOf(game);
  if (settings == saved.settings) return;
  // Noted before the write, so a failing write is tried again only at the next change, not every
  // frame. Once failed is set, later changes still go to the file, but their failures stay quiet.
  saved.settings = settings;
  char text[kSettingsTextCapacity];
  const std::size_t length = formatSettings(settings, text);
  if (writeSettingsFile(text, length) || saved.failed) return;
  saved.failed = true;
  const char* path = settingsFilePath();
  std::fprintf(stderr,
               "brackleton: cannot save the settings%s%s (%s); playing on without saving.\n",
               path[0] != '\0' ? " in " : "", path, settingsFileError());
}

}  // namespace brackleton
