// Renders an 8-channel and a 32-channel module with a looping sample on every channel and
// prints: seconds of audio per CPU second, and instructions per channel-frame as counted by
// callgrind over the render calls only, with the heap allocations made inside them.
//   bench_replayer              measures speed, then runs itself under callgrind
//   bench_replayer --callgrind  (under valgrind) renders with collection around the renders
#include <unistd.h>
#include <valgrind/callgrind.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "modfile/module_writer.h"
#include "modplayer/loader.h"
#include "modplayer/mixer.h"
#include "modplayer/sequencer.h"

namespace {

using brackleton::ModulePlayer;
using namespace brackleton::modfile;

constexpr std::uint32_t kRefillFrames = 1102;  // about 25 ms, as the output thread asks
constexpr std::uint32_t kRate = 44100;

std::uint64_t gAllocations = 0;  // operator new calls while rendering

ModulePlayer gPlayer;
std::int32_t gMix[2 * kRefillFrames];

// A song of `channels` channels: one note on every channel on row 0, each a different pitch
// of a looping sample (8-bit and 16-bit, forward and ping-pong loops), then 63 empty rows.
std::vector<std::uint8_t> PlainSong(int channels) {
  Song song;
  song.channelCount = static_cast<std::uint32_t>(channels);
  song.speed = 6;
  song.flags = brackleton::kLinearPeriods;
  std::vector<int> wave8, wave16;
  for (int i = 0; i < 2000; ++i) {
    wave8.push_back((i * 37) % 255 - 127);
    wave16.push_back((i * 9973) % 65535 - 32767);
  }
  const std::uint8_t loops[] = {0x08, 0x10, 0x04 | 0x08, 0x04 | 0x10};
  for (int n = 0; n < 4; ++n) {
    const bool wide = loops[n] & 0x04;
    song.instruments.push_back(Instrument{
        .samples = {Sample{.data = wide ? wave16 : wave8, .loopStart = 500, .flags = loops[n]}}});
  }
  Row row;
  for (int c = 0; c < channels; ++c)
    row.push_back(Entry{.channel = c, .note = 40 + (c * 7) % 48, .instrument = 1 + c % 4});
  song.patterns = {{.rowCount = 64, .rows = {row}}};
  return Write(song);
}

// The same voices with something on every row of every channel: effects and volume-column
// commands in turn, notes and key-offs, and instruments with envelopes and auto-vibrato.
std::vector<std::uint8_t> EffectSong(int channels) {
  Song song;
  song.channelCount = static_cast<std::uint32_t>(channels);
  song.speed = 6;
  song.flags = brackleton::kLinearPeriods;
  std::vector<int> wave8;
  for (int i = 0; i < 2000; ++i) wave8.push_back((i * 37) % 255 - 127);
  for (int n = 0; n < 4; ++n) {
    Instrument spec{.samples = {Sample{.data = wave8, .loopStart = 500, .flags = 0x08}}};
    spec.volumeEnvelope = {{{6, 64}, {10, 40}, {8, 56}, {12, 30}, {0, 20}}, 2, 1, 3};
    spec.panningEnvelope = {{{9, 20}, {7, 44}, {5, 32}, {0, 32}}, 255, 0, 2};
    spec.fadeout = 300;
    spec.autoVibratoDepth = 9;
    spec.autoVibratoRate = 30;
    spec.autoVibratoSweep = 12;
    song.instruments.push_back(spec);
  }
  // Effect, parameter, volume byte (-1 none).
  const int commands[][3] = {{0x04, 0x46, 0x64}, {0x0A, 0x03, -1},   {0x00, 0x37, 0xB3},
                             {0x03, 0x08, -1},   {0x07, 0x54, 0xD2}, {0x01, 0x02, -1},
                             {0x06, 0x20, 0xA4}, {0x05, 0x01, 0xF3}, {0x1B, 0x92, -1},
                             {0x1D, 0x31, 0x72}, {0x19, 0x03, -1},   {0x27, 0x01, 0xE1}};
  std::vector<Row> rows(64);
  for (int r = 0; r < 64; ++r) {
    for (int c = 0; c < channels; ++c) {
      const int* command = commands[(r + c) % 12];
      Entry e{.channel = c, .volume = command[2], .effect = command[0], .parameter = command[1]};
      if ((r + c) % 8 == 0) {
        e.note = 30 + (c * 7 + r) % 48;
        e.instrument = 1 + c % 4;
      } else if ((r + c) % 8 == 6) {
        e.note = 97;
      }
      rows[static_cast<std::size_t>(r)].push_back(e);
    }
  }
  song.patterns = {{.rowCount = 64, .rows = rows}};
  return Write(song);
}

double CpuSeconds() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Renders `frames` frames in refills; returns the CPU seconds spent in the render calls.
double Render(std::vector<std::uint8_t>& image, std::uint64_t frames, bool callgrind) {
  if (!brackleton::LoadModule(gPlayer, image.data(), image.size()).accepted) std::abort();
  brackleton::StartPlayback(gPlayer, 0);
  double spent = 0;
  for (std::uint64_t done = 0; done < frames; done += kRefillFrames) {
    const double start = CpuSeconds();
    const std::uint64_t before = gAllocations;
    if (callgrind) CALLGRIND_TOGGLE_COLLECT;
    brackleton::RenderFrames(gPlayer, kRefillFrames, gMix);
    if (callgrind) CALLGRIND_TOGGLE_COLLECT;
    if (gAllocations != before) std::fprintf(stderr, "heap allocation while rendering\n");
    spent += CpuSeconds() - start;
  }
  return spent;
}

// The collected instruction count of a callgrind output file ("totals:" or "summary:").
std::uint64_t CallgrindTotal(const std::string& path, bool& allocates) {
  std::ifstream in(path);
  std::string line;
  std::uint64_t total = 0;
  allocates = false;
  while (std::getline(in, line)) {
    if (line.rfind("totals:", 0) == 0 || line.rfind("summary:", 0) == 0)
      total = std::strtoull(line.c_str() + line.find(':') + 1, nullptr, 10);
    if (line.rfind("fn=", 0) == 0 && (line.find("malloc") != std::string::npos ||
                                      line.find("operator new") != std::string::npos))
      allocates = true;
  }
  return total;
}

constexpr int kChannelCounts[] = {8, 32};
constexpr std::uint64_t kSpeedFrames = 60 * kRate;     // one minute of audio
constexpr std::uint64_t kCallgrindFrames = 5 * kRate;  // five seconds under callgrind

}  // namespace

