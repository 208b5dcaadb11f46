#pragma once
#include "game/frame_loop.h"

namespace brackleton {

// The game's command line: nothing (ask the full-screen question), --windowed or --fullscreen
// (answer it in advance, for desktop launchers and scripts). False for anything else, with a
// usage line on stderr.
bool parseCommandLine(int argc, const char* const* argv, FullScreenAnswer* answer);

}  // namespace brackleton
