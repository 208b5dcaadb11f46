#include "tools/compare/renderings.h"

#include <algorithm>
#include <libopenmpt/libopenmpt.hpp>
#include <memory>
#include <string>

#include "modfile/module_writer.h"
#include "modplayer/loader.h"
#include "modplayer/mixer.h"
#include "modplayer/sequencer.h"
#include "xm/xm_import.h"
#include "xm/xm_writer.h"

namespace brackleton::compare {
namespace {

constexpr std::size_t kChunk = 1024;
constexpr float kOurFullScale = 32768.0f;

bool SteersTheSong(const xm::Cell& c) {
  switch (c.effect) {
    case 0x0B:  // position jump
    case 0x0D:  // pattern break
    case 0x0F:  // speed and tempo
    case 0x10:  // global volume
    case 0x11:  // global volume slide
      return true;
    case xm::kExtendedCommand:
      return (c.parameter >> 4) == 0x6 || (c.parameter >> 4) == 0xE;  // pattern loop, delay
    default:
      return false;
  }
}

}  // namespace

xm::Module Solo(const xm::Module& module, int channel) {
  xm::Module m = module;
  for (xm::Pattern& p : m.patterns) {
    for (std::size_t i = 0; i < p.cells.size(); ++i) {
      if (static_cast<int>(i % static_cast<std::size_t>(m.channels)) == channel) continue;
      xm::Cell& c = p.cells[i];
      c = SteersTheSong(c) ? xm::Cell{0, 0, 0, c.effect, c.parameter} : xm::Cell{};
    }
  }
  return m;
}

Rendering RenderWithOpenMpt(const xm::Module& module, std::size_t frames, std::size_t limit,
                            bool rows) {
  const std::vector<std::uint8_t> bytes = xm::WriteXm(module);
  openmpt::module mod(bytes);
  mod.set_repeat_count(0);
  mod.set_render_param(openmpt::module::RENDER_INTERPOLATIONFILTER_LENGTH, 2);
  mod.set_render_param(openmpt::module::RENDER_VOLUMERAMPING_STRENGTH, 0);
  mod.set_render_param(openmpt::module::RENDER_STEREOSEPARATION_PERCENT, 100);
  mod.set_render_param(openmpt::module::RENDER_MASTERGAIN_MILLIBEL, 0);
  Rendering out;
  // One pass lasts the song's duration as libopenmpt works it out.
  const auto pass = static_cast<std::size_t>(mod.get_duration_seconds() * kRate + 0.5);
  const std::size_t want = frames == 0 ? std::min(limit, pass) : frames;
  std::vector<float> buffer(2 * kChunk);
  int order = -1, row = -1;
  std::vector<bool> played(256, false);
  while (out.left.size() < want) {
    // One frame at a time while rows are watched: the row changes at the frame its tick starts.
    const std::size_t ask = rows ? 1 : std::min(kChunk, want - out.left.size());
    const std::size_t got = mod.read_interleaved_stereo(kRate, ask, buffer.data());
    if (rows && got > 0 && (mod.get_current_order() != order || mod.get_current_row() != row)) {
      // One pass ends where an order already played is entered again, as mxm render's does.
      if (mod.get_current_order() != order) {
        const auto entered = static_cast<std::size_t>(mod.get_current_order() & 0xFF);
        if (played[entered]) break;
        played[entered] = true;
      }
      order = mod.get_current_order();
      row = mod.get_current_row();
      out.rows.push_back({order, row, out.left.size()});
    }
    for (std::size_t i = 0; i < got; ++i) {
      out.left.push_back(buffer[2 * i]);
      out.right.push_back(buffer[2 * i + 1]);
    }
    if (got < ask) break;  // the song has ended
  }
  // A fixed length is kept even past the song's end.
  if (frames != 0) {
    out.left.resize(frames);
    out.right.resize(frames);
  }
  return out;
}

Rendering RenderWithOurs(const xm::Module& module, std::size_t frames, bool rows) {
  xm::Warnings warnings;
  std::vector<std::uint8_t> image = modfile::Write(xm::ImportXm(module, warnings));
  auto player = std::make_unique<ModulePlayer>();
  if (!LoadModule(*player, image.data(), image.size()).accepted) return {};
  StartPlayback(*player, 0);
  Rendering out;
  out.left.reserve(frames);
  out.right.reserve(frames);
  std::vector<std::int32_t> mix(2 * kChunk);
  while (out.left.size() < frames) {
    std::size_t ask = std::min(kChunk, frames - out.left.size());
    const bool tick = player->tickSampleCounter < kTickCounterOne;
    if (rows) {
      // A tick's frames in one call, so every tick and row start is known to the frame.
      ask = tick ? 1 : std::min<std::size_t>(ask, player->tickSampleCounter / kTickCounterOne);
    }
    RenderFrames(*player, static_cast<std::uint32_t>(ask), mix.data());
    if (rows && tick) {
      if (player->newRow)
        out.rows.push_back({static_cast<int>(player->orderPosition), static_cast<int>(player->row),
                            out.left.size(), out.ticks.size()});
      out.ticks.push_back(out.left.size());
    }
    for (std::size_t i = 0; i < ask; ++i) {
      out.left.push_back(static_cast<float>(mix[2 * i]) / kOurFullScale);
      out.right.push_back(static_cast<float>(mix[2 * i + 1]) / kOurFullScale);
    }
  }
  return out;
}

}  // namespace brackleton::compare
