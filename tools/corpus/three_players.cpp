/*
 * Renders a song through three players into the same Stereo form, so that the results can be
 * compared frame by frame. RenderOurs and RenderOpenMpt also note the frame at which each row
 * starts, which AlignedTo needs to match two timelines; RenderXmp supplies samples alone. Each
 * call creates its own player or hands the file to a helper, and no state is kept here between
 * calls.
 */
#include "tools/corpus/three_players.h"

#include <algorithm>
#include <libopenmpt/libopenmpt.hpp>
#include <memory>
#include <stdexcept>
#include <string>

#include "import/module_import.h"
#include "modfile/module_writer.h"
#include "modplayer/loader.h"
#include "modplayer/mixer.h"
#include "modplayer/output_rate.h"
#include "modplayer/sequencer.h"
#include "tools/compare/openmpt_solo.h"
#include "tools/compare/renderings.h"

namespace brackleton::corpus {
namespace {

constexpr int kRate = kOutputRate;
constexpr std::size_t kChunk = 1024;

void Append(Stereo& s, const std::int16_t* pcm, std::size_t frames) {
  for (std::size_t i = 0; i < frames; ++i) {
    // Brings 16-bit samples to the float scale of Stereo: -32768 becomes -1.0 and 32767 just under
    // 1.0.
    s.left.push_back(static_cast<float>(pcm[2 * i]) / 32768.0f);
    s.right.push_back(static_cast<float>(pcm[2 * i + 1]) / 32768.0f);
  }
}

}  // namespace

Stereo RenderOurs(const std::vector<std::uint8_t>& file, std::size_t frames, xm::Warnings& warnings,
                  int solo) {
  std::vector<std::uint8_t> image;
  try {
    image = modfile::Write(import::ImportModule(file.data(), file.size(), warnings));
  } catch (const std::exception& e) {
    throw std::runtime_error(std::string("cannot import: ") + e.what());
  }
  auto player = std::make_unique<ModulePlayer>();
  if (!LoadModule(*player, image.data(), image.size()).accepted)
    throw std::runtime_error("the imported module does not load");
  StartPlayback(*player, 0);
  if (solo >= 0) player->mutedChannels = compare::AllChannelsBut(solo);
  Stereo out;
  std::vector<std::int32_t> mix(2 * kChunk);
  std::vector<std::int16_t> pcm(2 * kChunk);
  while (out.left.size() < frames) {
    // Up to the end of the tick at most, so every row start is known to the frame.
    const bool tick = player->tickSampleCounter < kTickCounterOne;
    // A due tick gets a chunk of one frame; otherwise the chunk is the whole frames left in the
    // tick, so a counter worth 3.5 frames gives at most 3. Each term is at least 1, so the loop
    // advances, and kChunk keeps the chunk within the buffers.
    const std::size_t n = std::min(
        {kChunk, frames - out.left.size(),
         tick ? std::size_t{1} : std::size_t{player->tickSampleCounter / kTickCounterOne}});
    RenderFrames(*player, static_cast<std::uint32_t>(n), mix.data());
    // Checked after rendering, when the player has processed the tick, but before Append, while
    // the output size is still the index of that tick's frame.
    if (tick && player->newRow)
      out.rows.push_back({static_cast<int>(player->orderPosition), static_cast<int>(player->row),
                          out.left.size()});
    ClipToPcm16(mix.data(), pcm.data(), static_cast<std::uint32_t>(4 * n));  // bytes
    Append(out, pcm.data(), n);
  }
  return out;
}

Stereo RenderOpenMpt(const std::vector<std::uint8_t>& file, std::size_t frames, int solo) {
  openmpt::module_ext mod(file);
  compare::SoloInOpenMpt(mod, solo);
  // Repeats without end, so a song shorter than `frames` starts over instead of stopping.
  mod.set_repeat_count(-1);
  mod.set_render_param(openmpt::module::RENDER_INTERPOLATIONFILTER_LENGTH, 2);
  Stereo out;
  std::vector<float> buffer(2 * kChunk);
  // Starting at -1 makes the first frame rendered count as a row start.
  int order = -1, row = -1;
  while (out.left.size() < frames) {
    // A frame at a time: the row changes at the frame its tick starts.
    const std::size_t n = 1;
    const std::size_t got = mod.read_interleaved_stereo(kRate, n, buffer.data());
    if (got > 0 && (mod.get_current_order() != order || mod.get_current_row() != row)) {
      order = mod.get_current_order();
      row = mod.get_current_row();
      out.rows.push_back({order, row, out.left.size()});
    }
    for (std::size_t i = 0; i < got; ++i) {
      out.left.push_back(buffer[2 * i]);
      out.right.push_back(buffer[2 * i + 1]);
    }
    if (got < n) break;
  }
  // If rendering stopped early, the remainder is filled with silence, so the result has exactly
  // `frames` frames.
  out.left.resize(frames);
  out.right.resize(frames);
  return out;
}

Stereo RenderXmp(const std::vector<std::uint8_t>& file, std::size_t frames, int solo) {
  compare::Rendering r = compare::RenderFileWithXmp(file, solo, frames, frames, false, false);
  // With no rows listed, AlignedTo finds nothing to match and leaves this rendering unshifted.
  return {std::move(r.left), std::move(r.right), {}};
}

}  // namespace brackleton::corpus
