// Renders the same imported songs (8 and 32 channels, effects on every row) with our player,
// libxmp and libopenmpt, all at 44,100 Hz 16-bit stereo with linear interpolation, in
// refills of 1,102 frames (about 25 ms), and prints for each: seconds of audio per CPU
// second (the best of three runs), and instructions per channel-frame counted by callgrind
// over the render calls only; and for each peer how many times faster ours is on both.
//   bench_peers                          both measures, running itself under callgrind
//   bench_peers --callgrind PLAYER N     (under valgrind) renders with collection around the
//   renders
#include <unistd.h>
#include <valgrind/callgrind.h>
#include <xmp.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <libopenmpt/libopenmpt.hpp>
#include <memory>
#include <string>
#include <vector>

#include "modfile/module_writer.h"
#include "modplayer/loader.h"
#include "modplayer/mixer.h"
#include "modplayer/sequencer.h"
#include "tools/xm_generator/generated_modules.h"
#include "xm/xm_import.h"
#include "xm/xm_writer.h"

namespace {

using namespace brackleton;

constexpr int kRate = 44100;
constexpr std::uint32_t kRefill = 1102;
constexpr std::uint64_t kSpeedFrames = 20 * kRate;  // twenty seconds of audio per run
constexpr int kRuns = 3;
constexpr std::uint64_t kCallgrindFrames = 5 * kRate;  // five seconds under callgrind
constexpr int kChannelCounts[] = {8, 32};
const char* const kPlayers[] = {"ours", "libxmp", "libopenmpt"};

std::int16_t gPcm[2 * kRefill];
std::int32_t gMix[2 * kRefill];

double CpuSeconds() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// One player on one song, loaded; only RenderOnce is measured.
struct Player {
  int which = 0;                      // index into kPlayers
  std::vector<std::uint8_t> image{};  // ours: the imported module
  std::unique_ptr<ModulePlayer> ours{};
  xmp_context xmp = nullptr;
  std::unique_ptr<openmpt::module> openmpt{};

  Player() = default;
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;
  ~Player() {
    if (xmp != nullptr) {
      xmp_end_player(xmp);
      xmp_release_module(xmp);
      xmp_free_context(xmp);
    }
  }
};

void Load(Player& p, int which, const xm::Module& module, const std::vector<std::uint8_t>& file) {
  p.which = which;
  if (which == 0) {
    xm::Warnings warnings;
    p.image = modfile::Write(xm::ImportXm(module, warnings));
    p.ours = std::make_unique<ModulePlayer>();
    if (!LoadModule(*p.ours, p.image.data(), p.image.size()).accepted) std::abort();
    StartPlayback(*p.ours, 0);
  } else if (which == 1) {
    p.xmp = xmp_create_context();
    if (xmp_load_module_from_memory(p.xmp, file.data(), static_cast<long>(file.size())) != 0)
      std::abort();
    if (xmp_start_player(p.xmp, kRate, 0) != 0) std::abort();
    xmp_set_player(p.xmp, XMP_PLAYER_INTERP, XMP_INTERP_LINEAR);
    xmp_set_player(p.xmp, XMP_PLAYER_MIX, 100);
  } else {
    p.openmpt = std::make_unique<openmpt::module>(file);
    p.openmpt->set_repeat_count(-1);
    p.openmpt->set_render_param(openmpt::module::RENDER_INTERPOLATIONFILTER_LENGTH, 2);
  }
}

// One refill of 16-bit stereo.
void RenderOnce(Player& p) {
  switch (p.which) {
    case 0:
      RenderFrames(*p.ours, kRefill, gMix);
      ClipToPcm16(gMix, gPcm, 4 * kRefill);
      break;
    case 1:
      // Loops for ever (0); a song that ends would start over.
      if (xmp_play_buffer(p.xmp, gPcm, static_cast<int>(sizeof gPcm), 0) != 0)
        xmp_restart_module(p.xmp);
      break;
    default:
      p.openmpt->read_interleaved_stereo(kRate, kRefill, gPcm);
      break;
  }
}

double Render(Player& player, std::uint64_t frames, bool callgrind) {
  double spent = 0;
  for (std::uint64_t done = 0; done < frames; done += kRefill) {
    const double start = CpuSeconds();
    if (callgrind) CALLGRIND_TOGGLE_COLLECT;
    RenderOnce(player);
    if (callgrind) CALLGRIND_TOGGLE_COLLECT;
    spent += CpuSeconds() - start;
  }
  return spent;
}

std::uint64_t CallgrindTotal(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::uint64_t total = 0;
  while (std::getline(in, line)) {
    if (line.rfind("totals:", 0) == 0 || line.rfind("summary:", 0) == 0)
      total = std::strtoull(line.c_str() + line.find(':') + 1, nullptr, 10);
  }
  return total;
}

// Instructions per channel-frame of one player on one song, from a run of this program
// under callgrind; 0 when valgrind is not there.
double InstructionsPerChannelFrame(const char* self, int which, int channels) {
  const std::string out = "/tmp/bench_peers.callgrind." + std::to_string(getpid());
  const std::string command =
      "valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file=" + out + " '" + self +
      "' --callgrind " + std::to_string(which) + " " + std::to_string(channels) +
      " >/dev/null 2>&1";
  double result = 0;
  if (std::system(command.c_str()) == 0) {
    const std::uint64_t refills = (kCallgrindFrames + kRefill - 1) / kRefill;
    result = static_cast<double>(CallgrindTotal(out)) /
             static_cast<double>(refills * kRefill * static_cast<std::uint64_t>(channels));
  }
  std::remove(out.c_str());
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--callgrind") == 0) {
    const xm::Module module = xm::BenchmarkModule(std::atoi(argv[3]));
    Player player;
    Load(player, std::atoi(argv[2]), module, xm::WriteXm(module));
    Render(player, kCallgrindFrames, true);
    return 0;
  }
  std::printf(
      "Peer benchmark: imported XM songs with effects on every row, 44,100 Hz 16-bit stereo,\n"
      "linear interpolation, refills of %u frames; callgrind counts the render calls only.\n\n",
      kRefill);
  std::printf("%-9s %-11s %18s %10s %27s %10s\n", "channels", "player", "audio s per CPU s",
              "ours x", "instructions/channel-frame", "ours x");
  for (int channels : kChannelCounts) {
    const xm::Module module = xm::BenchmarkModule(channels);
    const std::vector<std::uint8_t> file = xm::WriteXm(module);
    double speed[3], instructions[3];
    for (int which = 0; which < 3; ++which) {
      // The best of three runs: other work on the machine only ever slows a run down.
      speed[which] = 0;
      for (int run = 0; run < kRuns; ++run) {
        Player player;
        Load(player, which, module, file);
        speed[which] = std::max(speed[which], static_cast<double>(kSpeedFrames) / kRate /
                                                  Render(player, kSpeedFrames, false));
      }
      instructions[which] = InstructionsPerChannelFrame(argv[0], which, channels);
      if (which == 0) {
        std::printf("%-9d %-11s %18.0f %10s %27.1f %10s\n", channels, kPlayers[which], speed[which],
                    "", instructions[which], "");
      } else {
        std::printf("%-9d %-11s %18.0f %9.1fx %27.1f %9.1fx\n", channels, kPlayers[which],
                    speed[which], speed[0] / speed[which], instructions[which],
                    instructions[which] / instructions[0]);
      }
    }
  }
  return 0;
}
