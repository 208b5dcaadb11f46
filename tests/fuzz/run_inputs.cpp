// Runs inputs through a fuzz target built as a plain program: every file in the folders
// given (the inputs kept from fuzzing, which once crashed or hung), then the generated
// modules as XM files and as imported MXM images, and the MOD test modules as files. A crash, a
// sanitizer report or an abort fails the test; an input the target refuses is fine.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "modfile/module_writer.h"
#include "tests/support/mod_modules/mod_modules.h"
#include "tests/support/xm_modules/generated_modules.h"
#include "xm/xm_import.h"
#include "xm/xm_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

void Run(const std::vector<std::uint8_t>& bytes) {
  LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
}

}  // namespace

int main(int argc, char** argv) {
  int inputs = 0;
  for (int i = 1; i < argc; ++i) {
    if (!std::filesystem::is_directory(argv[i])) {
      std::fprintf(stderr, "%s: not a folder\n", argv[i]);
      return 2;
    }
    for (const auto& file : std::filesystem::directory_iterator(argv[i])) {
      if (!file.is_regular_file() || file.path().filename().string().front() == '.') continue;
      std::ifstream in(file.path(), std::ios::binary);
      Run({std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
      ++inputs;
    }
  }
  for (const auto& g : brackleton::xm::ComparisonModules()) {
    brackleton::xm::Warnings warnings;
    Run(brackleton::xm::WriteXm(g.module));
    Run(brackleton::modfile::Write(brackleton::xm::ImportXm(g.module, warnings)));
    inputs += 2;
  }
  for (const auto& f : brackleton::testing::ModModules()) {
    Run(f.bytes);
    ++inputs;
  }
  std::printf("%d inputs run\n", inputs);
  return 0;
}
