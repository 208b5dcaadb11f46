// The setters: any thread, taken by the render thread at the next tick's start (render.cpp).
#include <atomic>
#include <cstdint>

#include "libmxm/internal/player_record.h"
#include "modplayer/module_format.h"

using namespace brackleton;
using namespace brackleton::libmxm;

namespace {

// fetch_or leaves requests still waiting from other setters in place. The release order makes the
// value stored just before visible to a thread that sees the bit with an acquire read, so a setter
// must store first and call this last.
void Request(mxm_player& player, std::uint32_t bit) {
  player.pending.fetch_or(bit, std::memory_order_release);
}

bool IsChannel(const mxm_player& player, int channel) {
  return channel >= 0 && static_cast<std::uint32_t>(channel) < player.player.header.channelCount;
}

bool IsVolume(int volume) {
  return volume >= 0 && volume <= MXM_UNITY_VOLUME;
}

}  // namespace

extern "C" {

mxm_error mxm_jump(mxm_player* player, int order, int row) {
  if (player == nullptr) return MXM_ERROR_NULL_ARGUMENT;
  const ModuleHeader& h = player->player.header;
  if (order < 0 || static_cast<std::uint32_t>(order) >= h.songLength || row < 0)
    return MXM_ERROR_BAD_ARGUMENT;
  // The order was checked above, so it can index the order list; the row limit has to come from
  // that order's own pattern.
  const std::uint8_t* pattern = h.patterns[h.orderList[order]];
  if (static_cast<std::uint32_t>(row) >= ReadU32(pattern + pattern::kRowCount))
    return MXM_ERROR_BAD_ARGUMENT;
  // Order and row travel in one word, so the render thread cannot pair the order of one jump with
  // the row of another. Order 3, row 10 is stored as 196618. A second jump before the next tick
  // replaces the first.
  player->jump.store(static_cast<std::uint32_t>(order) << 16 | static_cast<std::uint32_t>(row),
                     std::memory_order_relaxed);
  Request(*player, kJumpRequest);
  return MXM_OK;
}

mxm_error mxm_set_loop(mxm_player* player, int loop) {
  if (player == nullptr) return MXM_ERROR_NULL_ARGUMENT;
  // No bit is raised in pending, as the render thread reads this flag directly.
  player->loop.store(loop != 0 ? 1 : 0, std::memory_order_relaxed);
  return MXM_OK;
}

mxm_error mxm_set_master_volume(mxm_player* player, int volume) {
  if (player == nullptr) return MXM_ERROR_NULL_ARGUMENT;
  if (!IsVolume(volume)) return MXM_ERROR_BAD_ARGUMENT;
  player->masterVolume.store(static_cast<std::uint8_t>(volume), std::memory_order_relaxed);
  Request(*player, kMasterVolumeRequest);
  return MXM_OK;
}

mxm_error mxm_set_channel_mute(mxm_player* player, int channel, int muted) {
  if (player == nullptr) return MXM_ERROR_NULL_ARGUMENT;
  if (!IsChannel(*player, channel)) return MXM_ERROR_BAD_ARGUMENT;
  // Channel 5 gives the mask 32. Changing one bit atomically keeps the mutes that other threads
  // set on other channels at the same moment, which a separate load and store could lose.
  const std::uint32_t bit = std::uint32_t{1} << channel;
  if (muted != 0) {
    player->muted.fetch_or(bit, std::memory_order_relaxed);
  } else {
    player->muted.fetch_and(~bit, std::memory_order_relaxed);
  }
  Request(*player, kMuteRequest);
  return MXM_OK;
}

mxm_error mxm_set_channel_volume(mxm_player* player, int channel, int volume) {
  if (player == nullptr) return MXM_ERROR_NULL_ARGUMENT;
  if (!IsChannel(*player, channel) || !IsVolume(volume)) return MXM_ERROR_BAD_ARGUMENT;
  // The range check above means the narrowing to 8 bits loses nothing.
  player->channelVolumes[channel].store(static_cast<std::uint8_t>(volume),
                                        std::memory_order_relaxed);
  // One bit serves all channels and does not say which volume changed.
  Request(*player, kChannelVolumeRequest);
  return MXM_OK;
}

}  // extern "C"
