/*
 * Reads whole files into memory for the commands and writes converted results back out.
 * OpenModuleFile passes the bytes from ReadWholeFile to the library and returns the player under
 * an owner that closes it. WriteConverted runs the caller's conversion to its end before it opens
 * the output. Failures leave as exceptions, which name the path when they are CommandError.
 */
#include "mxm/module_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>

#include "modfile/module_writer.h"
#include "mxm/command_errors.h"
#include "mxm/output_file.h"

namespace brackleton::mxm {
namespace {

// Far beyond any module; bounds the memory a pipe or a device can make us take.
constexpr std::size_t kLargestModule = std::size_t{256} << 20;
constexpr const char* kTooLarge = "too large for a module (more than 256 MiB)";
constexpr const char* kDirectory = "is a directory, not a module";

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

std::vector<std::uint8_t> ReadWholeFile(const std::string& path) {
  const auto fail = [&path](const std::string& why) { throw CommandError{path + ": " + why}; };
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  struct stat info;
  // Windows does not open a directory at all.
  const bool opened = file && fstat(fileno(file.get()), &info) == 0;
  if (!opened) {
    // Saved first, because the stat below may overwrite errno and the reason fopen or fstat gave
    // would be lost.
    const int error = errno;
    if (stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) fail(kDirectory);
    fail(std::strerror(error));
  }
  if (S_ISDIR(info.st_mode)) fail(kDirectory);
  // A regular file says its size; a pipe or a device is read to its end, in pieces, so that
  // what it can make us hold stays near the cap (doubling one buffer would hold the last two
  // sizes at once).
  const bool regular = S_ISREG(info.st_mode);
  if (regular && static_cast<std::uint64_t>(info.st_size) > kLargestModule) fail(kTooLarge);
  constexpr std::size_t kPiece = std::size_t{1} << 20;
  std::vector<std::vector<std::uint8_t>> pieces;
  std::size_t size = 0;
  for (;;) {
    // The extra byte lets the first read run into the end of the file: for 1000 bytes, fread is
    // asked for 1001, gets 1000 and sets feof, so one piece is enough. A file that grew meanwhile
    // fills the piece and is read on in 1 MiB steps.
    std::vector<std::uint8_t> piece(
        regular && pieces.empty() ? static_cast<std::size_t>(info.st_size) + 1 : kPiece);
    std::size_t got = 0;
    while (got < piece.size()) {
      const std::size_t n = std::fread(piece.data() + got, 1, piece.size() - got, file.get());
      if (n == 0) break;
      got += n;
    }
    size += got;
    // Checked after each piece, since a pipe has no size to test beforehand.
    if (size > kLargestModule) fail(kTooLarge);
    piece.resize(got);
    const bool ended = got == 0 || std::feof(file.get()) || std::ferror(file.get());
    if (got > 0) pieces.push_back(std::move(piece));
    if (ended) break;
  }
  if (std::ferror(file.get())) fail(std::string("read error: ") + std::strerror(errno));
  // The usual case for a regular file: the buffer is handed over without a copy. An empty file has
  // no pieces and comes out below as an empty vector.
  if (pieces.size() == 1) return std::move(pieces.front());
  std::vector<std::uint8_t> image;
  image.reserve(size);
  for (std::vector<std::uint8_t>& piece : pieces) {
    image.insert(image.end(), piece.begin(), piece.end());
    piece = {};
  }
  return image;
}

void PrintWarnings(const modfile::Warnings& warnings) {
  for (const std::string& line : warnings.lines())
    std::fprintf(stderr, "mxm: warning: %s\n", line.c_str());
}

OpenedModule OpenModuleFile(const std::string& path) {
  const std::vector<std::uint8_t> bytes = ReadWholeFile(path);
  mxm_player* player = nullptr;
  char message[512];
  const mxm_error error =
      mxm_open_memory(bytes.data(), bytes.size(), &player, message, sizeof message);
  // Rethrown as bad_alloc so that main reports it as memory running out, not as a fault of this
  // file.
  if (error == MXM_ERROR_OUT_OF_MEMORY) throw std::bad_alloc();
  if (error != MXM_OK) throw CommandError{path + ": " + message};
  OpenedModule opened(player);
  for (std::size_t i = 0; i < mxm_warning_count(player); ++i)
    std::fprintf(stderr, "mxm: warning: %s\n", mxm_warning(player, i));
  return opened;
}

void WriteConverted(const std::string& input, const std::string& out, const Conversion& convert) {
  RefuseTheInputAsOutput(out, input);
  modfile::Warnings warnings;
  std::vector<std::uint8_t> bytes;
  try {
    // Runs before the output is opened, so a failed conversion leaves an existing target alone.
    bytes = convert(warnings);
  } catch (const std::runtime_error& e) {
    throw CommandError{input + ": " + e.what()};
  }
  PrintWarnings(warnings);
  OutputFile file(out, input);
  file.write(bytes.data(), bytes.size());
  // Without this call the destructor drops the temporary and the target keeps its old content.
  file.commit();
}

}  // namespace brackleton::mxm
