#pragma once
// What an mxm_player is: the record behind the public header's opaque type, and what the
// programs of this tree reach beyond the public API. Internal to the library and this tree;
// not installed.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "libmxm/include/mxm.h"
#include "libmxm/internal/one_pass.h"
#include "modplayer/module_format.h"
#include "modplayer/module_player.h"

// The player record, at the start of the block an open fills (record, pointer tables, module
// image, texts). Sections by who writes them.
struct mxm_player {
  brackleton::ModulePlayer player;  // the render thread's

  // Requests from any thread: the value first, then its bit in `pending` (release); the
  // render thread takes them at the next tick's start.
  std::atomic<std::uint32_t> pending;
  std::atomic<std::uint32_t> jump;  // order << 16 | row
  std::atomic<std::uint8_t> masterVolume;
  std::atomic<std::uint32_t> muted;
  std::atomic<std::uint8_t> channelVolumes[brackleton::kChannelCount];
  std::atomic<std::uint8_t> loop;  // read by the render thread at each order it enters

  // The render thread's.
  brackleton::libmxm::PassOrdersSeen seen;  // orders entered in this pass
  bool ended;                               // stopped at the end: renders give nothing
  std::atomic<std::uint64_t> frames;        // rendered since the open

  // Fixed at open.
  bool allocated;  // by mxm_open_memory or mxm_open_file: mxm_close frees the block
  const char* format;
  std::uint64_t passFrames;
  std::size_t warningCount;
  const char* const* warnings;
  const char* title;
  std::size_t instrumentCount;
  const char* const* instrumentNames;
  std::size_t sampleCount;
  const char* const* sampleNames;
};

namespace brackleton::libmxm {

// Request bits of mxm_player::pending.
inline constexpr std::uint32_t kJumpRequest = 1;
inline constexpr std::uint32_t kMasterVolumeRequest = 2;
inline constexpr std::uint32_t kMuteRequest = 4;
inline constexpr std::uint32_t kChannelVolumeRequest = 8;

// The bytes of the block for the MXM module `image` (size bytes, CheckModule accepted it)
// with `warnings` (count lines), from an aligned start.
std::size_t BlockSize(const std::uint8_t* image, std::size_t size, const std::string* warnings,
                      std::size_t count);

// Fills `block` (BlockSize bytes, aligned for mxm_player) with a player of `image`: copies it,
// loads it, counts its pass and copies the warnings and names. For a module CheckModule
// accepted. Any thread.
mxm_player* BuildPlayer(void* block, const std::uint8_t* image, std::size_t size,
                        const std::string* warnings, std::size_t count, const char* format,
                        bool allocated);

// Puts `player` back as the open left it: the song at order 0, no request pending, the pass
// and the frame count cleared, unity volumes, nothing muted, the loop on. The render thread,
// or while none renders and no setter runs.
void Rewind(mxm_player& player);

// `text` into the caller's message buffer, cut to fit and NUL-terminated; returns `error`.
mxm_error Fail(mxm_error error, const char* text, char* message, std::size_t messageSize);

// The replayer record inside, for the programs of this tree (the game's music status, mxm's
// screens): read it on the render thread, or while no thread renders; the fields it publishes
// (syncValue, playPosition) through AtomicField from any thread.
inline const ModulePlayer& Replayer(const mxm_player& player) {
  return player.player;
}
inline ModulePlayer& Replayer(mxm_player& player) {
  return player.player;
}

// mxm_render_s16 before the clip to 16 bits: the replayer's 32-bit mix (left, right), for
// mxm render's fade and stems. The render thread.
std::size_t RenderMix(mxm_player& player, std::int32_t* out, std::size_t frames);

}  // namespace brackleton::libmxm
