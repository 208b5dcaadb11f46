#include "tools/mxm/module_file.h"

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

constexpr long kLargestModule = 256L << 20;  // far beyond any module; keeps memory bounded

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

std::vector<std::uint8_t> ReadWholeFile(const std::string& path) {
  const auto fail = [&path](const std::string& why) { throw CommandError{path + ": " + why}; };
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) fail(std::strerror(errno));
  if (std::fseek(file.get(), 0, SEEK_END) != 0) fail("cannot seek (not a regular file?)");
  const long size = std::ftell(file.get());
  if (size < 0) fail("cannot tell its size (not a regular file?)");
  if (size > kLargestModule) fail("too large for a module (more than 256 MiB)");
  std::rewind(file.get());
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  if (std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) fail("read error");
  return bytes;
}

void WriteWholeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  // Written beside the target and renamed when complete, so a failed write loses nothing.
  const std::string temporary = path + ".partial";
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  if (file == nullptr) throw CommandError{path + ": " + std::strerror(errno)};
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  if (std::fclose(file) != 0 || !written) {
    std::remove(temporary.c_str());
    throw CommandError{path + ": write error"};
  }
  // std::filesystem's rename replaces an existing file on every system, unlike std::rename.
  std::error_code error;
  std::filesystem::rename(temporary, path, error);
  if (error) {
    std::remove(temporary.c_str());
    throw CommandError{path + ": " + error.message()};
  }
}

ModuleFile LoadModuleFile(const std::string& path, ModulePlayer& player) {
  ModuleFile module{path, ReadWholeFile(path)};
  const LoadResult result = LoadModule(player, module.image.data(), module.image.size());
  if (!result.accepted) throw CommandError{path + ": not a valid module: " + result.reason};
  return module;
}

}  // namespace brackleton::mxm
