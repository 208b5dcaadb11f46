#pragma once
// One XM song rendered by three players for the corpus figures: ours (mxm import, then the
// replayer exactly as mxm render runs it), libopenmpt and libxmp, each at 44,100 Hz stereo
// with linear interpolation, from the start for a fixed number of frames, song repeats
// included.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "tools/corpus/listening.h"
#include "xm/conversion.h"

namespace brackleton::corpus {

// Throws what mxm import throws for a song it refuses; adds its warnings to `warnings`.
Stereo RenderOurs(const std::vector<std::uint8_t>& xmFile, std::size_t frames,
                  xm::Warnings& warnings);

// libopenmpt as openmpt123 --render --filter 2 --dither 0 plays it (default volume ramping).
// Throws when libopenmpt cannot load the song.
Stereo RenderOpenMpt(const std::vector<std::uint8_t>& xmFile, std::size_t frames);

// libxmp with linear interpolation and full stereo separation. Throws when it cannot load it.
Stereo RenderXmp(const std::vector<std::uint8_t>& xmFile, std::size_t frames);

}  // namespace brackleton::corpus
