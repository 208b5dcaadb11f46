// mxm compile SONG -o FILE.mxm: a song source (docs/song_format.md) compiled into a module.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "modwriter/module_writer.h"
#include "tools/mxm/commands.h"
#include "tools/mxm/song_source.h"

namespace brackleton::mxm {
namespace {

constexpr std::streamsize kLargestSource = 16 << 20;

std::string ReadSource(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
    throw CommandError{path + ": is a directory"};
  std::ifstream in(path, std::ios::binary);
  if (!in) throw CommandError{path + ": " + std::strerror(errno)};
  std::string text(static_cast<std::size_t>(kLargestSource) + 1, '\0');
  in.read(text.data(), kLargestSource + 1);
  if (in.gcount() > kLargestSource)
    throw CommandError{path + ": larger than 16 MiB; not a song source"};
  text.resize(static_cast<std::size_t>(in.gcount()));
  return text;
}

// Writes through a temporary file beside a regular (or new) target, renamed into place when
// complete, so a failed write leaves the old file, or none; other targets are written directly.
void WriteModule(const std::string& path, const std::vector<std::uint8_t>& image) {
  struct stat info {};
  const bool regular = stat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode);
  std::string target = path;
  if (regular) {
    target = path + ".XXXXXX";
    const int fd = mkstemp(target.data());
    if (fd < 0) throw CommandError{path + ": " + std::strerror(errno)};
#ifndef _WIN32
    // mkstemp makes the file private; the module gets the usual permissions.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
#endif
    close(fd);
  }
  std::FILE* file = std::fopen(target.c_str(), "wb");
  bool written =
      file != nullptr && std::fwrite(image.data(), 1, image.size(), file) == image.size();
  const int error = errno;
  if (file != nullptr && std::fclose(file) != 0) written = false;
  // std::filesystem::rename replaces an existing file on Windows too.
  std::error_code renamed;
  if (written && regular) std::filesystem::rename(target, path, renamed);
  if (renamed) written = false;
  if (!written) {
    if (regular) std::remove(target.c_str());
    throw CommandError{path + ": " +
                       (renamed ? renamed.message() : std::strerror(error != 0 ? error : EIO))};
  }
}

void Compile(const std::string& source, const std::string& out) {
  const writer::Song song = CompileSongSource(ReadSource(source), source);
  std::vector<std::uint8_t> image;
  try {
    image = writer::Write(song);
  } catch (const writer::WriteError& e) {
    throw CommandError{source + ": " + e.what()};
  }
  WriteModule(out, image);
}

}  // namespace

void AddCompileCommand(CLI::App& app) {
  CLI::App* compile = app.add_subcommand("compile", "Compile a song source into a module");
  static std::string source;
  static std::string out;
  compile->add_option("SONG", source, "The song source (docs/song_format.md)")->required();
  compile->add_option("-o,--output", out, "The module to write")->required();
  compile->callback([] { Compile(source, out); });
}

}  // namespace brackleton::mxm
