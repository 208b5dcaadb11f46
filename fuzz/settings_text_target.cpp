// Fuzz target: any text as the settings file. What it reads is written back as the game writes
// it, and that reads again, with no damaged line, to the same values whatever came before.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>

#include "game/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  brackleton::Settings read;
  brackleton::parseSettings(reinterpret_cast<const char*>(data), size, &read, nullptr, nullptr);
  char text[brackleton::kSettingsTextCapacity];
  const std::size_t length = brackleton::formatSettings(read, text);
  if (length == 0 || length >= sizeof text) std::abort();
  // Read over the defaults and over settings unlike any the text could give.
  brackleton::Settings fromDefaults;
  brackleton::Settings fromOthers;
  fromOthers.sound.music = -1;
  fromOthers.sound.effects = -1;
  fromOthers.sound.muted = !read.sound.muted;
  fromOthers.bestScore = -1;
  for (brackleton::Settings* again : {&fromDefaults, &fromOthers}) {
    if (brackleton::parseSettings(text, length, again, nullptr, nullptr) != 0) std::abort();
    if (!(*again == read)) std::abort();
  }
  return 0;
}
