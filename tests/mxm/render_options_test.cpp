// mxm render's --start, --loops, --fade and --stems, info's length and C-4 rates, and XM songs
// taken straight in by info and render.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "modfile/module_writer.h"
#include "modfile/warnings.h"
#include "modplayer/loader.h"
#include "modplayer/mixer.h"
#include "modplayer/module_format.h"
#include "modplayer/sequencer.h"
#include "tests/support/command_folder.h"
#include "tests/support/mod_modules/mod_modules.h"
#include "xm/xm_export.h"
#include "xm/xm_writer.h"

namespace brackleton {
namespace {

using modfile::Entry;
using modfile::Instrument;
using modfile::Sample;
using test::Outcome;

constexpr std::uint32_t kTick = 882;  // frames of a tick at tempo 125

class RenderOptions : public test::CommandFolder {
 protected:
  RenderOptions() : CommandFolder(MXM_PATH) {}

  // Renders with `options` and returns the WAV's samples (none when it failed).
  std::vector<std::int16_t> render(const std::string& module, const std::string& options) {
    const Outcome r = run("render '" + module + "' -o '" + dir_ + "/out.wav' " + options);
    EXPECT_EQ(r.status, 0) << options << ": " << r.err;
    return r.status == 0 ? Samples(dir_ + "/out.wav") : std::vector<std::int16_t>{};
  }

