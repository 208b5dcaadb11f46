/*
 * Turns the command line into an answer for gameMain, or exits with 2 when parsing fails.
 */
#include "game/command_line.h"
#include "game/frame_loop.h"

int main(int argc, char** argv) {
  brackleton::FullScreenAnswer answer = brackleton::FullScreenAnswer::Ask;
  if (!brackleton::parseCommandLine(argc, argv, &answer)) return 2;
  return brackleton::gameMain(answer);
}
