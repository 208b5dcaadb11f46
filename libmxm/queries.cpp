// What a player says of itself and of the library: version, errors, the song's shape and
// names, the import's warnings and the render's place. Any thread.
#include <atomic>
#include <cstdint>

#include "libmxm/internal/player_record.h"
#include "modplayer/atomic_field.h"

using namespace brackleton;

namespace {

// The text at index i, or "" when i is outside 0..count-1: with 3 names, both -1 and 3 give "".
// Negatives are refused before the casts to unsigned, and the wide index lets any int be compared
// with a count of type T.
template <typename T>
const char* NameAt(const char* const* names, T count, long long i) {
  if (i < 0 || static_cast<unsigned long long>(i) >= static_cast<unsigned long long>(count))
    return "";
  return names[i];
}

}  // namespace

extern "C" {

const char* mxm_version(void) {
  return MXM_VERSION_STRING;
}

std::uint32_t mxm_version_number(void) {
  return MXM_VERSION_NUMBER;
}

// The switch has no default, so a compiler can warn when a new code lacks a text; a number outside
// the enum falls through to "unknown error". The texts are literals, not to be freed.
const char* mxm_error_string(mxm_error error) {
  switch (error) {
    case MXM_OK:
      return "success";
    case MXM_ERROR_NULL_ARGUMENT:
      return "a required pointer is NULL";
    case MXM_ERROR_BAD_ARGUMENT:
      return "an argument is out of its range";
    case MXM_ERROR_READ:
      return "the file cannot be read";
    case MXM_ERROR_UNSUPPORTED_FORMAT:
      return "a module format this open does not read";
    case MXM_ERROR_IMPORT:
      return "the module cannot be converted";
    case MXM_ERROR_INVALID_MODULE:
      return "not a valid module";
    case MXM_ERROR_BUFFER_TOO_SMALL:
      return "the buffer is too small for the module";
    case MXM_ERROR_OUT_OF_MEMORY:
      return "out of memory";
    case MXM_ERROR_INTERNAL:
      return "internal error";
  }
  return "unknown error";
}

std::size_t mxm_warning_count(const mxm_player* player) {
  return player == nullptr ? 0 : player->warningCount;
}

// Past the last warning this gives null, where the name queries give "". The text lies in the
// player's block and goes when that does.
const char* mxm_warning(const mxm_player* player, std::size_t i) {
  if (player == nullptr || i >= player->warningCount) return nullptr;
  return player->warnings[i];
}

int mxm_channel_count(const mxm_player* player) {
  return player == nullptr ? 0 : static_cast<int>(player->player.header.channelCount);
}

int mxm_order_count(const mxm_player* player) {
  return player == nullptr ? 0 : static_cast<int>(player->player.header.songLength);
}

// Counted once, when BuildPlayer opens the module; Rewind does not touch it.
std::uint64_t mxm_pass_frames(const mxm_player* player) {
  return player == nullptr ? 0 : player->passFrames;
}

// Any of the three outputs may be null. The frame is a separate load that RenderMix updates as it
// returns, so it can lag behind the order and row.
mxm_error mxm_position(const mxm_player* player, int* order, int* row, std::uint64_t* frame) {
  if (player == nullptr) return MXM_ERROR_NULL_ARGUMENT;
  // Published by the render thread as one value, so the pair always belongs together.
  const std::uint32_t position =
      AtomicField<std::uint32_t>(const_cast<std::uint32_t&>(player->player.playPosition))
          .load(std::memory_order_relaxed);
  // The order is in the high 16 bits and the row in the low 16: 0x0003001F is order 3, row 31.
  if (order != nullptr) *order = static_cast<int>(position >> 16);
  if (row != nullptr) *row = static_cast<int>(position & 0xFFFF);
  if (frame != nullptr) *frame = player->frames.load(std::memory_order_relaxed);
  return MXM_OK;
}

const char* mxm_format_name(const mxm_player* player) {
  return player == nullptr ? "" : player->format;
}

// A module without names has "" here, set by BuildPlayer, so null is not a case to handle.
const char* mxm_title(const mxm_player* player) {
  return player == nullptr ? "" : player->title;
}

int mxm_instrument_count(const mxm_player* player) {
  return player == nullptr ? 0 : static_cast<int>(player->instrumentCount);
}

const char* mxm_instrument_name(const mxm_player* player, int instrument) {
  if (player == nullptr) return "";
  return NameAt(player->instrumentNames, player->instrumentCount, instrument);
}

int mxm_sample_count(const mxm_player* player) {
  return player == nullptr ? 0 : static_cast<int>(player->sampleCount);
}

// Samples are numbered through the whole song, instrument after instrument: if the first
// instrument has 2 samples, the second one's first sample is index 2.
const char* mxm_sample_name(const mxm_player* player, int sample) {
  if (player == nullptr) return "";
  return NameAt(player->sampleNames, player->sampleCount, sample);
}

}  // extern "C"
