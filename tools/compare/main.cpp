// compare_openmpt [--all] [--seconds S] FILE...: renders each module (XM, or MXM through mxm
// export) with our player and with libopenmpt (one pass, at most S seconds, default 120) and
// prints where they differ beyond the tolerances, with the rule that explains each difference.
// Exit 1 when a difference is unexplained.
//   --generated   compares the generated test modules instead of files
//   --trace NAME|FILE ORDER ROW CHANNEL   one row, tick by tick, in both players
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "modfile/module_reader.h"
#include "modplayer/loader.h"
#include "tools/compare/comparison.h"
#include "tools/xm_generator/generated_modules.h"
#include "xm/xm_export.h"
#include "xm/xm_reader.h"

namespace {

using namespace brackleton;

xm::Module Open(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read the file");
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                        std::istreambuf_iterator<char>()};
  if (bytes.size() >= 4 && std::memcmp(bytes.data(), "MXM", 4) == 0) {
    xm::Warnings warnings;
    xm::Module module =
        xm::ExportXm(modfile::ReadModule(bytes.data(), bytes.size(), warnings), warnings);
    for (const std::string& w : warnings.lines())
      std::fprintf(stderr, "%s: export warning: %s\n", path.c_str(), w.c_str());
    return module;
  }
  return xm::ReadXm(bytes.data(), bytes.size());
}

}  // namespace

int main(int argc, char** argv) {
  bool every = false;
  double seconds = 120;
  int unexplained = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    try {
      if (arg == "--trace" && i + 4 < argc) {
        // --trace NAME|FILE ORDER ROW CHANNEL(1-based, 0 all): a generated module's row, or a
        // file's, tick by tick
        bool generated = false;
        const auto trace = [&](const xm::Module& m) {
          std::fputs(compare::TraceRow(m, std::atoi(argv[i + 2]), std::atoi(argv[i + 3]),
                                       std::atoi(argv[i + 4]) - 1, seconds)
                         .c_str(),
                     stdout);
        };
        for (const auto& g : xm::ComparisonModules()) {
          if (g.name == argv[i + 1]) {
            trace(g.module);
            generated = true;
          }
        }
        if (!generated) trace(Open(argv[i + 1]));
        i += 4;
      } else if (arg == "--all") {
        every = true;
      } else if (arg == "--seconds" && i + 1 < argc) {
        seconds = std::atof(argv[++i]);
      } else if (arg == "--generated") {
        for (const auto& g : xm::ComparisonModules()) {
          const compare::Report r = compare::Compare(g.name, g.module, seconds);
          std::fputs(compare::Describe(r, every).c_str(), stdout);
          unexplained += r.unexplained();
        }
      } else {
        const compare::Report r = compare::Compare(arg, Open(arg), seconds);
        std::fputs(compare::Describe(r, every).c_str(), stdout);
        unexplained += r.unexplained();
      }
    } catch (const std::exception& e) {
      std::fprintf(stderr, "compare_openmpt: %s: %s\n", arg.c_str(), e.what());
      return 2;
    }
  }
  return unexplained == 0 ? 0 : 1;
}
