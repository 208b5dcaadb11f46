/*
 * Defines the play subcommand so that parsing FILE, --loop and --quiet fills a PlayOptions. No
 * callback is set here: the caller hangs its own on the returned subcommand, which then reads the
 * filled options.
 */
#include "mxm/play_options.h"

namespace brackleton::mxm {
namespace {

constexpr const char* kKeys =
    "Play a module on the audio device (MXM, or XM converted as import does).\n"
    "On a terminal: a status line (time, time left, order/orders, pattern, row, speed, tempo,\n"
    "volume, mutes) and a level meter a channel, both fitted to the width, and these keys:\n"
    "  Space        pause / play on\n"
    "  Left, Right  the order before / after the one playing, as the pass plays them\n"
    "  , .          ten seconds back / on (within the pass)\n"
    "  1-9, 0       mute channel 1-10, or hear it again\n"
    "  Shift+1-0    (! @ # $ % ^ & * ( )) channel 1-10 alone; again: every channel\n"
    "  l            loop on / off\n"
    "  + -          volume up / down\n"
    "  q            quit (Ctrl+C too)\n"
    "Piped: a plain line a second. Example: mxm play song.xm --loop";

}  // namespace

CLI::App* AddPlayOptions(CLI::App& app, PlayOptions& options) {
  CLI::App* play = app.add_subcommand("play", "Play a module on the audio device");
  // Replaces the short text given to add_subcommand, so the help for play shows the key list.
  play->description(kKeys);
  // CLI11 binds each field by reference and writes it during the parse, before the callback runs;
  // without FILE the parse fails.
  play->add_option("FILE", options.path, "The module (MXM, or XM converted as import does)")
      ->required();
  play->add_flag("--loop", options.loop, "Keep playing past the end of the order list");
  play->add_flag("--quiet", options.quiet, "Print nothing but errors");
  return play;
}

}  // namespace brackleton::mxm
