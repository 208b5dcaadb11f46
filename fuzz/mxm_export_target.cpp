// Fuzz target: what mxm export does, on any module the loader accepts. The module reader gives
// records the writer takes back; the export either refuses with a reason or writes an XM file
// that reads back, imports, and loads.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "modfile/module_reader.h"
#include "modfile/module_writer.h"
#include "modplayer/loader.h"
#include "xm/conversion.h"
#include "xm/xm_export.h"
#include "xm/xm_import.h"
#include "xm/xm_reader.h"
#include "xm/xm_writer.h"

namespace {

brackleton::ModulePlayer gPlayer;

bool Loads(std::vector<std::uint8_t> image) {  // a copy: the loader decodes in place
  return brackleton::LoadModule(gPlayer, image.data(), image.size()).accepted;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::uint8_t> image(data, data + size);
  if (!Loads(image)) return 0;
  brackleton::modfile::Warnings warnings;
  // Any exception out of these is a broken promise, and ends the run with its message.
  const brackleton::modfile::Song song = brackleton::modfile::ReadModule(data, size, warnings);
  if (!Loads(brackleton::modfile::Write(song))) std::abort();
  std::vector<std::uint8_t> xm;
  try {
    xm = brackleton::xm::WriteXm(brackleton::xm::ExportXm(song, warnings));
  } catch (const brackleton::xm::ConversionError&) {
    return 0;  // a song XM cannot hold, said with a reason
  }
  const brackleton::modfile::Song imported =
      brackleton::xm::ImportXm(brackleton::xm::ReadXm(xm.data(), xm.size()), warnings);
  if (!Loads(brackleton::modfile::Write(imported))) std::abort();
  return 0;
}
