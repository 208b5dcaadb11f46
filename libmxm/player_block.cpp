// The block an open fills: the player record, its pointer tables, the module image and the
// texts, laid out once so both opens (allocated and into a caller's buffer) share it.
#include <cstdio>
#include <cstring>
#include <new>

#include "libmxm/internal/one_pass.h"
#include "libmxm/internal/player_record.h"
#include "modplayer/loader.h"
#include "modplayer/module_format.h"
#include "modplayer/names_block.h"
#include "modplayer/sequencer.h"

namespace brackleton::libmxm {
namespace {

constexpr const char* kNoName = "";

// The instruments' and samples' counts, and the name texts' bytes (each with its NUL).
struct NameCounts {
  std::size_t instruments = 0;
  std::size_t samples = 0;
  std::size_t textBytes = 0;
};

std::uint32_t SamplesOf(const std::uint8_t* image, std::uint32_t instrument) {
  const std::uint32_t offset = ReadU32(image + header::kInstrumentOffsets + 4 * instrument);
  return offset == 0 ? 0 : ReadU32(image + offset + instrument::kSampleCount);
}

bool HasNames(const std::uint8_t* image) {
  return (ReadU16(image + header::kFlags) & kHasNames) != 0;
}

// Calls visit(text, bytes, kind) for each name in the block's order: the title (kind 0), then
// each instrument's (kind 1) followed by its samples' (kind 2). For a checked names block.
template <typename Visit>
void VisitNames(const std::uint8_t* image, Visit visit) {
  const std::uint8_t* at = image + NamesBlockOffset(image) + names::kMagicSize;
  const auto next = [&at](int kind, auto& f) {
    f(reinterpret_cast<const char*>(at + 1), at[0], kind);
    at += 1 + at[0];
  };
  next(0, visit);
  const std::uint32_t instruments = ReadU32(image + header::kInstrumentCount);
  for (std::uint32_t n = 0; n < instruments; ++n) {
    next(1, visit);
    for (std::uint32_t s = SamplesOf(image, n); s > 0; --s) next(2, visit);
  }
}

NameCounts CountNames(const std::uint8_t* image) {
  NameCounts counts;
  const std::uint32_t instruments = ReadU32(image + header::kInstrumentCount);
  counts.instruments = instruments;
  for (std::uint32_t n = 0; n < instruments; ++n) counts.samples += SamplesOf(image, n);
  if (HasNames(image))
    VisitNames(image,
               [&counts](const char*, std::size_t bytes, int) { counts.textBytes += bytes + 1; });
  return counts;
}

std::size_t WarningBytes(const std::string* warnings, std::size_t count) {
  std::size_t bytes = 0;
  for (std::size_t i = 0; i < count; ++i) bytes += warnings[i].size() + 1;
  return bytes;
}

char* CopyText(char*& at, const char* text, std::size_t bytes) {
  char* start = at;
  std::memcpy(at, text, bytes);
  at[bytes] = '\0';
  at += bytes + 1;
  return start;
}

}  // namespace

std::size_t BlockSize(const std::uint8_t* image, std::size_t size, const std::string* warnings,
                      std::size_t count) {
  const NameCounts names = CountNames(image);
  const std::size_t entries = count + names.instruments + names.samples;
  return sizeof(mxm_player) + entries * sizeof(const char*) + size + WarningBytes(warnings, count) +
         names.textBytes;
}

mxm_player* BuildPlayer(void* block, const std::uint8_t* image, std::size_t size,
                        const std::string* warnings, std::size_t count, const char* format,
                        bool allocated) {
  auto* r = new (block) mxm_player();
  const NameCounts names = CountNames(image);
  auto** table = reinterpret_cast<const char**>(r + 1);
  auto* copy = reinterpret_cast<std::uint8_t*>(table + count + names.instruments + names.samples);
  std::memcpy(copy, image, size);
  char* text = reinterpret_cast<char*>(copy + size);

  r->allocated = allocated;
  r->format = format;
  r->warningCount = count;
  r->warnings = table;
  for (std::size_t i = 0; i < count; ++i)
    table[i] = CopyText(text, warnings[i].data(), warnings[i].size());
  r->instrumentCount = names.instruments;
  r->instrumentNames = table + count;
  r->sampleCount = names.samples;
  r->sampleNames = table + count + names.instruments;
  r->title = kNoName;
  for (std::size_t i = 0; i < names.instruments + names.samples; ++i) table[count + i] = kNoName;
  if (HasNames(copy)) {
    std::size_t instrument = 0, sample = 0;
    VisitNames(copy, [&](const char* name, std::size_t bytes, int kind) {
      const char* kept = CopyText(text, name, bytes);
      if (kind == 0) r->title = kept;
      if (kind == 1) table[count + instrument++] = kept;
      if (kind == 2) table[count + names.instruments + sample++] = kept;
    });
  }

  // The pass is counted on the player itself, which Rewind then loads again.
  LoadModule(r->player, copy, size);
  bool capped = false;
  r->passFrames = OnePassFrames(r->player, r->player, capped);
  Rewind(*r);
  return r;
}

void Rewind(mxm_player& r) {
  // A second load of the decoded image gives the same record but for the header's
  // delta-coded flag, kept as the first load saw it (ticking leaves the header alone).
  const std::uint16_t flags = r.player.header.flags;
  LoadModule(r.player, const_cast<std::uint8_t*>(r.player.image), r.player.imageSize);
  r.player.header.flags = flags;
  r.pending.store(0, std::memory_order_relaxed);
  r.jump.store(0, std::memory_order_relaxed);
  r.masterVolume.store(MXM_UNITY_VOLUME, std::memory_order_relaxed);
  r.muted.store(0, std::memory_order_relaxed);
  for (std::atomic<std::uint8_t>& v : r.channelVolumes)
    v.store(MXM_UNITY_VOLUME, std::memory_order_relaxed);
  r.loop.store(1, std::memory_order_relaxed);
  r.seen.played.reset();
  r.ended = false;
  r.frames.store(0, std::memory_order_relaxed);
  StartPlayback(r.player, 0);
}

mxm_error Fail(mxm_error error, const char* text, char* message, std::size_t messageSize) {
  if (message != nullptr && messageSize > 0) std::snprintf(message, messageSize, "%s", text);
  return error;
}

}  // namespace brackleton::libmxm
