/*
 * Matches the launch arguments by exact text and turns them into a full-screen answer.
 */
#include "game/command_line.h"

#include <cstdio>
#include <cstring>

namespace brackleton {

// The answer is written before any check, so it is Ask even on a false return.
bool parseCommandLine(int argc, const char* const* argv, FullScreenAnswer* answer) {
  *answer = FullScreenAnswer::Ask;
  if (argc <= 1) return true;
  if (argc == 2 && std::strcmp(argv[1], "--windowed") == 0) {
    *answer = FullScreenAnswer::No;
    return true;
  }
  // Both options together make argc 3, which matches neither test and is refused.
  if (argc == 2 && std::strcmp(argv[1], "--fullscreen") == 0) {
    *answer = FullScreenAnswer::Yes;
    return true;
  }
  std::fprintf(stderr, "usage: brackleton [--windowed | --fullscreen]\n");
  return false;
}

}  // namespace brackleton
