// The opens that take any module `mxm import` reads: MXM as it is, the other formats
// converted in memory first. The only file of the library that reaches the importers.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "import/module_import.h"
#include "libmxm/internal/entry_guard.h"
#include "libmxm/internal/player_record.h"
#include "modfile/module_writer.h"
#include "modplayer/loader.h"

using namespace brackleton;
using namespace brackleton::libmxm;

namespace {

// Far beyond any module; bounds the memory a pipe or a device can make us take.
constexpr std::size_t kLargestModule = std::size_t{256} << 20;

// MXM is also the answer for kUnknown: Open asks only after CheckModule has accepted the bytes.
// Formats known but not read have already failed in ImportModule by then.
const char* FormatName(import::Format format) {
  switch (format) {
    case import::Format::kXm:
      return "XM";
    case import::Format::kMod:
      return "MOD";
    case import::Format::kS3m:
      return "S3M";
    default:
      return "MXM";
  }
}

// Lets unique_ptr close the file on each way out of ReadFile; it does not call the deleter for a
// null pointer, so a failed fopen is fine.
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// The bytes of `path` into `bytes`, or the reason it cannot be read.
const char* ReadFile(const char* path, std::vector<std::uint8_t>& bytes) {
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path, "rb"));
  struct stat info;
  if (!file) {
    // Saved before stat, which may overwrite errno and with it the reason fopen failed.
    const int error = errno;
    if (stat(path, &info) == 0 && S_ISDIR(info.st_mode)) return "is a directory, not a module";
    return std::strerror(error);
  }
  // On some systems fopen succeeds on a directory and just the reads fail, so the opened file is
  // tested too.
  if (fstat(fileno(file.get()), &info) == 0 && S_ISDIR(info.st_mode))
    return "is a directory, not a module";
  constexpr std::size_t kPiece = std::size_t{1} << 16;
  for (;;) {
    // Reads in pieces without asking for the size first, so sources that cannot tell it work as
    // well. A file of 100,000 bytes arrives as 65,536 and then 34,464, and that short piece ends
    // the loop.
    const std::size_t had = bytes.size();
    bytes.resize(had + kPiece);
    const std::size_t got = std::fread(bytes.data() + had, 1, kPiece, file.get());
    bytes.resize(had + got);
    // Tested after each piece, so at most one piece beyond the limit is ever held. Exactly 256 MiB
    // is still accepted.
    if (bytes.size() > kLargestModule) return "too large for a module (more than 256 MiB)";
    if (got < kPiece) break;
  }
  // A short read means either the end of the file or an error, and only ferror tells them apart.
  if (std::ferror(file.get())) return "read error";
  return nullptr;
}

mxm_error Open(const std::uint8_t* bytes, std::size_t size, mxm_player** out, char* message,
               std::size_t messageSize) {
  const import::Detected found = import::DetectFormat(bytes, size);
  // Declared outside the conversion block because bytes may point into it until BuildPlayer has
  // copied the image.
  std::vector<std::uint8_t> converted;
  std::vector<std::string> warnings;
  // What no format claims goes to the loader, which says why it is no MXM module either.
  if (found.format != import::Format::kMxm && found.format != import::Format::kUnknown) {
    modfile::Warnings kept;
    try {
      converted = modfile::Write(import::ImportModule(bytes, size, kept));
    } catch (const std::bad_alloc&) {
      // Left to Guarded, which reports it as MXM_ERROR_OUT_OF_MEMORY and not as an import failure.
      throw;
    } catch (const std::runtime_error& e) {
      // The same exception type covers both cases, so the detected format decides: a damaged XM
      // file gives MXM_ERROR_IMPORT, an Impulse Tracker module MXM_ERROR_UNSUPPORTED_FORMAT.
      const bool read = found.format == import::Format::kXm ||
                        found.format == import::Format::kMod ||
                        found.format == import::Format::kS3m;
      return Fail(read ? MXM_ERROR_IMPORT : MXM_ERROR_UNSUPPORTED_FORMAT, e.what(), message,
                  messageSize);
    }
    warnings = kept.lines();
    bytes = converted.data();
    size = converted.size();
  }
  // A null reason means accepted. Converted modules pass through here too, since BlockSize and
  // BuildPlayer both require a checked image.
  if (const char* reason = CheckModule(bytes, size)) {
    const std::string line = std::string("not a valid module: ") + reason;
    return Fail(MXM_ERROR_INVALID_MODULE, line.c_str(), message, messageSize);
  }
  const std::size_t blockSize = BlockSize(bytes, size, warnings.data(), warnings.size());
  // The nothrow form returns null on failure, so it can be reported right here. The true passed to
  // BuildPlayer below records that mxm_close must free this block.
  void* block = ::operator new(blockSize, std::nothrow);
  if (block == nullptr) return Fail(MXM_ERROR_OUT_OF_MEMORY, "out of memory", message, messageSize);
  *out = BuildPlayer(block, bytes, size, warnings.data(), warnings.size(), FormatName(found.format),
                     true);
  return MXM_OK;
}

}  // namespace

extern "C" {

mxm_error mxm_open_memory(const void* data, std::size_t size, mxm_player** out, char* message,
                          std::size_t message_size) {
  return Guarded(message, message_size, [&] {
    if (out == nullptr)
      return Fail(MXM_ERROR_NULL_ARGUMENT, "no place for the player", message, message_size);
    *out = nullptr;
    // *out is already NULL at this point, so a failure from here on does not leave the caller with
    // an old pointer.
    if (data == nullptr)
      return Fail(MXM_ERROR_NULL_ARGUMENT, "no module data", message, message_size);
    return Open(static_cast<const std::uint8_t*>(data), size, out, message, message_size);
  });
}

mxm_error mxm_open_file(const char* path, mxm_player** out, char* message,
                        std::size_t message_size) {
  return Guarded(message, message_size, [&] {
    if (out == nullptr)
      return Fail(MXM_ERROR_NULL_ARGUMENT, "no place for the player", message, message_size);
    *out = nullptr;
    if (path == nullptr) return Fail(MXM_ERROR_NULL_ARGUMENT, "no path", message, message_size);
    std::vector<std::uint8_t> bytes;
    if (const char* reason = ReadFile(path, bytes))
      return Fail(MXM_ERROR_READ, reason, message, message_size);
    // The vector can go once this returns, as the player holds its own copy of the module.
    return Open(bytes.data(), bytes.size(), out, message, message_size);
  });
}

}  // extern "C"
