#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "modplayer/loader.h"
#include "modplayer/mixer.h"
#include "modplayer/module_format.h"
#include "modplayer/sequencer.h"
#include "modwriter/module_writer.h"

namespace brackleton {
namespace {

using writer::Entry;
using writer::Instrument;
using writer::Sample;

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

class Mxm : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/mxm_test_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

  std::string write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  static std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  Outcome run(const std::string& arguments) {
    const std::string out = dir_ + "/stdout", err = dir_ + "/stderr";
    const int status = std::system((std::string(MXM_PATH) + " " + arguments + " >'" + out + "' 2>'" + err + "'").c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(out), ReadFile(err)};
  }

  std::string dir_;
};

// Two orders of a 4-row pattern at speed 2, tempo 125: 16 ticks of 882 frames, then the
// order list runs out.
std::vector<std::uint8_t> Song() {
  writer::Song song;
  song.speed = 2;
  song.tempo = 125;
  song.channelCount = 2;
  song.orders = {0, 0};
  song.flags = kLinearPeriods | kDeltaCoded;
  song.instruments = {
      Instrument{.samples = {Sample{.data = {0, 40, 80, 120, 80, 40, 0, -40, -80, -120, -80, -40}, .flags = kForwardLoop}}},
      Instrument{.samples = {Sample{.data = {3000, -3000, 20000, -20000}, .loopStart = 1, .flags = kSample16Bit | kPingPongLoop, .pan = 30}}},
  };
  song.patterns = {{.rowCount = 4,
                    .rows = {{Entry{.channel = 0, .note = 61, .instrument = 1}, Entry{.channel = 1, .note = 40, .instrument = 2}},
                             {},
                             {Entry{.channel = 0, .note = 49, .instrument = 1}}}}};
  return writer::Write(song);
}

// The player's own output for `frames` frames, clipped as the tool writes it.
std::vector<std::int16_t> Reference(std::vector<std::uint8_t> image, std::uint32_t frames) {
  static ModulePlayer player;
  EXPECT_TRUE(LoadModule(player, image.data(), image.size()).accepted);
  StartPlayback(player, 0);
  std::vector<std::int32_t> mix(2 * static_cast<std::size_t>(frames));
  RenderFrames(player, frames, mix.data());
  std::vector<std::int16_t> pcm(mix.size());
  ClipToPcm16(mix.data(), pcm.data(), 4 * frames);
  return pcm;
}

std::vector<std::int16_t> WavSamples(const std::string& wav, std::uint32_t& rate, std::uint16_t& channels, std::uint16_t& bits) {
  const auto* b = reinterpret_cast<const std::uint8_t*>(wav.data());
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(ReadU32(b + 4), wav.size() - 8);
  EXPECT_EQ(ReadU16(b + 20), 1);
  channels = ReadU16(b + 22);
  rate = ReadU32(b + 24);
  bits = ReadU16(b + 34);
  EXPECT_EQ(wav.substr(36, 4), "data");
  const std::uint32_t bytes = ReadU32(b + 40);
  EXPECT_EQ(bytes, wav.size() - 44);
  std::vector<std::int16_t> samples(bytes / 2);
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = ReadS16(b + 44 + 2 * i);
  return samples;
}

TEST_F(Mxm, RenderWritesThePlayersExactOutput) {
  const std::vector<std::uint8_t> image = Song();
  const std::string module = write("song.mxm", image);
  for (const char* seconds : {"0.25", "1", "0"}) {
    const Outcome r = run("render '" + module + "' -o '" + dir_ + "/out.wav' --seconds " + seconds);
    ASSERT_EQ(r.status, 0) << r.err;
    std::uint32_t rate;
    std::uint16_t channels, bits;
    const auto samples = WavSamples(ReadFile(dir_ + "/out.wav"), rate, channels, bits);
    EXPECT_EQ(rate, 44100u);
    EXPECT_EQ(channels, 2);
    EXPECT_EQ(bits, 16);
    const auto frames = static_cast<std::uint32_t>(std::llround(std::stod(seconds) * 44100));
    ASSERT_EQ(samples.size(), 2u * frames) << seconds;
    EXPECT_EQ(samples, Reference(image, frames)) << seconds;
    EXPECT_EQ(r.err, "") << "no progress bar when standard error is not a terminal";
  }
}

TEST_F(Mxm, RenderDefaultsToOnePassThroughTheOrderList) {
  const std::vector<std::uint8_t> image = Song();
  const Outcome r = run("render '" + write("song.mxm", image) + "' -o '" + dir_ + "/out.wav'");
  ASSERT_EQ(r.status, 0) << r.err;
  std::uint32_t rate;
  std::uint16_t channels, bits;
  const auto samples = WavSamples(ReadFile(dir_ + "/out.wav"), rate, channels, bits);
  EXPECT_EQ(samples.size(), 2u * 16 * 882);
  EXPECT_EQ(samples, Reference(image, 16 * 882));
}

TEST_F(Mxm, InfoPrintsTheModule) {
  const Outcome r = run("info '" + write("song.mxm", Song()) + "'");
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* text : {"Song length 2, restart position 0, 2 channels, 1 patterns, 2 instruments",
                           "Speed 2, tempo 125, flags 0x0005 (linear periods, delta-coded sample data)",
                           "Order list: 0 0", "0: 4 rows at", "1: 1 sample", "volume envelope: constant 64",
                           "sample 0: 8-bit, forward loop 0..12", "sample 0: 16-bit, ping-pong loop 1..4", "pan 30",
                           "notes: 1-96 -> 0"}) {
    EXPECT_NE(r.out.find(text), std::string::npos) << text << "\n" << r.out;
  }
}

TEST_F(Mxm, VersionNeedsNoCommand) {
  const Outcome r = run("--version");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "mxm " BRACKLETON_VERSION "\n");
}

TEST_F(Mxm, BadFilesGiveAOneLineErrorAndFail) {
  std::vector<std::uint8_t> badMagic = Song();
  badMagic[3] = 1;
  std::vector<std::uint8_t> truncated = Song();
  truncated.resize(truncated.size() - 3);
  const struct {
    std::string arguments;
    std::string says;
  } cases[] = {
      {"info '" + write("bad.mxm", badMagic) + "'", "magic"},
      {"info '" + write("short.mxm", truncated) + "'", "outside the image"},
      {"info '" + dir_ + "/missing.mxm'", "No such file"},
      {"info '" + dir_ + "'", dir_ + ": "},
      {"render '" + write("empty.mxm", {}) + "' -o '" + dir_ + "/x.wav'", "magic"},
      {"render '" + write("song.mxm", Song()) + "' -o '" + dir_ + "/no/such/dir/x.wav'", "No such file"},
  };
  for (const auto& c : cases) {
    const Outcome r = run(c.arguments);
    EXPECT_EQ(r.status, 1) << c.arguments;
    EXPECT_EQ(r.err.rfind("mxm: ", 0), 0u) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
  EXPECT_NE(run("render").status, 0);
  EXPECT_NE(run("frobnicate x").status, 0);
}

}  // namespace
}  // namespace brackleton
