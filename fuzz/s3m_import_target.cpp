// Fuzz target: arbitrary bytes through the S3M import (reader, conversion, module writer).
// A file is refused with an error, or becomes a module of S3M's rules that the loader accepts,
// the same image on a second import; that module renders a little and exports to XM.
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
#include "s3m/s3m_import.h"
#include "s3m/s3m_reader.h"
#include "xm/xm_export.h"
#include "xm/xm_writer.h"

namespace {

constexpr std::uint32_t kFrames = 2205;  // a twentieth of a second

brackleton::ModulePlayer gPlayer;
std::int32_t gMix[2 * kFrames];

std::vector<std::uint8_t> Import(const std::uint8_t* data, std::size_t size) {
  brackleton::modfile::Warnings warnings;
  return brackleton::modfile::Write(
      brackleton::s3m::ImportS3m(brackleton::s3m::ReadS3m(data, size), warnings));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> image;
  try {
    image = Import(data, size);
  } catch (const std::runtime_error&) {
    return 0;  // refused with a reason: what a hostile file should get
  }
  if (Import(data, size) != image) std::abort();
  const std::vector<std::uint8_t> original = image;
  if (brackleton::RulesOf(brackleton::ReadU16(image.data() + brackleton::header::kFlags)) !=
      brackleton::kRulesS3m)
    std::abort();
  if (!brackleton::LoadModule(gPlayer, image.data(), image.size()).accepted) std::abort();
  brackleton::StartPlayback(gPlayer, 0);
  brackleton::RenderFrames(gPlayer, kFrames, gMix);
  brackleton::modfile::Warnings warnings;
  const std::vector<std::uint8_t> xm = brackleton::xm::WriteXm(brackleton::xm::ExportXm(
      brackleton::modfile::ReadModule(original.data(), original.size(), warnings), warnings));
  if (xm.empty()) std::abort();
  return 0;
}
