#include "tools/mxm/module_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "modplayer/loader.h"
#include "tools/mxm/commands.h"

namespace brackleton::mxm {
namespace {

constexpr long kLargestModule = 256L << 20;  // far beyond any module; keeps memory bounded

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

ModuleFile LoadModuleFile(const std::string& path, ModulePlayer& player) {
  const auto fail = [&path](const std::string& why) { throw CommandError{path + ": " + why}; };
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) fail(std::strerror(errno));
  if (std::fseek(file.get(), 0, SEEK_END) != 0) fail("cannot seek (not a regular file?)");
  const long size = std::ftell(file.get());
  if (size < 0) fail("cannot tell its size (not a regular file?)");
  if (size > kLargestModule) fail("too large for a module (more than 256 MiB)");
  std::rewind(file.get());
  ModuleFile module{path, std::vector<std::uint8_t>(static_cast<std::size_t>(size))};
  if (std::fread(module.image.data(), 1, module.image.size(), file.get()) != module.image.size())
    fail("read error");
  const LoadResult result = LoadModule(player, module.image.data(), module.image.size());
  if (!result.accepted) fail(std::string("not a valid module: ") + result.reason);
  return module;
}

}  // namespace brackleton::mxm
