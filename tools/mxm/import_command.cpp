// mxm import SONG.xm -o SONG.mxm: an XM module as an MXM module, with one warning per thing
// MXM cannot hold.
#include <cstdio>
#include <string>

#include "modwriter/module_writer.h"
#include "tools/mxm/commands.h"
#include "tools/mxm/module_file.h"
#include "xm/xm_import.h"
#include "xm/xm_reader.h"

namespace brackleton::mxm {
namespace {

void Import(const std::string& path, const std::string& out) {
  const std::vector<std::uint8_t> bytes = ReadWholeFile(path);
  xm::Warnings warnings;
  std::vector<std::uint8_t> image;
  // Reading the file stays outside, since its errors already carry the path. Parsing, conversion
  // and writing the image share one handler that adds it.
  try {
    const xm::Module module = xm::ReadXm(bytes.data(), bytes.size());
    image = writer::Write(xm::ImportXm(module, warnings));
  } catch (const std::runtime_error& e) {
    throw CommandError{path + ": " + e.what()};
  }
  // Printed only after a successful conversion, but before the file is written, so the warnings
  // appear even if the output cannot be saved.
  for (const std::string& line : warnings.lines())
    std::fprintf(stderr, "mxm: warning: %s\n", line.c_str());
  WriteWholeFile(out, image);
}

}  // namespace

void AddImportCommand(CLI::App& app) {
  CLI::App* command = app.add_subcommand("import", "Convert an XM module into an MXM module");
  // The parser fills these after this function returns, so they cannot be locals on the stack.
  static std::string path;
  static std::string out;
  command->add_option("SONG", path, "The XM module")->required();
  command->add_option("-o,--output", out, "The MXM module to write")->required();
  command->callback([] { Import(path, out); });
}

}  // namespace brackleton::mxm
