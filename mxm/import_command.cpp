// mxm import SONG.xm -o SONG.mxm: an XM module as an MXM module, with one warning per thing
// MXM cannot hold.
#include <string>

#include "modfile/module_writer.h"
#include "mxm/commands.h"
#include "mxm/module_file.h"
#include "xm/xm_import.h"
#include "xm/xm_reader.h"

namespace brackleton::mxm {
namespace {

void Import(const std::string& path, const std::string& out) {
  const std::vector<std::uint8_t> bytes = ReadWholeFile(path);
  WriteConverted(path, out, [&bytes](modfile::Warnings& warnings) {
    return modfile::Write(xm::ImportXm(xm::ReadXm(bytes.data(), bytes.size()), warnings));
  });
}

}  // namespace

void AddImportCommand(CLI::App& app) {
  CLI::App* command = app.add_subcommand("import", "Convert an XM module into an MXM module");
  static std::string path;
  static std::string out;
  command->add_option("SONG", path, "The XM module")->required();
  command->add_option("-o,--output", out, "The MXM module to write")->required();
  command->callback([] { Import(path, out); });
}

}  // namespace brackleton::mxm
