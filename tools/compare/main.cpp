// compare_openmpt: our player against libopenmpt and libxmp; the usage text below says how.
// Exit 0 when every difference is explained, 1 when one is not, 2 on a usage error or a file
// that cannot be compared.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "import/module_import.h"
#include "modfile/module_reader.h"
#include "modplayer/loader.h"
#include "tests/support/xm_modules/generated_modules.h"
#include "tools/compare/comparison.h"
#include "xm/xm_export.h"
#include "xm/xm_reader.h"

namespace {

using namespace brackleton;

// Printed whole in two places: to stdout by --help and to stderr by Usage. The 120 seconds it
// promises is main's initial `seconds`, so the two change together.
constexpr const char* kUsage =
    "usage: compare_openmpt [--all] [--seconds S] FILE.xm|FILE.mod|FILE.s3m|FILE.mxm...\n"
    "       compare_openmpt [--all] [--seconds S] --generated\n"
    "       compare_openmpt [--seconds S] --trace NAME|FILE ORDER ROW CHANNEL\n"
    "Renders one pass of each module (at most S seconds, default 120) with our player, libopenmpt\n"
    "and libxmp, and prints where ours differs from both beyond the tolerances, with the rule or\n"
    "the mxm import warning that explains each difference. The format comes from the file's\n"
    "contents: a MOD or S3M file the peers play as it is, ours its mxm import; an MXM file ours\n"
    "plays as it is, the peers its mxm export.\n"
    "  --all          prints the explained differences too\n"
    "  --seconds S    renders at most S seconds of each module\n"
    "  --generated    compares the generated XM test modules (the behaviour families too)\n"
    "  --trace ...    one row tick by tick in the three players; CHANNEL counts from 1, 0 is the\n"
    "                 whole mix\n"
    "  --help         prints this text\n"
    "Exit 0: every difference explained; 1: a difference is unexplained; 2: a usage error or a\n"
    "file that cannot be compared.\n";

// Hands back exit code 2, so main can end with `return Usage(...)`. A null `problem` leaves out
// the line that names the mistake.
int Usage(const char* problem) {
  if (problem != nullptr) std::fprintf(stderr, "compare_openmpt: %s\n", problem);
  std::fputs(kUsage, stderr);
  return 2;
}

// A whole non-negative number, or -1.
int Count(const char* text) {
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  // The end pointer must reach the terminator, so "12x" gives -1. Empty text also leaves `*end` at
  // zero, hence the separate test of `*text`. The upper bound of 1048576 keeps the cast to int in
  // range and turns away strtol's clamped value for an overflowing number.
  return *text != 0 && *end == 0 && value >= 0 && value <= 1 << 20 ? static_cast<int>(value) : -1;
}

// A file to compare: what the peers play (an XM module, or a file as it is), and what ours
// plays.
struct Subject {
  // Filled for XM and MXM input; left default for a file the peers play as it is.
  xm::Module module;
  std::vector<std::uint8_t> file;  // when not empty, the peers play it and `module` is unused
  // The MXM image our player loads, with the import's warnings; those are empty when the input was
  // already MXM.
  compare::OurModule ours;
};

// Picks the route from the contents, not the extension. MXM and XM input fill `module` and leave
// `file` empty, other formats do the reverse, and later calls choose their renderer by that
// emptiness.
Subject Open(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read the file");
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                        std::istreambuf_iterator<char>()};
  // Four bytes are compared: the three letters and the literal's terminating zero.
  if (bytes.size() >= 4 && std::memcmp(bytes.data(), "MXM", 4) == 0) {
    // Ours plays the file as it is, by the rules its header names; the peers its export.
    xm::Warnings warnings;
    // ReadModule runs first, as an argument of ExportXm, so the reader's warnings come before the
    // exporter's in the same list. Ours gets the original bytes and no import warnings.
    Subject s{xm::ExportXm(modfile::ReadModule(bytes.data(), bytes.size(), warnings), warnings),
              {},
              {bytes, {}}};
    for (const std::string& w : warnings.lines())
      std::fprintf(stderr, "%s: export warning: %s\n", path.c_str(), w.c_str());
    return s;
  }
  if (import::DetectFormat(bytes.data(), bytes.size()).format != import::Format::kXm) {
    // A MOD, an S3M, or what mxm import says it cannot read.
    compare::OurModule ours = compare::ImportedFile(bytes);
    return {{}, bytes, std::move(ours)};
  }
  xm::Module module = xm::ReadXm(bytes.data(), bytes.size());
  compare::OurModule ours = compare::Imported(module);
  // `module` is moved only here, after Imported has read it to build ours.
  return {std::move(module), {}, std::move(ours)};
}

