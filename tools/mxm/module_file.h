#pragma once
// A module read from a file and loaded into a player, as the commands use it.
#include <cstdint>
#include <string>
#include <vector>

#include "modplayer/module_player.h"

namespace brackleton::mxm {

struct ModuleFile {
  std::string path;
  std::vector<std::uint8_t> image;  // the file's bytes, sample data decoded once loaded
};

// Reads `path` and loads it into `player`. Throws CommandError with the reason when the file
// cannot be read or is not a valid module.
ModuleFile LoadModuleFile(const std::string& path, ModulePlayer& player);

}  // namespace brackleton::mxm
