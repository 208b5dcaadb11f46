#include "tools/mxm/module_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#include "modplayer/loader.h"
#include "tools/mxm/commands.h"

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
    const int error = errno;
    if (stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) fail(kDirectory);
    fail(std::strerror(error));
  }
  if (S_ISDIR(info.st_mode)) fail(kDirectory);
  // A regular file says its size; a pipe or a device is read to its end.
  const bool regular = S_ISREG(info.st_mode);
  if (regular && static_cast<std::uint64_t>(info.st_size) > kLargestModule) fail(kTooLarge);
  std::vector<std::uint8_t> image(regular ? static_cast<std::size_t>(info.st_size) : 0);
  std::size_t size = 0;
  for (;;) {
    if (size == image.size()) {
      // Full: grow only if there is more.
      const int next = std::fgetc(file.get());
      if (next == EOF) break;
      if (size >= kLargestModule) fail(kTooLarge);
      image.resize(std::min(std::max<std::size_t>(2 * size, 1 << 16), kLargestModule + 1));
      image[size++] = static_cast<std::uint8_t>(next);
    }
    const std::size_t got = std::fread(image.data() + size, 1, image.size() - size, file.get());
    if (got == 0) break;
    size += got;
  }
  if (std::ferror(file.get())) fail(std::string("read error: ") + std::strerror(errno));
  image.resize(size);
  return image;
}

// A regular (or new) target is written as a temporary file beside it, renamed into place when
// complete, so a failed write leaves the old file, or none; other targets are written directly.
void WriteWholeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  struct stat info {};
  const bool regular = stat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode);
  std::string target = path;
  if (regular) {
    target = path + ".XXXXXX";
    const int fd = mkstemp(target.data());
    if (fd < 0) throw CommandError{path + ": " + std::strerror(errno)};
#ifndef _WIN32
    // mkstemp makes the file private; the output gets the usual permissions.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
#endif
    close(fd);
  }
  std::FILE* file = std::fopen(target.c_str(), "wb");
  bool written =
      file != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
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

ModuleFile LoadModuleFile(const std::string& path, ModulePlayer& player) {
  ModuleFile module{path, ReadWholeFile(path)};
  const LoadResult result = LoadModule(player, module.image.data(), module.image.size());
  if (!result.accepted) throw CommandError{path + ": not a valid module: " + result.reason};
  return module;
}

}  // namespace brackleton::mxm