// An empty `file` marks a subject whose peers play `module`; otherwise the raw bytes go to them
// unconverted.
compare::Report Compare(const std::string& name, const Subject& s, double seconds) {
  return s.file.empty() ? compare::Compare(name, s.module, s.ours, seconds)
                        : compare::CompareFile(name, s.file, s.ours, seconds);
}

// The generated modules: the comparison set, then the behaviour families.
std::vector<xm::GeneratedModule> Generated() {
  std::vector<xm::GeneratedModule> all = xm::ComparisonModules();
  const std::vector<xm::GeneratedModule> families = xm::FamilyModules();
  all.insert(all.end(), families.begin(), families.end());
  return all;
}

// Generated names are searched first, so a file with the same name as a generated module is
// reached only through a path spelled differently. The match is copied into the Subject because
// the list lives only as long as the loop.
Subject Find(const std::string& nameOrPath) {
  for (const auto& g : Generated()) {
    if (g.name == nameOrPath) return {g.module, {}, compare::Imported(g.module)};
  }
  return Open(nameOrPath);
}

}  // namespace

// All arguments are checked before anything is rendered, so a bad option after a file name still
// ends with 2 and no report. Then comes either one trace, or the generated modules followed by the
// files in the order given.
int main(int argc, char** argv) {
  bool every = false, generated = false;
  double seconds = 120;
  std::vector<std::string> files;
  std::vector<std::string> trace;  // NAME|FILE ORDER ROW CHANNEL
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (arg == "--all") {
      every = true;
    } else if (arg == "--generated") {
      generated = true;
    } else if (arg == "--seconds") {
      char* end = nullptr;
      seconds = i + 1 < argc ? std::strtod(argv[i + 1], &end) : 0;
      // The missing-value test comes first because `end` is still null then. Writing `!(seconds >
      // 0)` also refuses NaN, which would pass a plain `seconds <= 0` test.
      if (i + 1 >= argc || *end != 0 || !(seconds > 0) || seconds > 3600)
        return Usage("--seconds takes a number of seconds above 0, at most 3600");
      ++i;
    } else if (arg == "--trace") {
      // Four values must follow: with --trace at index 1, argc must be at least 6.
      if (i + 4 >= argc || Count(argv[i + 2]) < 0 || Count(argv[i + 3]) < 0 ||
          Count(argv[i + 4]) < 0)
        return Usage("--trace takes a module, an order, a row and a channel (0 for the mix)");
      if (!trace.empty()) return Usage("--trace takes one row");
      trace.assign(argv + i + 1, argv + i + 5);
      // Skips the four values; the loop's own increment then steps past the option.
      i += 4;
    } else if (arg.size() > 1 && arg[0] == '-') {
      // A lone "-" does not get here: it is taken as a file name.
      return Usage(("unknown option " + arg).c_str());
    } else {
      files.push_back(arg);
    }
  }
  if (!trace.empty() && (generated || !files.empty()))
    return Usage("--trace looks at one row alone");
  if (trace.empty() && !generated && files.empty()) return Usage("nothing to compare");
  int unexplained = 0;
  // Declared outside the try block so the handler can name the module that was being worked on.
  std::string current;
  try {
    if (!trace.empty()) {
      current = trace[0];
      const Subject s = Find(trace[0]);
      const int order = Count(trace[1].c_str()), row = Count(trace[2].c_str());
      // The user counts channels from 1 and the library from 0, with -1 for the whole mix: 3
      // becomes 2, and 0 becomes -1.
      const int channel = Count(trace[3].c_str()) - 1;
      std::fputs(
          (s.file.empty() ? compare::TraceRow(s.module, s.ours, order, row, channel, seconds)
                          : compare::TraceFileRow(s.file, s.ours, order, row, channel, seconds))
              .c_str(),
          stdout);
      return 0;
    }
    if (generated) {
      for (const auto& g : Generated()) {
        current = g.name;
        // No `ours` is passed, so this overload plays the module's own mxm import.
        const compare::Report r = compare::Compare(g.name, g.module, seconds);
        std::fputs(compare::Describe(r, every).c_str(), stdout);
        unexplained += r.unexplained();
      }
    }
    for (const std::string& file : files) {
      current = file;
      const Subject s = Open(file);
      const compare::Report r = Compare(file, s, seconds);
      std::fputs(compare::Describe(r, every).c_str(), stdout);
      unexplained += r.unexplained();
    }
  } catch (const std::exception& e) {
    // The first failure ends the whole run: later files are not compared, while reports already
    // printed stand.
    std::fprintf(stderr, "compare_openmpt: %s: %s\n", current.c_str(), e.what());
    return 2;
  }
  // The sum is reduced to 0 or 1 because 2 means an error, and because a large count could wrap to
  // 0 in an exit status.
  return unexplained == 0 ? 0 : 1;
}
