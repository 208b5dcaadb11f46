#pragma once
// Modules read from files and written to them, as the commands use them.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "libmxm/include/mxm.h"
#include "modfile/warnings.h"

namespace brackleton::mxm {

struct PlayerCloser {
  void operator()(mxm_player* player) const { mxm_close(player); }
};
using OpenedModule = std::unique_ptr<mxm_player, PlayerCloser>;

// The bytes of `path` (at most 256 MiB). Throws CommandError with the reason.
std::vector<std::uint8_t> ReadWholeFile(const std::string& path);

// Reads `path` and opens it through the library, positioned at order 0. A module of another
// format (XM, MOD, S3M) is converted in memory first, exactly as `mxm import` writes it, each
// warning on stderr as import says it; this is the one place info, render and play take a
// song in by, so a later format reaches all three at once. Throws CommandError with the
// reason when the file cannot be read or is not a valid module, std::bad_alloc when memory
// runs out.
OpenedModule OpenModuleFile(const std::string& path);

// One line on stderr per warning, "mxm: warning: ...".
void PrintWarnings(const modfile::Warnings& warnings);

// What import, export and compile share: `convert` turns the input into the bytes of the
// output, adding warnings; a std::runtime_error from it becomes "INPUT: reason". Each warning
// goes to stderr as one line, then the bytes are written to `out` whole or not at all
// (OutputFile). Throws CommandError.
using Conversion = std::function<std::vector<std::uint8_t>(modfile::Warnings&)>;
void WriteConverted(const std::string& input, const std::string& out, const Conversion& convert);

}  // namespace brackleton::mxm
