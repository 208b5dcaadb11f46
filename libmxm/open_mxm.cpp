// The MXM-only open, into a caller's buffer, and the close: no importer is reached from here,
// so a static link that opens only MXM leaves them out.
#include <cstdint>
#include <memory>
#include <new>

#include "libmxm/internal/entry_guard.h"
#include "libmxm/internal/player_record.h"
#include "modplayer/loader.h"

using namespace brackleton;
using namespace brackleton::libmxm;

namespace {

// BuildPlayer constructs the mxm_player at the block's very start, so this is the alignment the
// whole block needs.
constexpr std::size_t kAlignment = alignof(mxm_player);

// Both the size query and the open pass through here, so they accept the same images and word
// their refusals alike.
mxm_error CheckMxm(const void* data, std::size_t size, char* message, std::size_t messageSize) {
  if (data == nullptr) return Fail(MXM_ERROR_NULL_ARGUMENT, "no module data", message, messageSize);
  if (const char* reason = CheckModule(static_cast<const std::uint8_t*>(data), size)) {
    const std::string line = std::string("not a valid module: ") + reason;
    return Fail(MXM_ERROR_INVALID_MODULE, line.c_str(), message, messageSize);
  }
  return MXM_OK;
}

}  // namespace

extern "C" {

mxm_error mxm_buffer_size_for(const void* data, std::size_t size_of_data, std::size_t* size,
                              char* message, std::size_t message_size) {
  return Guarded(message, message_size, [&] {
    if (size == nullptr) return Fail(MXM_ERROR_NULL_ARGUMENT, "no size", message, message_size);
    *size = 0;
    // The check comes before BlockSize, which follows the image's own offsets and counts without
    // testing them.
    if (const mxm_error e = CheckMxm(data, size_of_data, message, message_size)) return e;
    *size = BlockSize(static_cast<const std::uint8_t*>(data), size_of_data, nullptr, 0) +
            kAlignment - 1;
    return MXM_OK;
  });
}

// On a failure past the first test, *out stays null. BuildPlayer copies the image into the block,
// so `data` need not outlive the call, but `buffer` must outlive the player.
mxm_error mxm_open_mxm_into(void* buffer, std::size_t buffer_size, const void* data,
                            std::size_t size, mxm_player** out, char* message,
                            std::size_t message_size) {
  return Guarded(message, message_size, [&] {
    if (out == nullptr)
      return Fail(MXM_ERROR_NULL_ARGUMENT, "no place for the player", message, message_size);
    *out = nullptr;
    if (buffer == nullptr) return Fail(MXM_ERROR_NULL_ARGUMENT, "no buffer", message, message_size);
    if (const mxm_error e = CheckMxm(data, size, message, message_size)) return e;
    const auto* image = static_cast<const std::uint8_t*>(data);
    const std::size_t needed = BlockSize(image, size, nullptr, 0);
    void* start = buffer;
    std::size_t room = buffer_size;
    // std::align moves `start` up to the next aligned address and takes the skipped bytes off
    // `room`. With an alignment of 8, an address ending in 1 loses 7 bytes, which the kAlignment -
    // 1 spare bytes of mxm_buffer_size_for cover.
    if (std::align(kAlignment, needed, start, room) == nullptr)
      return Fail(MXM_ERROR_BUFFER_TOO_SMALL, "the buffer is smaller than mxm_buffer_size_for",
                  message, message_size);
    *out = BuildPlayer(start, image, size, nullptr, 0, "MXM", false);
    return MXM_OK;
  });
}

// A player in a caller's buffer has `allocated` false and is left alone here: its memory stays the
// caller's.
void mxm_close(mxm_player* player) {
  if (player == nullptr || !player->allocated) return;
  // The record was made by placement new at the head of a larger block, so it is destroyed by hand
  // and the block, with its tables, image and texts, released as raw memory.
  player->~mxm_player();
  ::operator delete(static_cast<void*>(player));
}

}  // extern "C"
