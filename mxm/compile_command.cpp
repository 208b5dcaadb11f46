// mxm compile SONG -o FILE.mxm: a song source (docs/song_format.md) compiled into a module.
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "modfile/module_writer.h"
#include "mxm/commands.h"
#include "mxm/module_file.h"
#include "mxm/output_file.h"
#include "song_compiler/song_source.h"

namespace brackleton::mxm {
namespace {

constexpr std::streamsize kLargestSource = 16 << 20;

std::string ReadSource(const std::string& path) {
  // Opening a directory for reading can succeed on some systems, so it is refused by its type
  // first. A failed stat is passed over here: the open below then reports the reason.
  struct stat info {};
  if (stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
    throw CommandError{path + ": is a directory"};
  std::ifstream in(path, std::ios::binary);
  if (!in) throw CommandError{path + ": " + std::strerror(errno)};
  // One byte more than the limit is asked for, so size shows without a separate query: a source of
  // exactly 16,777,216 bytes passes, and one byte more is refused.
  std::string text(static_cast<std::size_t>(kLargestSource) + 1, '\0');
  in.read(text.data(), kLargestSource + 1);
  if (in.gcount() > kLargestSource)
    throw CommandError{path + ": larger than 16 MiB; not a song source"};
  // A shorter file sets the stream's fail bit, but gcount still holds the bytes that were read.
  text.resize(static_cast<std::size_t>(in.gcount()));
  return text;
}

void Compile(const std::string& source, const std::string& out, const std::string& samplesUnder) {
  RefuseTheInputAsOutput(out, source);
  struct stat folder {};
  if (!samplesUnder.empty() && stat(samplesUnder.c_str(), &folder) != 0)
    throw CommandError{samplesUnder + ": " + std::strerror(errno)};
  if (!samplesUnder.empty() && !S_ISDIR(folder.st_mode))
    throw CommandError{samplesUnder + ": not a folder (--samples-under)"};
  // Compiled before WriteConverted is called, so an error in the source is thrown before the
  // conversion's writing begins.
  const modfile::Song song =
      song_compiler::CompileSongSource(ReadSource(source), source, samplesUnder);
  WriteConverted(source, out, [&song](modfile::Warnings&) { return modfile::Write(song); });
}

}  // namespace

void AddCompileCommand(CLI::App& app) {
  CLI::App* compile = app.add_subcommand("compile", "Compile a song source into a module");
  // Static, since the callback runs during parsing, after this function has returned, and the
  // parser keeps references to these strings.
  static std::string source;
  static std::string out;
  compile->add_option("SONG", source, "The song source (docs/song_format.md)")->required();
  compile->add_option("-o,--output", out, "The module to write")->required();
  static std::string samplesUnder;
  compile->add_option("--samples-under", samplesUnder,
                      "Refuse sample files (links followed) outside this folder");
  compile->callback([] { Compile(source, out, samplesUnder); });
}

}  // namespace brackleton::mxm