// The array forms are replaced too, so every allocation and release pairs malloc with free;
// with only the plain forms replaced, GCC's sanitizer builds report a mismatch.
static void* countedAllocate(std::size_t size) {
  ++gAllocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size) {
  return countedAllocate(size);
}
void* operator new[](std::size_t size) {
  return countedAllocate(size);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "--callgrind") == 0) {
    const int channels = std::atoi(argv[2]);
    std::vector<std::uint8_t> image = argc == 4 ? EffectSong(channels) : PlainSong(channels);
    Render(image, kCallgrindFrames, true);
    return 0;
  }

  std::printf("Replayer benchmark: every channel plays a looping sample, refills of %u frames\n\n",
              kRefillFrames);
  std::printf("%-9s %22s %26s %22s\n", "channels", "audio s per CPU s",
              "instructions/channel-frame", "heap allocations");
  for (int variant = 0; variant < 4; ++variant) {
    const int channels = kChannelCounts[variant % 2];
    const bool effects = variant >= 2;
    std::vector<std::uint8_t> image = effects ? EffectSong(channels) : PlainSong(channels);
    const std::uint64_t before = gAllocations;
    const double cpu = Render(image, kSpeedFrames, false);
    const std::uint64_t allocations = gAllocations - before;
    const double realtime = static_cast<double>(kSpeedFrames) / kRate / cpu;

    std::string perFrame = "(valgrind not found)";
    bool allocates = false;
    const std::string out = "/tmp/bench_replayer.callgrind." + std::to_string(getpid());
    const std::string command =
        "valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file=" + out + " '" +
        argv[0] + "' --callgrind " + std::to_string(channels) + (effects ? " effects" : "") +
        " >/dev/null 2>&1";
    if (std::system(command.c_str()) == 0) {
      const std::uint64_t total = CallgrindTotal(out, allocates);
      char text[64];
      std::snprintf(
          text, sizeof text, "%.2f",
          static_cast<double>(total) / (static_cast<double>(kCallgrindFrames + kRefillFrames - 1) /
                                        kRefillFrames * kRefillFrames * channels));
      perFrame = text;
    }
    std::remove(out.c_str());
    std::printf(
        "%-9s %22.0f %26s %22s\n", (std::to_string(channels) + (effects ? " + fx" : "")).c_str(),
        realtime, perFrame.c_str(),
        allocations == 0 && !allocates
            ? "0"
            : (std::to_string(allocations) + (allocates ? " (callgrind saw one)" : "")).c_str());
  }
  return 0;
}
