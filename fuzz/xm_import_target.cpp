// Fuzz target: arbitrary bytes through mxm import (XM reader, conversion, module writer).
// A file is refused with an error, or becomes a module of XM's rules that the loader accepts;
// that module then exports to XM and imports again to the same image (its names block
// included), and renders a little.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "modfile/module_reader.h"
#include "modfile/module_writer.h"
#include "modplayer/loader.h"
#include "modplayer/mixer.h"
#include "modplayer/module_format.h"
#include "modplayer/sequencer.h"
#include "xm/xm_export.h"
#include "xm/xm_import.h"
#include "xm/xm_reader.h"
#include "xm/xm_writer.h"

namespace {

constexpr std::uint32_t kFrames = 2205;  // a twentieth of a second

brackleton::ModulePlayer gPlayer;
std::int32_t gMix[2 * kFrames];

std::vector<std::uint8_t> Import(const std::uint8_t* data, std::size_t size) {
  brackleton::xm::Warnings warnings;
  return brackleton::modfile::Write(
      brackleton::xm::ImportXm(brackleton::xm::ReadXm(data, size), warnings));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> image;
  try {
    image = Import(data, size);
  } catch (const std::runtime_error&) {
    return 0;  // refused with a reason: what a hostile file should get
  }
  std::vector<std::uint8_t> original = image;
  if (brackleton::RulesOf(brackleton::ReadU16(image.data() + brackleton::header::kFlags)) !=
      brackleton::kRulesXm)
    std::abort();
  if (!brackleton::LoadModule(gPlayer, image.data(), image.size()).accepted) std::abort();
  // Export and import again: the same image, since the song came from XM.
  brackleton::xm::Warnings warnings;
  const std::vector<std::uint8_t> xm = brackleton::xm::WriteXm(brackleton::xm::ExportXm(
      brackleton::modfile::ReadModule(original.data(), original.size(), warnings), warnings));
  if (Import(xm.data(), xm.size()) != original) std::abort();
  brackleton::StartPlayback(gPlayer, 0);
  brackleton::RenderFrames(gPlayer, kFrames, gMix);
  return 0;
}
