// mxm export SONG.mxm -o SONG.xm: an MXM module as an XM module for any tracker, with one
// warning per thing XM cannot hold.
#include <string>

#include "modfile/module_reader.h"
#include "mxm/commands.h"
#include "mxm/module_file.h"
#include "xm/xm_export.h"
#include "xm/xm_writer.h"

namespace brackleton::mxm {
namespace {

void Export(const std::string& path, const std::string& out) {
  const std::vector<std::uint8_t> image = ReadWholeFile(path);
  WriteConverted(path, out, [&image](modfile::Warnings& warnings) {
    return xm::WriteXm(
        xm::ExportXm(modfile::ReadModule(image.data(), image.size(), warnings), warnings));
  });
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
