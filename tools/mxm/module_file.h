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

// The bytes of `path` (at most 256 MiB). Throws CommandError with the reason.
std::vector<std::uint8_t> ReadWholeFile(const std::string& path);

// Writes `bytes` to `path` through a temporary file beside it, renamed when complete.
// Throws CommandError with the reason; the old file stays when writing fails.
void WriteWholeFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

// Reads `path` and loads it into `player`. Throws CommandError with the reason when the file
// cannot be read or is not a valid module.
ModuleFile LoadModuleFile(const std::string& path, ModulePlayer& player);

}  // namespace brackleton::mxm
