// mxm export SONG.mxm -o SONG.xm: an MXM module as an XM module for any tracker, with one
// warning per thing XM cannot hold.
#include <cstdio>
#include <string>

#include "tools/mxm/commands.h"
#include "tools/mxm/module_file.h"
#include "xm/song_from_module.h"
#include "xm/xm_export.h"
#include "xm/xm_writer.h"

namespace brackleton::mxm {
namespace {

ModulePlayer gPlayer;

void Export(const std::string& path, const std::string& out) {
  const ModuleFile module = LoadModuleFile(path, gPlayer);
  xm::Warnings warnings;
  std::vector<std::uint8_t> bytes;
  try {
    bytes = xm::WriteXm(xm::ExportXm(xm::SongFromModule(gPlayer, warnings), warnings));
  } catch (const std::runtime_error& e) {
    throw CommandError{path + ": " + e.what()};
  }
  for (const std::string& line : warnings.lines())
    std::fprintf(stderr, "mxm: warning: %s\n", line.c_str());
  WriteWholeFile(out, bytes);
}

}  // namespace

void AddExportCommand(CLI::App& app) {
  CLI::App* command = app.add_subcommand("export", "Convert an MXM module into an XM module");
  static std::string path;
  static std::string out;
  command->add_option("SONG", path, "The MXM module")->required();
  command->add_option("-o,--output", out, "The XM module to write")->required();
  command->callback([] { Export(path, out); });
}

}  // namespace brackleton::mxm
