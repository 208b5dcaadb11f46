// xm_generate DIR: writes the generated XM modules (generated_modules.h: the comparison set and
// the behaviour families) into DIR, one NAME.xm each, plus bench8.xm and bench32.xm for the
// benchmark.
#include <cstdio>
#include <fstream>
#include <string>

#include "tests/support/xm_modules/generated_modules.h"
#include "xm/xm_writer.h"

namespace {

// Turns each generated module into bytes in memory and writes them out in one call; main folds the
// results into a single exit code, 1 if a write failed.
bool Save(const std::string& path, const brackleton::xm::Module& module) {
  const std::vector<std::uint8_t> bytes = brackleton::xm::WriteXm(module);
  // Binary mode keeps Windows from expanding 0x0A bytes; the directory must already exist.
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // A failed open shows here too, as its fail bit stays set.
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: xm_generate DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  bool ok = true;
  for (const auto& g : brackleton::xm::ComparisonModules())
    ok = Save(dir + "/" + g.name + ".xm", g.module) && ok;
  for (const auto& g : brackleton::xm::FamilyModules())
    ok = Save(dir + "/" + g.name + ".xm", g.module) && ok;
  for (int channels : {8, 32})
    ok = Save(dir + "/bench" + std::to_string(channels) + ".xm",
              brackleton::xm::BenchmarkModule(channels)) &&
         ok;
  if (!ok) std::fprintf(stderr, "xm_generate: cannot write into %s\n", dir.c_str());
  return ok ? 0 : 1;
}
