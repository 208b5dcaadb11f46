/*
 * Plays a module through libopenmpt, libxmp and our player, and collects left and right samples as
 * floats with the frame where each row starts; ours records tick starts too. The xm::Module
 * renderers write an XM file and pass it to the file renderers. For the peers, a nonzero `frames`
 * fixes the length, padding with silence, while zero leaves it to `limit` and the end of the pass.
 * One channel can be heard alone either through the players' mutes or through the Solo functions,
 * which edit the module instead.
 */
#include "tools/compare/renderings.h"

#include <xmp.h>

#include <algorithm>
#include <libopenmpt/libopenmpt.hpp>
#include <memory>
#include <stdexcept>
#include <string>

#include "modfile/module_reader.h"
#include "modfile/module_writer.h"
#include "modplayer/effect_numbers.h"
#include "modplayer/loader.h"
#include "modplayer/mixer.h"
#include "modplayer/module_format.h"
#include "modplayer/sequencer.h"
#include "tools/compare/openmpt_solo.h"
#include "xm/xm_import.h"
#include "xm/xm_writer.h"

namespace brackleton::compare {
namespace {

constexpr std::size_t kChunk = 1024;
// Our mixer's 32-bit sums are divided by this without clipping, so a loud mix may go beyond 1.
constexpr float kOurFullScale = 32768.0f;

// Tells which commands must survive in channels that Solo empties: they change the song's timing
// or global volume, so dropping them would alter the channel that is kept.
bool SteersTheSong(const xm::Cell& c) {
  switch (c.effect) {
    case 0x0B:  // position jump
    case 0x0D:  // pattern break
    case 0x0F:  // speed and tempo
    case 0x10:  // global volume
    case 0x11:  // global volume slide
      return true;
    case xm::kExtendedCommand:
      // The high digit selects the subcommand: parameter 0x62 gives 6 and is kept, 0xC3 gives 0xC
      // and is dropped.
      return (c.parameter >> 4) == 0x6 || (c.parameter >> 4) == 0xE;  // pattern loop, delay
    default:
      return false;
  }
}

// The same choice for MXM entries. Keep both lists in step, or the two Solo functions would leave
// different timing.
bool SteersTheSong(const modfile::Entry& e) {
  switch (e.effect) {
    case effect::kPositionJump:
    case effect::kPatternBreak:
    case effect::kSetSpeedOrTempo:
    case effect::kSetGlobalVolume:
    case effect::kGlobalVolumeSlide:
    case effect::kPatternLoop:
    case effect::kPatternDelay:
      return true;
    default:
      return false;
  }
}

// One pass ends where an order already played is entered again, as mxm render's does.
struct Pass {
  std::vector<bool> played = std::vector<bool>(256, false);
  // No real position is -1, so the first call always records a row.
  int order = -1, row = -1;

