#pragma once
// What the fuzz targets of the MOD and S3M imports check of a file: refused with an error, or
// a module of the format's rules that the same bytes import to again, that exports to XM, that
// the loader accepts and that renders a little.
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
#include "xm/xm_writer.h"

namespace brackleton::fuzz {

inline constexpr std::uint32_t kFrames = 2205;  // a twentieth of a second
inline ModulePlayer gPlayer;
inline std::int32_t gMix[2 * kFrames];

// `import` turns the bytes into a song, or throws std::runtime_error with the reason.
using Importer = modfile::Song (*)(const std::uint8_t* data, std::size_t size,
                                   modfile::Warnings& warnings);

inline std::vector<std::uint8_t> ImportedImage(Importer import, const std::uint8_t* data,
                                               std::size_t size) {
  modfile::Warnings warnings;
  return modfile::Write(import(data, size, warnings));
}

inline int CheckImportedFile(Importer import, std::uint8_t rules, const std::uint8_t* data,
                             std::size_t size) {
  std::vector<std::uint8_t> image;
  try {
    image = ImportedImage(import, data, size);
  } catch (const std::runtime_error&) {
    return 0;  // refused with a reason: what a hostile file should get
  }
  if (RulesOf(ReadU16(image.data() + header::kFlags)) != rules) std::abort();
  if (ImportedImage(import, data, size) != image) std::abort();
  modfile::Warnings warnings;
  const std::vector<std::uint8_t> xm = xm::WriteXm(
      xm::ExportXm(modfile::ReadModule(image.data(), image.size(), warnings), warnings));
  if (xm.empty()) std::abort();
  // Last: the loader decodes the image's sample data where they lie.
  if (!LoadModule(gPlayer, image.data(), image.size()).accepted) std::abort();
  StartPlayback(gPlayer, 0);
  RenderFrames(gPlayer, kFrames, gMix);
  return 0;
}

}  // namespace brackleton::fuzz
