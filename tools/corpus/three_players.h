#pragma once
// One song rendered by three players for the corpus figures: ours (mxm import of the file, any
// format it reads, then the replayer exactly as mxm render runs it), libopenmpt and libxmp on
// the file as it is, each at 44,100 Hz stereo with linear interpolation, from the start for a
// fixed number of frames, song repeats included. With `solo` at 0 or above, that channel alone:
// every other one muted through each player's own channel mutes, its commands still played.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "tools/corpus/listening.h"
#include "xm/conversion.h"

namespace brackleton::corpus {

// Throws what mxm import throws for a song it refuses; adds its warnings to `warnings`.
Stereo RenderOurs(const std::vector<std::uint8_t>& file, std::size_t frames, xm::Warnings& warnings,
                  int solo = -1);

// libopenmpt as openmpt123 --render --filter 2 --dither 0 plays it (default volume ramping).
// Throws when libopenmpt cannot load the song.
Stereo RenderOpenMpt(const std::vector<std::uint8_t>& file, std::size_t frames, int solo = -1);

// libxmp with linear interpolation and full stereo separation. Throws when it cannot load it.
Stereo RenderXmp(const std::vector<std::uint8_t>& file, std::size_t frames, int solo = -1);

}  // namespace brackleton::corpus