  // Whether the song goes on at (order, row); records a new row in `out`.
  bool at(int nowOrder, int nowRow, Rendering& out) {
    if (nowOrder == order && nowRow == row) return true;
    if (nowOrder != order) {
      // Only entering a different order is checked, so a pattern loop inside one order does not
      // end the pass. With orders 0, 1, 0 the third entry returns false and records nothing. The
      // mask keeps the index within the 256 flags.
      const auto entered = static_cast<std::size_t>(nowOrder & 0xFF);
      if (played[entered]) return false;
      played[entered] = true;
    }
    order = nowOrder;
    row = nowRow;
    // The row's start is the number of frames collected so far, so at() must be called before the
    // new frames are appended.
    out.rows.push_back({order, row, out.left.size()});
    return true;
  }
};

}  // namespace

OurModule Imported(const xm::Module& module) {
  xm::Warnings warnings;
  OurModule m{modfile::Write(xm::ImportXm(module, warnings)), {}};
  m.warnings = warnings.lines();
  return m;
}

int RulesOf(const std::vector<std::uint8_t>& image) {
  modfile::Warnings ignored;
  // The qualified name reaches the outer function, which this overload would otherwise hide.
  return brackleton::RulesOf(modfile::ReadModule(image.data(), image.size(), ignored).flags);
}

// Rebuilds each row instead of muting: the chosen channel's entries stay whole, steering entries
// elsewhere keep only effect and parameter, and the rest are dropped.
std::vector<std::uint8_t> Solo(const std::vector<std::uint8_t>& image, int channel) {
  modfile::Warnings ignored;
  modfile::Song song = modfile::ReadModule(image.data(), image.size(), ignored);
  for (modfile::Pattern& p : song.patterns) {
    for (modfile::Row& row : p.rows) {
      modfile::Row kept;
      for (modfile::Entry& e : row) {
        if (e.channel == channel) {
          kept.push_back(e);
        } else if (SteersTheSong(e)) {
          kept.push_back({e.channel, modfile::kAbsent, modfile::kAbsent, modfile::kAbsent, e.effect,
                          e.parameter});
        }
      }
      row = kept;
    }
  }
  return modfile::Write(song);
}

xm::Module Solo(const xm::Module& module, int channel) {
  xm::Module m = module;
  for (xm::Pattern& p : m.patterns) {
    for (std::size_t i = 0; i < p.cells.size(); ++i) {
      // Cells lie row after row, so the index modulo the channel count is the channel: with 4
      // channels, cell 6 is channel 2 of row 1. Other cells are blanked, not removed, because
      // position alone says whose they are.
      if (static_cast<int>(i % static_cast<std::size_t>(m.channels)) == channel) continue;
      xm::Cell& c = p.cells[i];
      c = SteersTheSong(c) ? xm::Cell{0, 0, 0, c.effect, c.parameter} : xm::Cell{};
    }
  }
  return m;
}

Rendering RenderWithOpenMpt(const xm::Module& module, std::size_t frames, std::size_t limit,
                            bool rows) {
  return RenderFileWithOpenMpt(xm::WriteXm(module), -1, frames, limit, rows);
}

Rendering RenderFileWithOpenMpt(const std::vector<std::uint8_t>& file, int solo, std::size_t frames,
                                std::size_t limit, bool rows) {
  openmpt::module_ext mod(file);
  SoloInOpenMpt(mod, solo);
  mod.set_repeat_count(0);
  // Linear interpolation, no volume ramping and full stereo separation; interpolation and
  // separation match what libxmp is given below, so the peers' settings there add no difference of
  // their own.
  mod.set_render_param(openmpt::module::RENDER_INTERPOLATIONFILTER_LENGTH, 2);
  mod.set_render_param(openmpt::module::RENDER_VOLUMERAMPING_STRENGTH, 0);
  mod.set_render_param(openmpt::module::RENDER_STEREOSEPARATION_PERCENT, 100);
  mod.set_render_param(openmpt::module::RENDER_MASTERGAIN_MILLIBEL, 0);
  Rendering out;
  // One pass lasts the song's duration as libopenmpt works it out.
  const auto pass = static_cast<std::size_t>(mod.get_duration_seconds() * kRate + 0.5);
  const std::size_t want = frames == 0 ? std::min(limit, pass) : frames;
  std::vector<float> buffer(2 * kChunk);
  Pass onePass;
  while (out.left.size() < want) {
    // One frame at a time while rows are watched: the row changes at the frame its tick starts.
    const std::size_t ask = rows ? 1 : std::min(kChunk, want - out.left.size());
    const std::size_t got = mod.read_interleaved_stereo(kRate, ask, buffer.data());
    // The position is read after the frame is rendered but before it is appended, so the recorded
    // start is that very frame. When the pass is over, the frame is discarded.
    if (rows && got > 0 && !onePass.at(mod.get_current_order(), mod.get_current_row(), out)) break;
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

Rendering RenderFileWithXmp(const std::vector<std::uint8_t>& file, int solo, std::size_t frames,
                            std::size_t limit, bool rows, bool onePass) {
  // The context is freed on every way out, including the throw below.
  const std::unique_ptr<char, void (*)(xmp_context)> context(xmp_create_context(),
                                                             xmp_free_context);
  xmp_context xmp = context.get();
  if (xmp_load_module_from_memory(xmp, file.data(), static_cast<long>(file.size())) != 0)
    throw std::runtime_error("libxmp cannot load the module");
  Rendering out;
  // With `frames` zero only `limit` bounds the length here; the end of the pass is noticed inside
  // the loop.
  const std::size_t want = frames == 0 ? limit : frames;
  if (xmp_start_player(xmp, kRate, 0) == 0) {
    // Set after xmp_start_player, because libxmp takes these settings on a started player.
    xmp_set_player(xmp, XMP_PLAYER_INTERP, XMP_INTERP_LINEAR);
    xmp_set_player(xmp, XMP_PLAYER_MIX, 100);
    if (solo >= 0) {
      xmp_module_info info;
      xmp_get_module_info(xmp, &info);
      for (int c = 0; c < info.mod->chn; ++c) xmp_channel_mute(xmp, c, c != solo ? 1 : 0);
    }
    Pass pass;
    // A tick at a time: its frames, and the row it belongs to.
    while (out.left.size() < want && xmp_play_frame(xmp) == 0) {
      xmp_frame_info info;
      xmp_get_frame_info(xmp, &info);
      // Checked before copying, so the first tick of a repeat is not added to the rendering.
      if (onePass && (info.loop_count > 0 || !pass.at(info.pos, info.row, out))) break;
      const auto* pcm = static_cast<const std::int16_t*>(info.buffer);
      // The size is in bytes and a frame is two 16-bit samples: 3528 bytes are 882 frames.
      const auto got = static_cast<std::size_t>(info.buffer_size) / 4;
      for (std::size_t i = 0; i < got && out.left.size() < want; ++i) {
        out.left.push_back(static_cast<float>(pcm[2 * i]) / 32768.0f);
        out.right.push_back(static_cast<float>(pcm[2 * i + 1]) / 32768.0f);
      }
    }
    xmp_end_player(xmp);
  }
  xmp_release_module(xmp);
  // Pass records rows whether or not they were asked for, since it needs them to follow the song;
  // they are dropped here.
  if (!rows) out.rows.clear();
  if (frames != 0) {
    out.left.resize(frames);
    out.right.resize(frames);
  }
  return out;
}

Rendering RenderWithXmp(const xm::Module& module, std::size_t frames, std::size_t limit,
                        bool rows) {
  return RenderFileWithXmp(xm::WriteXm(module), -1, frames, limit, rows, true);
}

void SoloInOpenMpt(openmpt::module_ext& mod, int solo) {
  if (solo < 0) return;
  auto* interactive =
      static_cast<openmpt::ext::interactive*>(mod.get_interface(openmpt::ext::interactive_id));
  if (interactive == nullptr) throw std::runtime_error("libopenmpt mutes no channel");
  for (std::int32_t c = 0; c < mod.get_num_channels(); ++c)
    interactive->set_channel_mute_status(c, c != solo);
}

// A set bit mutes: channel 2 gives 0xFFFFFFFB. The channel must be 0 to 31, as a wider shift is
// undefined.
std::uint32_t AllChannelsBut(int channel) {
  return ~(std::uint32_t{1} << channel);
}

Rendering RenderWithOurs(const std::vector<std::uint8_t>& module, std::size_t frames, bool rows,
                         std::uint32_t muted) {
  // The loader decodes the samples in place.
  std::vector<std::uint8_t> image = module;
  auto player = std::make_unique<ModulePlayer>();
  const LoadResult loaded = LoadModule(*player, image.data(), image.size());
  if (!loaded.accepted)
    throw std::runtime_error(std::string("our player refuses the module: ") + loaded.reason);
  StartPlayback(*player, 0);
  player->mutedChannels = muted;
  Rendering out;
  out.left.reserve(frames);
  out.right.reserve(frames);
  std::vector<std::int32_t> mix(2 * kChunk);
  while (out.left.size() < frames) {
    std::size_t ask = std::min(kChunk, frames - out.left.size());
    // Less than one whole sample left on the counter means the next frame starts a tick. It is
    // read before RenderFrames, which moves the counter on.
    const bool tick = player->tickSampleCounter < kTickCounterOne;
    if (rows) {
      // A tick's frames in one call, so every tick and row start is known to the frame.
      ask = tick ? 1 : std::min<std::size_t>(ask, player->tickSampleCounter / kTickCounterOne);
    }
    RenderFrames(*player, static_cast<std::uint32_t>(ask), mix.data());
    if (rows && tick) {
      // The row stores ticks.size() before this tick is pushed, so it is the index of the row's
      // own first tick: with 6 ticks recorded, the row points at index 6.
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
