// The song source format: a small source through the compiler, the writer and the loader;
// the named commands; and errors that name their line.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "modfile/module_writer.h"
#include "modplayer/loader.h"
#include "modplayer/module_format.h"
#include "song_compiler/song_commands.h"
#include "song_compiler/song_source.h"

namespace brackleton::song_compiler {
namespace {

using namespace std::string_literals;

// A 16-bit mono PCM WAV file of these values.
void WriteWav(const std::string& path, const std::vector<std::int16_t>& values) {
  // Binary mode keeps a 0x0A byte in a number or sample from being rewritten on platforms that
  // translate line ends.
  std::ofstream out(path, std::ios::binary);
  // Both helpers write a number's bytes as they lie in memory. WAV numbers are little-endian, so
  // the file comes out right on a little-endian host.
  const auto u32 = [&out](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  const auto u16 = [&out](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  const auto bytes = static_cast<std::uint32_t>(2 * values.size());
  out.write("RIFF", 4);
  // The RIFF size counts what follows it: 4 bytes for WAVE, 24 for the format chunk with its
  // header, 8 for the data chunk's header, then the samples. Three values give 36 + 6 = 42, in a
  // file of 50 bytes.
  u32(36 + bytes);
  out.write("WAVEfmt ", 8);
  // The 16-byte format chunk: PCM, one channel, 22050 frames a second, 44100 bytes a second (22050
  // * 2), 2 bytes a frame, 16 bits a sample. The rate, frame size and byte rate have to change
  // together.
  u32(16);
  u16(1);
  u16(1);
  u32(22050);
  u32(44100);
  u16(2);
  u16(16);
  out.write("data", 4);
  u32(bytes);
  out.write(reinterpret_cast<const char*>(values.data()), bytes);
}

// The round-trip test checks the numbers in this text one by one, so a change here needs the
// matching change there. An empty cell in pattern a keeps what it copied from base, while ~ clears
// it. Base itself is absent from the order list, which shows that unplayed patterns are dropped
// and the rest renumbered.
const char* kSmallSong = R"(# every part of the format, small
song
  channels 3
  speed 4
  tempo 140
  periods inverse
  restart 1
  period-range 100 50000
  pan 2 200
  keep-pan yes
  delta no

sample tone
  wave square
  cycle 8
  length 64
  loop pingpong 16
  volume 40
  pan 30
  transpose -12
  finetune 20

sample voice            # read from a file beside the source
  file voice.wav
  bits 16
  loop forward 1

instrument lead
  plays tone
  plays voice C-5..B-7
  fadeout 512
  auto-vibrato square depth 5 rate 9 sweep 3
  volume-envelope 0:64 4:32 10:48 30:0 sustain 2 loop 1..2
  panning-envelope 0:16 8:48

pattern base rows 8
  00 | C-4 lead v40 vibrato:4,8 | C#5 1 . arpeggio:3,7 |
  02 | off                      |                      | . . pan:12 break:5
  07 |                          | ... . slide:-3 .

pattern a rows 8 like base
  00 | ~ | | D-4 lead
  03 | E-4 . . tone-porta:16

order a a
)";

// Gives each test its own directory holding voice.wav, the file that kSmallSong reads by a
// relative name.
class SongCompiler : public ::testing::Test {
 protected:
  // mkdtemp writes the chosen name over the X's, so it needs a writable array and not a string
  // literal. dir_ is set after that succeeds.
  void SetUp() override {
    char dir[] = "/tmp/song_compiler_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
    WriteWav(dir_ + "/voice.wav", {1000, -2000, 3000});
  }
  // rmdir removes an empty directory and nothing else, so a test that makes more files has to
  // delete them itself before it ends.
  void TearDown() override {
    std::remove((dir_ + "/voice.wav").c_str());
    rmdir(dir_.c_str());
  }
  // The text goes in from memory and song.txt is never created. Its path still matters: relative
  // sample files are looked up beside it, and error messages begin with it.
  modfile::Song compile(const std::string& text) {
    return CompileSongSource(text, dir_ + "/song.txt");
  }

  // Absolute and without a trailing slash, so the tests add "/name" to it.
  std::string dir_;
};

TEST_F(SongCompiler, TheRulesLineChoosesTheRulesAndTouchesNoOtherFlag) {
  const std::string source = kSmallSong;
  // The 5 is the length of "song" and its newline, so the inserted line becomes the first setting
  // of the song block.
  const std::size_t settings = source.find("song\n") + 5;
  // The empty line stands for a source that doesn't mention rules, which must give the same result
  // as "rules mxm".
  for (const auto& [line, rules] : {std::pair{"", kRulesMxm}, std::pair{"  rules mxm\n", kRulesMxm},
                                    std::pair{"  rules xm\n", kRulesXm}}) {
    std::string text = source;
    text.insert(settings, line);
    const modfile::Song song = compile(text);
    EXPECT_EQ(RulesOf(song.flags), rules) << line;
    // The source says "keep-pan yes", "delta no" and inverse periods, so outside the rules bits
    // exactly one flag may be set.
    EXPECT_EQ(song.flags & ~kRulesMask, kKeepChannelPan) << line;
  }
}

// The credits: a title in the song block, a name in instrument and sample blocks, each the
// words after the key with one space between; a sample's name goes with every use of it, and
// a sample from a file takes a name too.
TEST_F(SongCompiler, TitleAndNameLinesNameTheSongItsInstrumentsAndSamples) {
  // Replaces the file that SetUp wrote, under the same name, so TearDown still removes it.
  WriteWav(dir_ + "/voice.wav", {0, 1000, -1000});
  // The title has runs of spaces and a trailing # remark, and the first sample's name has a tab
  // inside. All of them must be gone from the stored names, while the UTF-8 bytes come through
  // unchanged.
  const modfile::Song song = compile(
      "song\n  title   Night \xE2\x80\x94  ride   # not this\n"
      "sample s\n  name soft\tsine\n  wave sine\n  length 32\n"
      "sample v\n  file voice.wav\n  name voice by caf\xC3\xA9\n"
      "instrument lead\n  name lead\n  plays s\n  plays v C-5..B-7\n"
      "instrument quiet\n  plays s\n"
      "pattern p\n  00 | C-4 lead\norder p\n");
  EXPECT_EQ(song.title, "Night \xE2\x80\x94 ride");
  // The size checks are ASSERTs because the lines below index the vectors, which would be
  // undefined on a shorter one.
  ASSERT_EQ(song.instruments.size(), 2u);
  EXPECT_EQ(song.instruments[0].name, "lead");
  ASSERT_EQ(song.instruments[0].samples.size(), 2u);
  EXPECT_EQ(song.instruments[0].samples[0].name, "soft sine");
  EXPECT_EQ(song.instruments[0].samples[1].name, "voice by caf\xC3\xA9");
  EXPECT_EQ(song.instruments[1].name, "");
  EXPECT_EQ(song.instruments[1].samples[0].name, "soft sine");
  // Without those lines nothing is named, so the module has no names block.
  const modfile::Song plain = compile(kSmallSong);
  EXPECT_TRUE(plain.title.empty());
  // The temporary image lives until the end of the full expression, so reading the flags through
  // its data() pointer is valid here.
  EXPECT_FALSE(ReadU16(modfile::Write(plain).data() + header::kFlags) & kHasNames);
}

TEST_F(SongCompiler, ASmallSourceRoundTripsThroughTheWriterAndTheLoader) {
  const modfile::Song song = compile(kSmallSong);
  std::vector<std::uint8_t> image = modfile::Write(song);
  static ModulePlayer player;
  const LoadResult result = LoadModule(player, image.data(), image.size());
  // A refused module has to end the test here, since the checks below follow pointers in the
  // player's header.
  ASSERT_TRUE(result.accepted) << result.reason;
  const ModuleHeader& h = player.header;
  EXPECT_EQ(h.channelCount, 3u);
  EXPECT_EQ(h.initialSpeed, 4);
  EXPECT_EQ(h.initialTempo, 140);
  EXPECT_EQ(h.flags, kKeepChannelPan);  // inverse periods, not delta-coded
  EXPECT_EQ(h.restartPosition, 1u);
  EXPECT_EQ(h.lowestPeriod, 100);
  EXPECT_EQ(h.highestPeriod, 50000);
  EXPECT_EQ(h.channelPans[2], 200);
  // The source gives no pan for channel 1, so it holds the default, 128.
  EXPECT_EQ(h.channelPans[1], 128);
  // Only the pattern the order list names is written.
  EXPECT_EQ(h.patternCount, 1u);
  EXPECT_EQ(h.songLength, 2u);
  // Pattern a comes second in the source, but with base left out it is written as number 0, and
  // both order entries refer to that.
  EXPECT_EQ(h.orderList[1], 0);

  const std::uint8_t* lead = h.instruments[0];
  EXPECT_EQ(ReadU32(lead + instrument::kSampleCount), 2u);
  // The map is indexed by semitones from C-0: B-4 is 4 * 12 + 11 = 59 and C-5 is 5 * 12 = 60.
  // "plays tone" has no range and covers the notes that the later "plays voice C-5..B-7" doesn't
  // take over.
  EXPECT_EQ(lead[instrument::kNoteToSample + 59], 0);  // B-4
  EXPECT_EQ(lead[instrument::kNoteToSample + 60], 1);  // C-5
  EXPECT_EQ(ReadU16(lead + instrument::kFadeout), 512);
  EXPECT_EQ(lead[instrument::kAutoVibratoWaveform], 2);
  EXPECT_EQ(lead[instrument::kAutoVibratoDepth], 5);
  EXPECT_EQ(lead[instrument::kAutoVibratoRate], 9);
  EXPECT_EQ(lead[instrument::kAutoVibratoSweep], 3);
  // Absolute ticks become ticks to the next point.
  const std::uint8_t* volume = lead + instrument::kVolumeEnvelope;
  // This is the index of the last point and not a count, so four points give 3.
  EXPECT_EQ(volume[envelope::kLastPoint], 3);
  EXPECT_EQ(volume[envelope::kSustainPoint], 2);
  EXPECT_EQ(volume[envelope::kLoopStart], 1);
  EXPECT_EQ(volume[envelope::kLoopEnd], 2);
  // The source has points at ticks 0, 4, 10 and 30, so the stored distances are 4, 6 and 20. The
  // last point has no next one and stores 0. Each point takes four bytes, the distance first and
  // then the value.
  const std::uint16_t points[][2] = {{4, 64}, {6, 32}, {20, 48}, {0, 0}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(ReadU16(volume + envelope::kPoints + 4 * i), points[i][0]) << i;
    EXPECT_EQ(ReadU16(volume + envelope::kPoints + 4 * i + 2), points[i][1]) << i;
  }
  EXPECT_EQ(lead[instrument::kPanningEnvelope + envelope::kLastPoint], 1);

  const std::uint8_t* tone = lead + instrument::kSampleHeaders;
  EXPECT_EQ(ReadU32(tone + sample::kEnd), 64u);
  // The loop line gives a start alone, and the loop runs to the sample's end: 16 up to 64.
  EXPECT_EQ(ReadU32(tone + sample::kLoopStart), 16u);
  EXPECT_EQ(tone[sample::kFlags], kPingPongLoop);
  EXPECT_EQ(tone[sample::kDefaultVolume], 40);
  EXPECT_EQ(tone[sample::kDefaultPan], 30);
  // Transpose counts whole semitones of 256 units, and finetune is added on top: -3072 + 20 =
  // -3052.
  EXPECT_EQ(ReadS16(tone + sample::kRelativePitch), -12 * 256 + 20);
  // A sample header holds an index into the sampleData table, not the data itself. This sample is
  // read as signed bytes because its flags lack the 16-bit one.
  const auto* square =
      reinterpret_cast<const std::int8_t*>(h.sampleData[ReadU16(tone + sample::kDataIndex)]);
  EXPECT_EQ(square[0], 127);  // the high half of the cycle, then the low half
  EXPECT_EQ(square[4], -127);
  // Sample headers lie back to back in the order of the instrument's "plays" lines, so the second
  // is one header size further on.
  const std::uint8_t* voice = tone + instrument::kSampleHeaderSize;
  EXPECT_EQ(voice[sample::kFlags], kSample16Bit | kForwardLoop);
  const std::uint8_t* values = h.sampleData[ReadU16(voice + sample::kDataIndex)];
  EXPECT_EQ(ReadS16(values), 1000);
  EXPECT_EQ(ReadS16(values + 2), -2000);
  EXPECT_EQ(ReadS16(values + 4), 3000);
  // Three 16-bit values fill bytes 0 to 5, so this reads one value past the end. The loop starts
  // at value 1, so -2000 must be repeated there.
  EXPECT_EQ(ReadS16(values + 6), -2000) << "the loop start's value after the end";

  // Pattern a: base's rows with channel 0's first cell cleared and two cells added.
  using modfile::Entry;
  // Stored notes are one above the semitone number, and instruments count from 1: C#5 is 61 and is
  // stored as 62, D-4 as 51, E-4 as 53. In row 2, pan:12 in the volume column is 0xC0 + 12 = 0xCC.
  // Row 0 has no channel 0 entry because pattern a clears that cell, while channel 1 still has
  // base's C#5.
  const std::vector<modfile::Row> expected = {
      {Entry{.channel = 1, .note = 62, .instrument = 1, .effect = 0x00, .parameter = 0x37},
       Entry{.channel = 2, .note = 51, .instrument = 1}},
      {},
      {Entry{.channel = 0, .note = kKeyOffNote},
       Entry{.channel = 2, .volume = 0xCC, .effect = 0x0D, .parameter = 0x05}},
      {Entry{.channel = 0, .note = 53, .effect = 0x03, .parameter = 16}},
      {},
      {},
      {},
      {Entry{.channel = 1, .volume = 0x63}},
  };
  // The expected rows go through the writer's own PackRow, so this checks which cells are present
  // and what they hold, not the packing itself.
  std::vector<std::uint8_t> packed;
  for (const modfile::Row& row : expected) {
    const std::vector<std::uint8_t> bytes = modfile::PackRow(row);
    packed.insert(packed.end(), bytes.begin(), bytes.end());
  }
  const std::uint8_t* rows = h.patterns[0] + pattern::kRows;
  // Compares as many bytes as the expected rows pack to, starting after the pattern's header.
  EXPECT_EQ(std::vector<std::uint8_t>(rows, rows + packed.size()), packed);
}

// Keeps the example in the documentation in step with the compiler: an edit there that no longer
// compiles fails here.
TEST(SongFormat, TheDocumentsExampleCompiles) {
  std::ifstream in(std::string(DOCS_DIR) + "/song_format.md");
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // The example is the text between the first fence that ends its line right after the backticks
  // and the next fence. The 4 skips three backticks and the newline.
  const std::size_t start = text.find("```\n") + 4;
  const std::size_t end = text.find("```", start);
  ASSERT_NE(end, std::string::npos);
  const modfile::Song song = CompileSongSource(text.substr(start, end - start), "song_format.md");
  EXPECT_EQ(song.orders.size(), 2u);
  EXPECT_EQ(song.instruments.size(), 2u);
  // Compiling alone doesn't show that the song fits the module format, so the writer has to accept
  // it too.
  EXPECT_NO_THROW(modfile::Write(song));
}

TEST(SongCommands, NamesBecomeTheFormatsNumbersAndParameters) {
  // Pairs usually pack into two nibbles, first value high: 3,7 gives 0x37. Multi-retrigger swaps
  // them, so 3,8 gives 0x83, and tremor stores each value less one, so 3,2 gives 0x21. Break keeps
  // its decimal digits as nibbles: 25 becomes 0x25. For vslide, plus goes in the high nibble and
  // minus in the low one, while pan-slide has them the other way round. Speed and tempo share
  // number 0x0F, with values below 32 meaning speed.
  const struct {
    const char* token;
    std::uint8_t number;
    std::uint8_t parameter;
  } effects[] = {
      {"arpeggio:3,7", 0x00, 0x37},
      {"porta-up:2", 0x01, 2},
      {"porta-down:255", 0x02, 255},
      {"tone-porta:0x10", 0x03, 0x10},
      {"vibrato:4,8", 0x04, 0x48},
      {"tone-porta-vslide:-2", 0x05, 0x02},
      {"vibrato-vslide:+3", 0x06, 0x30},
      {"tremolo:15,1", 0x07, 0xF1},
      {"pan:128", 0x08, 128},
      {"offset:16", 0x09, 16},
      {"vslide:+5", 0x0A, 0x50},
      {"vslide:-15", 0x0A, 0x0F},
      {"vslide:0", 0x0A, 0},
      {"jump:3", 0x0B, 3},
      {"volume:64", 0x0C, 64},
      {"break:25", 0x0D, 0x25},
      {"speed:31", 0x0F, 31},
      {"tempo:32", 0x0F, 32},
      {"global-volume:40", 0x10, 40},
      {"global-vslide:-1", 0x11, 0x01},
      {"key-off:3", 0x14, 3},
      {"envelope-position:20", 0x15, 20},
      {"pan-slide:-2", 0x19, 0x20},
      {"pan-slide:+2", 0x19, 0x02},
      {"multi-retrigger:3,8", 0x1B, 0x83},
      {"sync:7", 0x1C, 7},
      {"tremor:3,2", 0x1D, 0x21},
      {"extra-fine-porta-up:5", 0x21, 0x15},
      {"extra-fine-porta-down:0", 0x21, 0x20},
      {"fine-porta-up:3", 0x25, 3},
      {"fine-porta-down:4", 0x26, 4},
      {"glissando:on", 0x27, 1},
      {"vibrato-waveform:square", 0x28, 2},
      {"pattern-loop:0", 0x2A, 0},
      {"tremolo-waveform:ramp-down", 0x2B, 3},
      {"coarse-pan:8", 0x2C, 8},
      {"retrigger:3", 0x2D, 3},
      {"fine-vslide:+3", 0x2E, 3},
      {"fine-vslide:-4", 0x2F, 4},
      {"note-cut:2", 0x30, 2},
      {"note-delay:3", 0x31, 3},
      {"pattern-delay:2", 0x32, 2},
  };
  for (const auto& e : effects) {
    EncodedEffect out{};
    std::string why;
    // The ASSERT stops at the first token refused, and its message carries the encoder's own
    // reason.
    ASSERT_TRUE(EncodeEffect(e.token, out, why)) << e.token << ": " << why;
    EXPECT_EQ(out.number, e.number) << e.token;
    EXPECT_EQ(out.parameter, e.parameter) << e.token;
  }
  // Volumes are stored as 0x10 plus the value, so v64 is 0x50. The other commands keep a kind in
  // the high nibble and an amount up to 15 in the low one. For slides the sign picks the kind:
  // slide:-3 is 0x63 and slide:+3 is 0x73.
  const struct {
    const char* token;
    std::uint8_t byte;
  } volumes[] = {
      {"v0", 0x10},      {"v64", 0x50},          {"slide:-3", 0x63},        {"slide:+3", 0x73},
      {"fine:-2", 0x82}, {"fine:+15", 0x9F},     {"vibrato-speed:4", 0xA4}, {"vibrato:6", 0xB6},
      {"pan:8", 0xC8},   {"pan-slide:-1", 0xD1}, {"pan-slide:+1", 0xE1},    {"tone-porta:3", 0xF3}};
  for (const auto& v : volumes) {
    std::uint8_t out = 0;
    std::string why;
    ASSERT_TRUE(EncodeVolumeColumn(v.token, out, why)) << v.token << ": " << why;
    EXPECT_EQ(out, v.byte) << v.token;
  }
  // Each token breaks a different rule: no value, a value too big for a nibble, the speed and
  // tempo split at 32, a break row of three digits, a slide without a sign, a word other than a
  // switch setting, a tremor part of 0 that can't be stored less one, an unknown name, and a
  // volume above 64.
  for (const char* bad : {"vibrato", "vibrato:16,1", "speed:32", "tempo:31", "break:100",
                          "vslide:3", "glissando:yes", "tremor:0,1", "wobble:1", "volume:65"}) {
    EncodedEffect out{};
    std::string why;
    EXPECT_FALSE(EncodeEffect(bad, out, why)) << bad;
    EXPECT_FALSE(why.empty()) << bad;
  }
  // v65 is above the volume limit, slide:3 lacks its sign, 16 doesn't fit the low nibble, and the
  // last name is unknown.
  for (const char* bad : {"v65", "slide:3", "pan:16", "loud:1"}) {
    std::uint8_t out = 0;
    std::string why;
    EXPECT_FALSE(EncodeVolumeColumn(bad, out, why)) << bad;
  }
}

TEST_F(SongCompiler, ErrorsNameTheLineAndTheReason) {
  // These seven lines come before each case's body, which is why the line numbers below start at
  // 8. Adding or removing a line here shifts all of them.
  const std::string head =
      "song\n  channels 2\nsample s\n  wave sine\n  length 32\ninstrument i\n  plays s\n";
  // Supplies the order list. Cases whose fault shows up only once the whole song is known define
  // pattern p, so that this line doesn't fail first.
  const std::string tail = "order p\n";
  // The line given is where the cause stands, not where reading stopped: a restart past the list
  // is reported at its restart line although the order comes later, and a missing length at the
  // sample's heading. With a one-entry list even restart 1 is too far, as positions count from 0.
  // Bodies with a NUL byte carry the s suffix, because a plain literal would be cut at the NUL.
  const struct {
    std::string body;  // lines 8 on
    int line;
    const char* says;
  } cases[] = {
      {"pattern p\n  00 | C-9 i\n", 9, "'C-9' is not a note"},
      {"pattern p\n  00 | C-4 i v65\n", 9, "65 is not 0..64"},
      {"pattern p\n  00 | C-4 i . wobble:1\n", 9, "unknown effect 'wobble'"},
      {"pattern p\n  00 | C-4 nobody\n", 9, "no instrument named 'nobody'"},
      {"pattern p\n  00 | | | C-4 i\n", 9, "cell for channel 2, but the song has 2 channels"},
      {"pattern p\n  05 | C-4 i\n  03 | D-4 i\n", 10, "row 03 comes after row 5"},
      {"pattern p\n  05 | C-4 i\n  05 | D-4 i\n", 10, "row 05 comes after row 5"},
      {"pattern p\n  64 | C-4 i\n", 9, "'64' is not 0..63"},
      {"pattern p\n  00 | C-4 i . . extra\n", 9, "at most: note instrument volume effect"},
      {"pattern p rows 4 like q\n", 8, "no pattern named 'q' before this one"},
      {"pattern p\norder p q\n", 9, "no pattern named 'q'"},
      {"instrument j\n  plays nothing\npattern p\n", 9, "no sample named 'nothing'"},
      {"instrument j\n  plays s\n  volume-envelope 0:64 5:80\npattern p\n", 10,
       "'80' is not 0..64"},
      {"instrument j\n  plays s\n  volume-envelope 0:64 5:32 3:0\npattern p\n", 10, "must rise"},
      {"instrument j\n  plays s\n  volume-envelope 0:64 5:32 5:0\npattern p\n", 10, "must rise"},
      {"instrument j\n  plays s\n  volume-envelope 0:64 sustain 1\npattern p\n", 10,
       "'1' is not 0..0"},
      {"instrument j\n  plays s\n  fadeout\npattern p\n", 10, "expected: fadeout"},
      {"sample t\n  wave sine\n  length 8\n  loop forward 8\ninstrument j\n  plays t\npattern p\n",
       11, "loop starts at or past the sample's end"},
      {"sample t\n  wave sine\ninstrument j\n  plays t\npattern p\n", 8,
       "the sample needs a length"},
      {"sample t\n  length 5000000\n", 9, "'5000000' is not 1..4194304"},
      {"sample t\n  file missing.wav\ninstrument j\n  plays t\npattern p\n", 8,
       "missing.wav: No such file"},
      {"sample t\n  file x.wav\n  cycle 8\n", 10, "comes from a file"},
      {"song\n  speed 0\n", 9, "'0' is not 1..255"},
      {"song\n  rules it\n", 9, "expected: rules mxm|xm"},
      {"song\n  rules\n", 9, "expected: rules mxm|xm"},
      {"song\n  restart 3\npattern p\n", 9, "restart position 3 lies past the order list"},
      {"song\n  restart 1\npattern p\n", 9, "restart position 1 lies past the order list"},
      {"sample s\n", 8, "sample 's' is defined twice"},
      {"pattern p\norder p\nwobble\n", 10, "expected song, order, sample, instrument or pattern"},
      // Fewer channels than a cell already written uses, whether by the pattern itself or
      // through a copy of it.
      {"pattern p\n  00 | | C-4 i\nsong\n  channels 1\n", 11,
       "channels 1, but line 9 has a cell for channel 1"},
      {"pattern q\n  00 | | C-4 i\n  01 | C-4 i\npattern p like q\nsong\n  channels 3\n"
       "  channels 1\n",
       14, "channels 1, but line 9 has a cell for channel 1"},
      {"song\n  title\n", 9, "expected: title TEXT"},
      {"song\n  title " + std::string(256, 'x') + "\n", 9, "the title is 256 bytes; at most 255"},
      {"song\n  title bad\x01name\n", 9, "is not UTF-8 text without control characters"},
      {"instrument j\n  name caf\xE9\n", 9, "the name 'caf\\xE9' is not UTF-8 text"},
      {"sample t\n  name\n", 9, "expected: name TEXT"},
      {"song\n  speed 6\0 9\npattern p\n"s, 9, "a NUL byte"},
      {"pattern p\n  00 | C-4 i\n\0\n"s, 10, "a NUL byte"},
  };
  for (const auto& c : cases) {
    try {
      compile(head + c.body + tail);
      // Reached when nothing was thrown, so a case that wrongly compiles is reported and the loop
      // goes on to the next.
      ADD_FAILURE() << "compiled: " << c.body;
    } catch (const SourceError& e) {
      const std::string expected = dir_ + "/song.txt:" + std::to_string(c.line) + ": ";
      EXPECT_EQ(std::string(e.what()).rfind(expected, 0), 0u)
          << e.what() << "\nwanted line " << c.line;
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
}

// Sample files: anywhere the user can read by default, only under a given folder when asked
// (links followed), and never anything but a regular file.
TEST_F(SongCompiler, SampleFilesComeFromWhereTheyMay) {
  namespace fs = std::filesystem;
  const fs::path root = dir_ + "/tree";
  fs::create_directories(root / "samples");
  // The source file is never written, but its folder has to exist, or paths that go through
  // "src/.." would not resolve.
  fs::create_directories(root / "src");
  WriteWav((root / "samples" / "a.wav").string(), {100, -100});
  WriteWav((root / "outside.wav").string(), {100, -100});
  // The link lies inside samples and its target outside. Judging by the written path would accept
  // it, so the target has to be resolved first.
  fs::create_symlink(root / "outside.wav", root / "samples" / "link.wav");
  // Opening a FIFO to read normally blocks until a writer comes, and there is none here. The
  // refusal has to come without such a wait, or the test would hang.
  ASSERT_EQ(mkfifo((root / "samples" / "fifo.wav").c_str(), 0600), 0);
  const std::string source = (root / "src" / "song.txt").string();
  // An empty `under` sets no limit on where sample files may lie.
  const auto compileWith = [&](const std::string& file, const std::string& under) {
    return CompileSongSource("song\n  channels 1\nsample s\n  file " + file +
                                 "\ninstrument i\n  plays s\npattern p\n  00 | C-4 i\norder p\n",
                             source, under);
  };
  const std::string samples = (root / "samples").string();
  const struct {
    std::string file;
    std::string under;
    std::string says;  // "" when it compiles
  } cases[] = {
      {"../samples/a.wav", "", ""},
      {"../outside.wav", "", ""},
      {(root / "outside.wav").string(), "", ""},
      {"../samples/a.wav", samples, ""},
      {"../samples/a.wav", samples + "/", ""},
      {"../samples/../samples/a.wav", samples, ""},
      {"../outside.wav", samples, "'../outside.wav' lies outside " + samples},
      {"../samples/../outside.wav", samples, "lies outside"},
      {(root / "outside.wav").string(), samples, "lies outside"},
      {"../samples/link.wav", samples, "'../samples/link.wav' lies outside"},
      // A folder beside it whose name begins the same is not under it.
      {"../samples2/a.wav", samples, "lies outside"},
      {"../samples/fifo.wav", "", "fifo.wav: not a regular file"},
      {"../samples/fifo.wav", samples, "fifo.wav: not a regular file"},
      {"../samples", "", "samples: not a regular file"},
      {std::string(1 << 20, 'w'), "",
       "'" + std::string(40, 'w') + "\u2026' is too long for a path"},
  };
  // The folder and its file really exist, so the refusal is due to where they lie and not to a
  // missing file.
  fs::create_directories(root / "samples2");
  WriteWav((root / "samples2" / "a.wav").string(), {100, -100});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file + " under " + c.under);
    if (c.says.empty()) {
      EXPECT_NO_THROW(compileWith(c.file, c.under));
      continue;
    }
    try {
      compileWith(c.file, c.under);
      ADD_FAILURE() << "compiled";
    } catch (const SourceError& e) {
      EXPECT_EQ(std::string(e.what()).rfind(source + ":3: ", 0), 0u) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
  // Has to happen before TearDown, whose rmdir fails on a directory that still has something in
  // it. remove_all deletes the link itself and doesn't follow it.
  fs::remove_all(root);
}

// A word as long as a file, or a binary file's bytes, still gives a readable one-line error.
TEST_F(SongCompiler, ErrorsQuoteAShortPrintableWord) {
  // The limit is 40 characters, not bytes: a word of exactly 40 is shown whole, and a longer one
  // as its first 40 and an ellipsis. In the euro case 39 letters and one sign make 40 characters
  // in 42 bytes, and the second sign gives way to the ellipsis. The last word also holds a
  // four-byte sequence above U+10FFFF, which is escaped like the other invalid ones.
  const struct {
    std::string word;
    std::string quoted;
  } cases[] = {
      {"fast", "'fast'"},
      {std::string(40, 'x'), "'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx'"},
      {std::string(1 << 20, 'x'), "'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\u2026'"},
      {"\x01\x1b[2J\x7f", "'\\x01\\x1B[2J\\x7F'"},
      // UTF-8 is shown as it is, a character counting once; broken sequences, overlong forms
      // and surrogates byte by byte.
      {"tempo\xC3\xA9", "'tempo\xC3\xA9'"},
      {std::string(39, 'a') + "\xE2\x82\xAC\xE2\x82\xAC",
       "'" + std::string(39, 'a') + "\xE2\x82\xAC\u2026'"},
      {"\xC3(\xC0\xAF\xED\xA0\x80\xF4\x90\x80\x80",
       "'\\xC3(\\xC0\\xAF\\xED\\xA0\\x80\\xF4\\x90\\x80\\x80'"},
  };
  for (const auto& c : cases) {
    try {
      compile("song\n  tempo " + c.word + "\n");
      ADD_FAILURE() << "compiled";
    } catch (const SourceError& e) {
      // Compares the whole message, so stray text, an unescaped byte or a second line would fail
      // as well.
      EXPECT_EQ(std::string(e.what()), dir_ + "/song.txt:2: " + c.quoted + " is not a number");
    }
  }
}

}  // namespace
}  // namespace brackleton::song_compiler
