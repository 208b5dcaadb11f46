#pragma once
// The same module rendered by our player, libopenmpt and libxmp, at 44,100 Hz stereo with
// linear interpolation, with the frames at which every row starts, each measured in its own
// rendering. The peers play an XM module, or a module file's own bytes in any format they
// read; ours plays an MXM image: the module's mxm import, or an MXM file as it is.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "modplayer/output_rate.h"
#include "xm/xm_module.h"

namespace brackleton::compare {

inline constexpr int kRate = kOutputRate;

struct RowStart {
  int order;
  int row;
  std::size_t frame;
  std::size_t firstTick = 0;  // ours: the row's first entry of `ticks`
};

struct Rendering {
  std::vector<float> left;  // full scale 1.0
  std::vector<float> right;
  std::vector<RowStart> rows;      // when asked for
  std::vector<std::size_t> ticks;  // ours, when rows are asked for: the frame of every tick
};

// What our player plays, and what mxm import said on the way there.
struct OurModule {
  std::vector<std::uint8_t> image;    // an MXM image the loader accepts
  std::vector<std::string> warnings;  // mxm import's lines; none for an MXM file
};

// The module as mxm import converts it, with its warnings. Throws what the import throws.
OurModule Imported(const xm::Module& module);

// The rules field of an MXM image's header (kRulesMxm, kRulesXm).
int RulesOf(const std::vector<std::uint8_t>& image);

// libopenmpt: linear interpolation, no volume ramping, full stereo separation. `frames` 0
// plays one pass of the song (at most `limit` frames).
Rendering RenderWithOpenMpt(const xm::Module& module, std::size_t frames, std::size_t limit,
                            bool rows);

// libxmp: linear interpolation, full stereo separation. `frames` 0 plays one pass of the song
// (at most `limit` frames); a fixed length is kept past the song's end.
Rendering RenderWithXmp(const xm::Module& module, std::size_t frames, std::size_t limit, bool rows);

// libopenmpt on a module file as it is (any format it reads), with the same settings; with
// `solo` at 0 or above every other channel is muted through its channel mutes, which silence a
// channel and still play its commands. Throws when libopenmpt cannot load the file.
Rendering RenderFileWithOpenMpt(const std::vector<std::uint8_t>& file, int solo, std::size_t frames,
                                std::size_t limit, bool rows);

// libxmp on a module file as it is, with the same settings and `solo` as above; `onePass`
// stops where the song comes back to an order it played and records the rows when asked for;
// else it plays on, repeats included, and records none. Throws when libxmp cannot load the file.
Rendering RenderFileWithXmp(const std::vector<std::uint8_t>& file, int solo, std::size_t frames,
                            std::size_t limit, bool rows, bool onePass);

// Our player on an MXM image, `frames` frames from the start, the channels whose bits are set
// in `muted` silenced through ModulePlayer::mutedChannels (their commands still play).
Rendering RenderWithOurs(const std::vector<std::uint8_t>& image, std::size_t frames, bool rows,
                         std::uint32_t muted = 0);

// The mute bits that leave channel `channel` alone.
std::uint32_t AllChannelsBut(int channel);

// The module with channel `channel` alone: the other channels keep only what steers the song
// (speed and tempo, jumps, breaks, pattern loops and delays, global volume).
xm::Module Solo(const xm::Module& module, int channel);

// The same for an MXM image, in MXM's effect numbers.
std::vector<std::uint8_t> Solo(const std::vector<std::uint8_t>& image, int channel);

}  // namespace brackleton::compare
