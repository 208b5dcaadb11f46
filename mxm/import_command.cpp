// mxm import SONG -o SONG.mxm: an XM, MOD or S3M module as an MXM module, with one warning per
// thing MXM cannot hold.
#include <string>

#include "import/module_import.h"
#include "modfile/module_writer.h"
#include "mxm/commands.h"
#include "mxm/module_file.h"

namespace brackleton::mxm {
namespace {

void Import(const std::string& path, const std::string& out) {
  const std::vector<std::uint8_t> bytes = ReadWholeFile(path);
  WriteConverted(path, out, [&bytes](modfile::Warnings& warnings) {
    return modfile::Write(import::ImportModule(bytes.data(), bytes.size(), warnings));
  });
}

}  // namespace

void AddImportCommand(CLI::App& app) {
  CLI::App* command =
      app.add_subcommand("import", "Convert an XM, MOD or S3M module into an MXM module");
  static std::string path;
  static std::string out;
  command
      ->add_option("SONG", path,
                   "The module: XM, MOD (ProTracker and its kin) or S3M (Scream Tracker 3)")
      ->required();
  command->add_option("-o,--output", out, "The MXM module to write")->required();
  command->callback([] { Import(path, out); });
}

}  // namespace brackleton::mxm
