#include "mxm/module_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "modplayer/loader.h"
#include "mxm/commands.h"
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

ModuleFile LoadModuleFile(const std::string& path, ModulePlayer& player) {
  ModuleFile module{path, ReadWholeFile(path)};
  const LoadResult result = LoadModule(player, module.image.data(), module.image.size());
  if (!result.accepted) throw CommandError{path + ": not a valid module: " + result.reason};
  return module;
}

void WriteConverted(const std::string& input, const std::string& out, const Conversion& convert) {
  modfile::Warnings warnings;
  std::vector<std::uint8_t> bytes;
  try {
    bytes = convert(warnings);
  } catch (const std::runtime_error& e) {
    throw CommandError{input + ": " + e.what()};
  }
  for (const std::string& line : warnings.lines())
    std::fprintf(stderr, "mxm: warning: %s\n", line.c_str());
  OutputFile file(out, input);
  file.write(bytes.data(), bytes.size());
  file.commit();
}

}  // namespace brackleton::mxm
