// Fuzz target: arbitrary bytes through the MOD import (tag or untagged layout, reader,
// conversion, module writer). A file is refused with an error, or becomes a module of the MOD
// rules that the loader accepts; the same bytes import to the same image again, the module
// exports to XM, and renders a little.
#include <cstddef>
#include <cstdint>

#include "fuzz/imported_file_checks.h"
#include "mod/mod_import.h"
#include "mod/mod_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The layout test reads only inside the bytes, whatever they are.
  brackleton::mod::LooksLikeSoundtracker(data, size);
  return brackleton::fuzz::CheckImportedFile(brackleton::mod::ImportMod, brackleton::kRulesMod,
                                             data, size);
}
