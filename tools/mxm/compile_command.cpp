// mxm compile SONG -o FILE.mxm: a song source (docs/song_format.md) compiled into a module.
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "modwriter/module_writer.h"
#include "tools/mxm/commands.h"
#include "tools/mxm/module_file.h"
#include "tools/mxm/song_source.h"

namespace brackleton::mxm {
namespace {

constexpr std::streamsize kLargestSource = 16 << 20;

std::string ReadSource(const std::string& path) {
  struct stat info {};
  // Some systems open a directory like a file and fail only on reading, which would pass for an
  // empty source. If stat itself fails, the open below reports the reason.
  if (stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
    throw CommandError{path + ": is a directory"};
  std::ifstream in(path, std::ios::binary);
  if (!in) throw CommandError{path + ": " + std::strerror(errno)};
  // One byte more than the limit tells a source of exactly 16 MiB, which is accepted, from a
  // longer one. A shorter file ends the read early, and gcount gives its true length.
  std::string text(static_cast<std::size_t>(kLargestSource) + 1, '\0');
  in.read(text.data(), kLargestSource + 1);
  if (in.gcount() > kLargestSource)
    throw CommandError{path + ": larger than 16 MiB; not a song source"};
  text.resize(static_cast<std::size_t>(in.gcount()));
  return text;
}

void Compile(const std::string& source, const std::string& out) {
  const writer::Song song = CompileSongSource(ReadSource(source), source);
  std::vector<std::uint8_t> image;
  try {
    image = writer::Write(song);
  } catch (const writer::WriteError& e) {
    throw CommandError{source + ": " + e.what()};
  }
  // Reached only once the whole image exists, so a source that does not compile leaves the old
  // output alone.
  WriteWholeFile(out, image);
}

}  // namespace

void AddCompileCommand(CLI::App& app) {
  CLI::App* compile = app.add_subcommand("compile", "Compile a song source into a module");
  // Static because the callback runs during parsing, after this function has returned.
  static std::string source;
  static std::string out;
  compile->add_option("SONG", source, "The song source (docs/song_format.md)")->required();
  compile->add_option("-o,--output", out, "The module to write")->required();
  compile->callback([] { Compile(source, out); });
}

}  // namespace brackleton::mxm