  static std::vector<std::int16_t> Samples(const std::string& wav) {
    const std::string bytes = ReadFile(wav);
    EXPECT_GE(bytes.size(), 44u) << wav;
    std::vector<std::int16_t> samples(bytes.size() < 44 ? 0 : (bytes.size() - 44) / 2);
    for (std::size_t i = 0; i < samples.size(); ++i)
      samples[i] = ReadS16(reinterpret_cast<const std::uint8_t*>(bytes.data()) + 44 + 2 * i);
    return samples;
  }
};

// Orders 0, 1, 2 of 2, 3 and 5 rows at speed 1, restarting at order 1, three channels each
// starting a note on every row. From order 0 one pass is 10 ticks; the next from order 1 is 8.
modfile::Song ThreeOrdersSong(int level = 60) {
  modfile::Song song;
  song.speed = 1;
  song.tempo = 125;
  song.channelCount = 3;
  song.orders = {0, 1, 2};
  song.restartPosition = 1;
  song.flags = kLinearPeriods | kDeltaCoded;
  std::vector<int> wave;
  for (int i = 0; i < 16; ++i) wave.push_back((i < 8 ? level : -level) * 256);
  song.instruments = {Instrument{
      .samples = {Sample{.data = wave, .flags = kSample16Bit | kForwardLoop, .pan = 60}}}};
  const auto rows = [](int count, int note) {
    modfile::Pattern p{.rowCount = static_cast<std::uint32_t>(count)};
    for (int r = 0; r < count; ++r)
      p.rows.push_back({Entry{.channel = 0, .note = note + r, .instrument = 1},
                        Entry{.channel = 1, .note = note + 7, .instrument = 1},
                        Entry{.channel = 2, .note = note - 12 + 2 * r, .instrument = 1}});
    return p;
  };
  song.patterns = {rows(2, 40), rows(3, 50), rows(5, 45)};
  return song;
}

std::vector<std::uint8_t> ThreeOrders(int level = 60) {
  return modfile::Write(ThreeOrdersSong(level));
}

// The player's own output from `start` with `muted` channels silent.
std::vector<std::int16_t> Reference(std::vector<std::uint8_t> image, std::uint32_t frames,
                                    std::uint32_t start = 0, std::uint32_t muted = 0) {
  static ModulePlayer player;
  EXPECT_TRUE(LoadModule(player, image.data(), image.size()).accepted);
  StartPlayback(player, start);
  player.mutedChannels = muted;
  std::vector<std::int32_t> mix(2 * static_cast<std::size_t>(frames));
  RenderFrames(player, frames, mix.data());
  std::vector<std::int16_t> pcm(mix.size());
  ClipToPcm16(mix.data(), pcm.data(), 4 * frames);
  return pcm;
}

TEST_F(RenderOptions, StartAndLoopsCountPassesAsOneRenderDoes) {
  const std::vector<std::uint8_t> image = ThreeOrders();
  const std::string module = write("song.mxm", image);
  const struct {
    const char* options;
    std::uint32_t start;
    std::uint32_t ticks;
  } cases[] = {
      {"", 0, 10},
      {"--loops 1", 0, 10},
      {"--loops 2", 0, 10 + 8},  // the second pass from the restart, order 1
      {"--loops 3", 0, 10 + 8 + 8},
      {"--start 1", 1, 3 + 5},
      {"--start 2", 2, 5 + 3},  // order 2, then the restart's 1, then 2 again ends it
      {"--start 2 --loops 2", 2, 8 + 8},
  };
  for (const auto& c : cases) {
    const std::vector<std::int16_t> samples = render(module, c.options);
    ASSERT_EQ(samples.size(), 2u * kTick * c.ticks) << c.options;
    EXPECT_EQ(samples, Reference(image, kTick * c.ticks, c.start)) << c.options;
  }
}

// The fade is a straight ramp over the render's last seconds, to silence at the last frame;
// one longer than the render ramps all of it.
TEST_F(RenderOptions, FadeRampsTheEndToSilence) {
  const std::vector<std::uint8_t> image = ThreeOrders();
  const std::string module = write("song.mxm", image);
  const std::uint32_t frames = 10 * kTick;
  const std::vector<std::int16_t> plain = Reference(image, frames);
  for (const double seconds : {0.05, 0.1, 1.0}) {
    const std::vector<std::int16_t> faded =
        render(module, "--fade " + std::to_string(seconds) + " --seconds 0.2");
    ASSERT_EQ(faded.size(), plain.size()) << seconds;
    const auto fadeFrames =
        std::min<std::uint32_t>(frames, static_cast<std::uint32_t>(std::lround(seconds * 44100)));
    for (std::uint32_t i = 0; i < frames; ++i) {
      const double gain = i + fadeFrames < frames
                              ? 1.0
                              : static_cast<double>(frames - i) / static_cast<double>(fadeFrames);
      for (int side = 0; side < 2; ++side) {
        const double expected = plain[2 * i + side] * gain;
        ASSERT_LE(std::abs(faded[2 * i + side] - expected), 1.0)
            << seconds << " s fade, frame " << i << " of " << frames;
      }
    }
    EXPECT_LE(std::abs(faded[2 * frames - 2]), 1 + std::abs(plain[2 * frames - 2]) / 2000);
  }
}

// Each stem is the song with every other channel silent; together they are the render, sample
// for sample, wherever the render did not clip. The loud song clips.
TEST_F(RenderOptions, StemsSumToTheRender) {
  for (const int level : {60, 127}) {
    const std::vector<std::uint8_t> image = ThreeOrders(level);
    const std::string module = write("song.mxm", image);
    const std::vector<std::int16_t> whole = render(module, "--loops 2 --stems '" + dir_ + "/st'");
    ASSERT_EQ(whole.size(), 2u * 18 * kTick);
    std::vector<int> sum(whole.size(), 0);
    for (std::uint32_t c = 0; c < 3; ++c) {
      const std::string name = dir_ + "/st/channel0" + std::to_string(c + 1) + ".wav";
      const std::vector<std::int16_t> stem = Samples(name);
      ASSERT_EQ(stem, Reference(image, 18 * kTick, 0, ~(1u << c))) << name;
      for (std::size_t i = 0; i < sum.size(); ++i) sum[i] += stem[i];
    }
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/st/channel04.wav"));
    std::size_t clipped = 0;
    for (std::size_t i = 0; i < sum.size(); ++i) {
      if (std::abs(sum[i]) >= 32500) {
        ++clipped;
        EXPECT_EQ(std::abs(whole[i]), 32500) << i;
      } else {
        ASSERT_EQ(sum[i], whole[i]) << "level " << level << ", sample " << i;
      }
    }
    EXPECT_EQ(clipped > 0, level == 127) << clipped;
  }
}

TEST_F(RenderOptions, BadOptionsAreSaidBeforeAnythingIsWritten) {
  const std::string module = write("song.mxm", ThreeOrders());
  const struct {
    std::string options;
    int status;
    const char* says;
  } cases[] = {
      {"--start 3", 1, "mxm: --start: order 3 is past the order list (3 orders, 0..2)"},
      {"--start -1", 2, "--start"},
      {"--loops 0", 2, "--loops"},
      {"--loops 2 --seconds 1", 2, "excludes"},
      {"--fade soon", 1, "mxm: --fade: soon is not a number"},
      {"--fade -1", 1, "mxm: --fade: -1 is not 0..21600"},
      {"--stems '" + dir_ + "/song.mxm'", 1, "song.mxm: Not a directory"},
  };
  for (const auto& c : cases) {
    const Outcome r = run("render '" + module + "' -o '" + dir_ + "/out.wav' " + c.options);
    EXPECT_EQ(r.status, c.status) << c.options;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.options << ": " << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/out.wav")) << c.options;
  }
}

TEST_F(RenderOptions, HelpShowsAnExampleOfEachOption) {
  const Outcome r = run("render --help");
  ASSERT_EQ(r.status, 0);
  for (const char* example : {"--start 4", "--loops 2", "--fade 8", "--stems stems/"})
    EXPECT_NE(r.out.find(example), std::string::npos) << example << "\n" << r.out;
}

// An XM song goes into render, play and info as import converts it: render writes the bytes import
// then render write, with import's warnings; a broken XM file is one line naming it.
TEST_F(RenderOptions, XmSongsGoStraightIn) {
  modfile::Warnings exportWarnings;
  std::vector<std::uint8_t> xmBytes = xm::WriteXm(xm::ExportXm(ThreeOrdersSong(), exportWarnings));
  const std::string xmFile = write("song.xm", xmBytes);
  const Outcome imported = run("import '" + xmFile + "' -o '" + dir_ + "/imported.mxm'");
  ASSERT_EQ(imported.status, 0) << imported.err;
  for (const char* options : {"", " --loops 2 --fade 0.1"}) {
    const Outcome viaImport =
        run("render '" + dir_ + "/imported.mxm' -o '" + dir_ + "/a.wav'" + options);
    const Outcome straight = run("render '" + xmFile + "' -o '" + dir_ + "/b.wav'" + options);
    ASSERT_EQ(viaImport.status, 0) << viaImport.err;
    ASSERT_EQ(straight.status, 0) << straight.err;
    EXPECT_EQ(straight.err, imported.err) << "import's warnings, no more";
    EXPECT_EQ(ReadBytes(dir_ + "/b.wav"), ReadBytes(dir_ + "/a.wav")) << options;
  }
  const Outcome play = run("play --quiet '" + xmFile + "'", "SDL_AUDIODRIVER=dummy");
  EXPECT_EQ(play.status, 0) << play.err;
  EXPECT_EQ(play.err, imported.err);
  const Outcome info = run("info '" + xmFile + "'");
  ASSERT_EQ(info.status, 0) << info.err;
  EXPECT_EQ(info.out.rfind(xmFile + ": XM module, imported in memory as ", 0), 0u) << info.out;
  EXPECT_NE(info.out.find("rules: XM\n"), std::string::npos) << info.out;

  xmBytes.resize(xmBytes.size() / 2);
  const std::string broken = write("broken.xm", xmBytes);
  for (const char* command : {"info", "render"}) {
    const std::string out = command == std::string("render") ? " -o '" + dir_ + "/c.wav'" : "";
    const Outcome r = run(std::string(command) + " '" + broken + "'" + out);
    EXPECT_EQ(r.status, 1) << command;
    EXPECT_EQ(r.err.rfind("mxm: " + broken + ": ", 0), 0u) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
}

// A MOD file goes in as an XM does, found from its bytes whatever its name, and plays by the
// MOD rules; every command that takes a module says what it is.
TEST_F(RenderOptions, ModSongsGoStraightIn) {
  for (const testing::GeneratedFile& f :
       {testing::ModModules().front(), testing::ModModules()[10]}) {
    const std::string file = write(f.name + ".bin", f.bytes);
    const Outcome imported = run("import '" + file + "' -o '" + dir_ + "/imported.mxm'");
    ASSERT_EQ(imported.status, 0) << imported.err;
    const Outcome viaImport = run("render '" + dir_ + "/imported.mxm' -o '" + dir_ + "/a.wav'");
    const Outcome straight = run("render '" + file + "' -o '" + dir_ + "/b.wav'");
    ASSERT_EQ(straight.status, 0) << straight.err;
    EXPECT_EQ(ReadBytes(dir_ + "/b.wav"), ReadBytes(dir_ + "/a.wav")) << f.name;
    const Outcome info = run("info '" + file + "'");
    ASSERT_EQ(info.status, 0) << info.err;
    EXPECT_NE(info.out.find("MOD module, imported in memory as "), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("rules: MOD\n"), std::string::npos) << info.out;
  }
}

// Length is one pass, rounded to the second; each sample's C-4 is the rate its step plays,
// within the replayer's step of 1/512 sample a frame (86 Hz) of 8,363 Hz moved by its pitch.
TEST_F(RenderOptions, InfoGivesTheLengthAndEachSamplesC4Rate) {
  modfile::Song song = ThreeOrdersSong();
  song.speed = 31;
  song.tempo = 32;  // rows of 31 ticks of 3,445.3 frames: 2.42 s; 27 rows are 1:05.4
  song.orders = {0};
  song.restartPosition = 0;
  song.patterns = {{.rowCount = 27}};
  const std::int16_t pitches[] = {0, 12 * 256, -12 * 256, 7 * 256 + 128, -20 * 256};
  song.instruments.clear();
  for (const std::int16_t pitch : pitches)
    song.instruments.push_back(
        Instrument{.samples = {Sample{.data = {1, 2, 3, 4}, .relativePitch = pitch}}});
  for (const std::uint16_t periods : {kLinearPeriods, std::uint16_t{0}}) {
    song.flags = periods | kDeltaCoded;
    const Outcome r = run("info '" + write("song.mxm", modfile::Write(song)) + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\nLength 1:05 (one pass through the order list)\n"), std::string::npos)
        << r.out;
    std::size_t n = 0;
    for (std::size_t at = r.out.find("C-4 at "); at != std::string::npos;
         at = r.out.find("C-4 at ", at + 1), ++n) {
      ASSERT_LT(n, std::size(pitches)) << r.out;
      const double expected = 8363 * std::pow(2.0, pitches[n] / (12.0 * 256));
      EXPECT_NEAR(std::atof(r.out.c_str() + at + 7), expected, 86)
          << "pitch " << pitches[n] << ", periods " << periods;
    }
    EXPECT_EQ(n, std::size(pitches)) << r.out;
  }
}

// Only play opens the audio device, so only play loads SDL: the other commands start at once.
TEST_F(RenderOptions, OnlyPlayLoadsSdl) {
  const std::string module = write("song.mxm", ThreeOrders());
  const std::string song = std::string(MUSIC_DIR) + "/night_ride.song";
  for (const std::string& command : {std::string("--help"), "info '" + module + "'",
                                     "render '" + module + "' -o '" + dir_ + "/a.wav'",
                                     "export '" + module + "' -o '" + dir_ + "/a.xm'",
                                     "import '" + dir_ + "/a.xm' -o '" + dir_ + "/b.mxm'",
                                     "compile '" + song + "' -o '" + dir_ + "/c.mxm'"}) {
    const Outcome r = run(command, "LD_DEBUG=libs");
    EXPECT_EQ(r.status, 0) << command;
    EXPECT_NE(r.err.find("libstdc++"), std::string::npos) << "the loader's report is read";
    EXPECT_EQ(r.err.find("libSDL"), std::string::npos) << command;
  }
  const Outcome play = run("play --quiet '" + module + "'", "SDL_AUDIODRIVER=dummy LD_DEBUG=libs");
  EXPECT_EQ(play.status, 0);
  EXPECT_NE(play.err.find("libSDL2"), std::string::npos);
}

}  // namespace
}  // namespace brackleton
