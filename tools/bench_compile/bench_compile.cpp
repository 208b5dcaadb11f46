// bench_compile: the song compiler on the largest sources it takes, built here in code, each
// compiled in a child process of its own so that its peak memory is its own:
//   - 16 patterns of 256 rows, every one of the 32 cells naming an instrument (131,072 cells);
//   - 256 such patterns, the most the format allows, just under the 16 MiB a source may have;
//   - one full pattern, then 255 patterns each `like` the one before, changing one cell.
//   bench_compile [1|2|3] runs one of them.
// Prints the source's size, the seconds the compile took and the child's peak resident memory.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "song_compiler/song_source.h"

namespace {

const char* kHead =
    "song\n  channels 32\nsample s\n  wave saw\n  length 64\n  loop forward 0\n"
    "instrument i\n  plays s\n";

std::string FullRow(int row) {
  char number[16];
  std::snprintf(number, sizeof number, "  %02d |", row);
  std::string line = number;
  // Tight cells, so that the most patterns fit in the largest source allowed.
  for (int cell = 0; cell < 32; ++cell) line += "C-4 i|";
  line.back() = '\n';
  return line;
}

std::string FullPatterns(int patterns) {
  std::string text = kHead;
  std::string order = "order";
  for (int p = 0; p < patterns; ++p) {
    text += "pattern p" + std::to_string(p) + " rows 256\n";
    for (int row = 0; row < 256; ++row) text += FullRow(row);
    order += " p" + std::to_string(p);
  }
  return text + order + "\n";
}

std::string LikeChain() {
  std::string text = kHead;
  text += "pattern p0 rows 256\n";
  for (int row = 0; row < 256; ++row) text += FullRow(row);
  std::string order = "order p0";
  for (int p = 1; p < 256; ++p) {
    text += "pattern p" + std::to_string(p) + " like p" + std::to_string(p - 1) + "\n";
    text += "  " + std::to_string(p % 256) + " | D-4 i\n";
    order += " p" + std::to_string(p);
  }
  return text + order + "\n";
}

void Measure(const char* what, const std::string& source) {
  std::fflush(stdout);
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    try {
      const brackleton::modfile::Song song =
          brackleton::song_compiler::CompileSongSource(source, "bench.song");
      _exit(song.patterns.empty() ? 2 : 0);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s: %s\n", what, e.what());
      _exit(1);
    }
  }
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%-44s %6.2f MB source  %7.3f s  %7.1f MB peak%s\n", what,
              static_cast<double>(source.size()) / 1e6, seconds,
              static_cast<double>(usage.ru_maxrss) / 1024.0,
              WIFEXITED(status) && WEXITSTATUS(status) == 0 ? "" : "  FAILED");
}

}  // namespace

int main(int argc, char** argv) {
  // One source by its number (1, 2 or 3), or all three.
  const int only = argc > 1 ? std::atoi(argv[1]) : 0;
  if (only == 0 || only == 1) Measure("16 full patterns (131,072 cells)", FullPatterns(16));
  if (only == 0 || only == 2) Measure("256 full patterns (2,097,152 cells)", FullPatterns(256));
  if (only == 0 || only == 3) Measure("1 full pattern, 255 each like the one before", LikeChain());
  return 0;
}
