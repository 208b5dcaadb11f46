// Fuzz target: arbitrary bytes through the MOD import (tag or untagged layout, reader,
// conversion, module writer). A file is refused with an error, or becomes a module of the MOD
// rules that the loader accepts; the same bytes import to the same image again, the module
// exports to XM, and renders a little.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "mod/mod_import.h"
#include "mod/mod_reader.h"
#include "modfile/module_reader.h"
#include "modfile/module_writer.h"
#include "modplayer/loader.h"
#include "modplayer/mixer.h"
#include "modplayer/module_format.h"
#include "modplayer/sequencer.h"
#include "xm/xm_export.h"
#include "xm/xm_writer.h"

namespace {

constexpr std::uint32_t kFrames = 2205;  // a twentieth of a second

brackleton::ModulePlayer gPlayer;
std::int32_t gMix[2 * kFrames];

std::vector<std::uint8_t> Import(const std::uint8_t* data, std::size_t size) {
  brackleton::modfile::Warnings warnings;
  return brackleton::modfile::Write(brackleton::mod::ImportMod(data, size, warnings));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The layout test reads only inside the bytes, whatever they are.
  brackleton::mod::LooksLikeSoundtracker(data, size);
  std::vector<std::uint8_t> image;
  try {
    image = Import(data, size);
  } catch (const std::runtime_error&) {
    return 0;  // refused with a reason: what a hostile file should get
  }
  if (brackleton::RulesOf(brackleton::ReadU16(image.data() + brackleton::header::kFlags)) !=
      brackleton::kRulesMod)
    std::abort();
  if (Import(data, size) != image) std::abort();
  brackleton::modfile::Warnings warnings;
  brackleton::xm::WriteXm(brackleton::xm::ExportXm(
      brackleton::modfile::ReadModule(image.data(), image.size(), warnings), warnings));
  // Last: the loader decodes the image's sample data where they lie.
  if (!brackleton::LoadModule(gPlayer, image.data(), image.size()).accepted) std::abort();
  brackleton::StartPlayback(gPlayer, 0);
  brackleton::RenderFrames(gPlayer, kFrames, gMix);
  return 0;
}
