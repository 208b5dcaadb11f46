/*
 * Runs the built mxm tool as a child process on files in a scratch folder, then checks its exit
 * status, its messages and the files it leaves. Modules are built in memory by SongRecord and
 * Song, written to the folder and handed to a command. Audio that comes back is read by WavSamples
 * and compared with Reference, which renders the same bytes through the player inside the test.
 * Expected lengths follow from ticks: at tempo 125 a tick is 882 frames at 44,100 Hz.
 * ArgumentsFromTheRootAreReadAsPaths is the exception that drives the command line in this
 * process.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "modfile/module_writer.h"
#include "modplayer/loader.h"
#include "modplayer/mixer.h"
#include "modplayer/module_format.h"
#include "modplayer/sequencer.h"
#include "mxm/commands.h"
#include "song_compiler/song_source.h"
#include "tests/support/command_folder.h"

namespace brackleton {
namespace {

using modfile::Entry;
using modfile::Instrument;
using modfile::Sample;

using test::Outcome;

// Gives each test a folder of its own and binds run() to the executable at MXM_PATH. The second
// argument of run() goes in front of the command, so it can hold shell statements such as "umask
// 027; " or environment assignments that reach only the child.
class Mxm : public test::CommandFolder {
 protected:
  Mxm() : CommandFolder(MXM_PATH) {}
};

// Two orders of a 4-row pattern at speed 2, tempo 125: 16 ticks of 882 frames, then the
// order list runs out.
modfile::Song SongRecord() {
  // The numbers here are repeated as literals further down: in the info texts, and in the pass
  // length of 2 orders x 4 rows x 2 ticks = 16 ticks, or 14,112 frames (0.32 s). A change to this
  // song has to be carried over to them.
  modfile::Song song;
  song.speed = 2;
  song.tempo = 125;
  song.channelCount = 2;
  // Both orders play pattern 0. A pass is ended by entering an order again, not a pattern, so the
  // second one still counts towards its length.
  song.orders = {0, 0};
  song.flags = kLinearPeriods | kDeltaCoded;
  // One 8-bit sample with a forward loop and one 16-bit sample with a ping-pong loop, so rendering
  // and info meet both widths and both loop kinds. No loop end is given: info shows the loops
  // ending at the sample lengths, 0..12 and 1..4.
  song.instruments = {
      Instrument{.samples = {Sample{.data = {0, 40, 80, 120, 80, 40, 0, -40, -80, -120, -80, -40},
                                    .flags = kForwardLoop}}},
      Instrument{.samples = {Sample{.data = {3000, -3000, 20000, -20000},
                                    .loopStart = 1,
                                    .flags = kSample16Bit | kPingPongLoop,
                                    .pan = 30}}},
  };
  // Only three of the four rows are listed; row 3 is left empty but still takes its two ticks.
  song.patterns = {{.rowCount = 4,
                    .rows = {{Entry{.channel = 0, .note = 61, .instrument = 1},
                              Entry{.channel = 1, .note = 40, .instrument = 2}},
                             {},
                             {Entry{.channel = 0, .note = 49, .instrument = 1}}}}};
  return song;
}

// Builds new bytes at each call, so a test can damage its image without touching another's.
std::vector<std::uint8_t> Song() {
  return modfile::Write(SongRecord());
}

// The player's own output for `frames` frames, clipped as the tool writes it.
std::vector<std::int16_t> Reference(std::vector<std::uint8_t> image, std::uint32_t frames) {
  // The loaded header points into the image, so the image must outlive the rendering. Taking it by
  // value ensures that, and gives LoadModule a writable copy while the caller's bytes stay as they
  // were. The static player is loaded afresh on each call before it is used.
  static ModulePlayer player;
  EXPECT_TRUE(LoadModule(player, image.data(), image.size()).accepted);
  StartPlayback(player, 0);
  std::vector<std::int32_t> mix(2 * static_cast<std::size_t>(frames));
  RenderFrames(player, frames, mix.data());
  std::vector<std::int16_t> pcm(mix.size());
  // The last argument is a size in bytes: two channels of two bytes make 4 per frame, so 11,025
  // frames give 44,100.
  ClipToPcm16(mix.data(), pcm.data(), 4 * frames);
  return pcm;
}

// Reads a WAV file with the plain 44-byte header and returns its interleaved samples, with the
// format fields in the reference arguments. The string must hold at least that header.
std::vector<std::int16_t> WavSamples(const std::string& wav, std::uint32_t& rate,
                                     std::uint16_t& channels, std::uint16_t& bits) {
  const auto* b = reinterpret_cast<const std::uint8_t*>(wav.data());
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
  // The RIFF size leaves out its own 8 bytes and the data size leaves out all 44. For a quarter of
  // a second the data is 44,100 bytes, the file 44,144 and the RIFF field 44,136.
  EXPECT_EQ(ReadU32(b + 4), wav.size() - 8);
  // Format tag 1 is uncompressed PCM.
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
  // A quarter of a second stops inside the 0.32 s pass, a whole one runs well beyond its end, and
  // zero must still give a valid file with a header and no samples.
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

// Paths from the root are paths on every platform: with the parser's Windows-style options on,
// as they are by default on Windows, /name would be taken for an option and the file for
// missing. The command line turns them off; here they are on before it, as they would be there.
TEST_F(Mxm, ArgumentsFromTheRootAreReadAsPaths) {
  const std::vector<std::uint8_t> image = Song();
  const std::string module = write("song.mxm", image);
  const std::string out = dir_ + "/from_the_root.wav";
  // The test proves something only for a path that starts with a slash, as that is what the
  // Windows-style reading would take for an option.
  ASSERT_EQ(module.front(), '/');
  CLI::App app;
  app.allow_windows_style_options(true);
  mxm::SetUpCommandLine(app);
  // The string starts at the subcommand, and false tells the parser that no program name comes
  // first. Parsing also carries out the render, so the output file is there for the check below.
  ASSERT_NO_THROW(app.parse("render " + module + " -o " + out + " --seconds 0.25", false));
  std::uint32_t rate;
  std::uint16_t channels, bits;
  EXPECT_EQ(WavSamples(ReadFile(out), rate, channels, bits), Reference(image, 11025));
}

// The game's song plays its ten orders of 64 rows once at speed 5 and tempo 125: 640 rows of
// 4,410 frames, 64 seconds.
TEST_F(Mxm, RenderOfTheGamesSongIsOnePass) {
  const Outcome r =
      run("render '" + std::string(MUSIC_DIR) + "/night_ride.mxm' -o '" + dir_ + "/ride.wav'");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // Each frame is 4 bytes, and a row is 5 ticks of 882 frames, or 4,410. That makes 2,822,400
  // frames and, with the header, 11,289,644 bytes.
  EXPECT_EQ(ReadFile(dir_ + "/ride.wav").size(), 44u + 4u * 640 * 4410);
}

TEST_F(Mxm, RenderDefaultsToOnePassThroughTheOrderList) {
  const std::vector<std::uint8_t> image = Song();
  const Outcome r = run("render '" + write("song.mxm", image) + "' -o '" + dir_ + "/out.wav'");
  ASSERT_EQ(r.status, 0) << r.err;
  std::uint32_t rate;
  std::uint16_t channels, bits;
  const auto samples = WavSamples(ReadFile(dir_ + "/out.wav"), rate, channels, bits);
  // Without --seconds the length comes from the song itself: 16 ticks of 882 frames, with two
  // values to a frame.
  EXPECT_EQ(samples.size(), 2u * 16 * 882);
  EXPECT_EQ(samples, Reference(image, 16 * 882));
}

// One pass ends at the tick that enters an order already played, the order playing included.
TEST_F(Mxm, OnePassEndsWhereTheSongEntersAnOrderAgain) {
  // Builds a module whose pattern 0 is a single note and whose pattern 1 has the rows passed in.
  // An order list of {1} therefore plays only the case's own rows, while {0, 1} puts a plain order
  // of 8 ticks before them.
  const auto song = [](std::vector<std::uint8_t> orders,
                       std::vector<modfile::Row> lastPatternRows) {
    modfile::Song song;
    song.speed = 2;
    song.channelCount = 2;
    song.orders = std::move(orders);
    song.instruments = {
        Instrument{.samples = {Sample{.data = {0, 90, 0, -90}, .flags = kForwardLoop}}}};
    song.patterns = {{.rowCount = 4, .rows = {{Entry{.channel = 0, .note = 49, .instrument = 1}}}},
                     {.rowCount = 4, .rows = std::move(lastPatternRows)}};
    return modfile::Write(song);
  };
  const Entry note{.channel = 0, .note = 49, .instrument = 1};
  // Each tick count is the rows played times speed 2. The break at row 1 leaves after rows 0 and
  // 1, so 4 ticks. The jump at row 1 of order 1 adds 4 to the 8 of order 0, and the one at row 2
  // adds 6. The pattern loop plays six rows, so 12.
  const struct {
    const char* what;
    std::vector<std::uint8_t> image;
    int ticks;
  } cases[] = {
      {"one order", song({0}, {}), 8},
      {"one order, its pattern broken at row 1",
       song({1}, {{note}, {Entry{.channel = 1, .effect = 0x0D}}}), 4},
      {"a jump to the order playing",
       song({0, 1}, {{note}, {Entry{.channel = 1, .effect = 0x0B, .parameter = 1}}}), 8 + 4},
      {"a jump and a break to the order playing",
       song({0, 1}, {{note},
                     {},
                     {Entry{.channel = 0, .effect = 0x0B, .parameter = 1},
                      Entry{.channel = 1, .effect = 0x0D, .parameter = 1}}}),
       8 + 6},
      // Rows 0, 1, 0, 1, 2, 3: a pattern loop repeats rows, it does not end the pass.
      {"a pattern loop in the only order",
       song({1}, {{Entry{.channel = 1, .effect = 0x2A, .parameter = 0}},
                  {Entry{.channel = 1, .effect = 0x2A, .parameter = 1}}}),
       12},
  };
  for (const auto& c : cases) {
    const Outcome r = run("render '" + write("song.mxm", c.image) + "' -o '" + dir_ + "/out.wav'");
    ASSERT_EQ(r.status, 0) << c.what << ": " << r.err;
    EXPECT_EQ(r.err, "") << c.what;
    std::uint32_t rate;
    std::uint16_t channels, bits;
    const auto samples = WavSamples(ReadFile(dir_ + "/out.wav"), rate, channels, bits);
    EXPECT_EQ(samples.size(), 2u * 882 * c.ticks) << c.what;
  }
}

// What each command writes, from the game's song: every output is far above 10 KiB.
struct Writing {
  // The pieces of one command line. The options are appended straight after the quoted target, so
  // they begin with a space unless empty.
  const char* command;
  std::string input;  // the file the command reads
  const char* output;
  const char* options;
};

// Import's input is left empty because it doesn't exist until a test has run an export; callers
// test for the empty string and put their own .xm path there.
std::vector<Writing> EveryWritingCommand() {
  const std::string music = MUSIC_DIR;
  return {{"render", music + "/night_ride.mxm", "out.wav", " --seconds 1"},
          {"compile", music + "/night_ride.song", "out.mxm", ""},
          {"export", music + "/night_ride.mxm", "out.xm", ""},
          {"import", "", "out.mxm", ""}};  // the input is the export's output
}

// A write that fails partway, here at a file-size limit of 10 KiB, leaves no temporary file
// and an earlier target as it was, and says which file and why in one line (after import's
// warnings about the song, where it has any).
TEST_F(Mxm, AFailedWriteLeavesNothingBehind) {
  const std::string xm = dir_ + "/song.xm";
  // Made without the file-size limit, since import needs a complete file to read.
  ASSERT_EQ(run("export '" + std::string(MUSIC_DIR) + "/night_ride.mxm' -o '" + xm + "'").status,
            0);
  // Taken by value, so that the input can be filled in.
  for (Writing w : EveryWritingCommand()) {
    if (w.input.empty()) w.input = xm;
    const std::string target = dir_ + "/" + w.output;
    for (const bool existing : {false, true}) {
      SCOPED_TRACE(std::string(w.command) + (existing ? ", existing target" : ", new target"));
      if (existing) writeText(w.output, "the previous output");
      // Listed after the earlier target is written, so that file is part of the expected state and
      // a leftover of whatever name shows up as a difference.
      const std::vector<std::string> before = listing();
      // A POSIX shell counts ulimit -f in blocks of 512 bytes, so 20 blocks are 10,240 bytes. The
      // limit ends with the child's shell and doesn't affect the test's own writes.
      const Outcome r =
          run(std::string(w.command) + " '" + w.input + "' -o '" + target + "'" + w.options,
              "ulimit -f 20; ");
      // Passing the limit raises SIGXFSZ, which by default kills the process. Status 1 with a
      // message is possible only if the write comes back as an error instead.
      EXPECT_EQ(r.status, 1) << r.err;
      // Import's warnings about the song come first; the failure is the one line after them.
      std::string error = r.err;
      while (error.starts_with("mxm: warning: ")) error.erase(0, error.find('\n') + 1);
      EXPECT_EQ(error, "mxm: " + target + ": File too large\n") << r.err;
      EXPECT_EQ(listing(), before);
      if (existing) {
        EXPECT_EQ(ReadFile(target), "the previous output");
      }
      // The next command starts with no target again; compile and import share the name out.mxm.
      std::filesystem::remove(target);
    }
  }
}

// A new file gets the mode a plain create gives under the umask, whatever writes it.
TEST_F(Mxm, WrittenFilesGetTheModeAPlainCreateGives) {
  const std::string xm = dir_ + "/song.xm";
  ASSERT_EQ(run("export '" + std::string(MUSIC_DIR) + "/night_ride.mxm' -o '" + xm + "'").status,
            0);
  for (Writing w : EveryWritingCommand()) {
    SCOPED_TRACE(w.command);
    if (w.input.empty()) w.input = xm;
    const std::string target = dir_ + "/" + w.output;
    // A plain create asks for 0666, and umask 027 takes away group write and all access for
    // others: 0640. A temporary file from mkstemp would be 0600, so a tool that renames one into
    // place has to set the mode itself.
    ASSERT_EQ(run(std::string(w.command) + " '" + w.input + "' -o '" + target + "'" + w.options,
                  "umask 027; ")
                  .status,
              0);
    struct stat info;
    ASSERT_EQ(stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    // Import writes to the same name as compile, and its file has to be a new one for the mode to
    // mean anything.
    std::filesystem::remove(target);
  }
}

TEST_F(Mxm, DevicesAreWrittenDirectly) {
  const std::string module = write("song.mxm", Song());
  // A full one fails, the null one takes everything.
  const Outcome full = run("render '" + module + "' -o /dev/full --seconds 1");
  // Writing to /dev/full always fails with "no space left", so the error has to travel from the
  // write to the exit status.
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(full.err, "mxm: /dev/full: No space left on device\n");
  EXPECT_EQ(run("render '" + module + "' -o /dev/null --seconds 1").status, 0);
}

TEST_F(Mxm, RenderReplacesFilesWholeAndWritesPipesDirectly) {
  const std::vector<std::uint8_t> image = Song();
  const std::string module = write("song.mxm", image);
  // This file is the reference for the other two ways of writing: 0.1 s is 4,410 frames, or 17,684
  // bytes.
  ASSERT_EQ(run("render '" + module + "' -o '" + dir_ + "/new.wav' --seconds 0.1").status, 0);
  // An existing file is replaced whole; a symbolic link to it stays a link.
  std::ofstream(dir_ + "/old.wav") << std::string(1 << 20, 'x');
  // The old file is 1 MiB, far longer than the new contents, so a write over it that didn't
  // shorten it would leave a tail of x.
  std::filesystem::create_symlink(dir_ + "/old.wav", dir_ + "/link.wav");
  ASSERT_EQ(run("render '" + module + "' -o '" + dir_ + "/link.wav' --seconds 0.1").status, 0);
  // Renaming a finished file onto the link's own name would replace the link, so the target has to
  // be resolved first.
  EXPECT_TRUE(std::filesystem::is_symlink(dir_ + "/link.wav"));
  EXPECT_EQ(ReadFile(dir_ + "/old.wav"), ReadFile(dir_ + "/new.wav"));
  // Through a pipe, the same bytes.
  const std::string piped = dir_ + "/piped.wav";
  // The shell reports the status of cat, not of render, so it is the comparison below that proves
  // the render worked. A pipe can't be rewound either: the sizes in the header must be right
  // before the first sample goes out.
  ASSERT_EQ(std::system((std::string(MXM_PATH) + " render '" + module +
                         "' -o /dev/stdout --seconds 0.1 | cat >'" + piped + "'")
                            .c_str()),
            0);
  EXPECT_EQ(ReadFile(piped), ReadFile(dir_ + "/new.wav"));
  // The whole folder is compared, so a temporary file left by one of the three renders would fail
  // here.
  EXPECT_EQ(listing(),
            (std::vector<std::string>{"link.wav", "new.wav", "old.wav", "piped.wav", "song.mxm"}));
}

TEST_F(Mxm, InfoPrintsTheModule) {
  const Outcome r = run("info '" + write("song.mxm", Song()) + "'");
  ASSERT_EQ(r.status, 0) << r.err;
  // Flags 0x0005 are the two named in brackets. Instruments are counted from 1 and samples from 0.
  for (const char* text :
       {"Song length 2, restart position 0, 2 channels, 1 patterns, 2 instruments",
        "Speed 2, tempo 125, flags 0x0005 (linear periods, delta-coded sample data)\nrules: MXM\n",
        "Order list: 0 0", "0: 4 rows at", "1: 1 sample", "volume envelope: constant 64",
        "sample 0: 8-bit, forward loop 0..12", "sample 0: 16-bit, ping-pong loop 1..4", "pan 30",
        "notes: 1-96 -> 0"}) {
    EXPECT_NE(r.out.find(text), std::string::npos) << text << "\n" << r.out;
  }
}

TEST_F(Mxm, InfoNamesTheRulesTheSongPlaysBy) {
  std::vector<std::uint8_t> image = Song();
  // Changes the rules in the finished image, in the low byte of the flags: 0x05 becomes 0x0D. Info
  // reports the rules on their own line and not among the flags in brackets.
  image[header::kFlags] = static_cast<std::uint8_t>(WithRules(image[header::kFlags], kRulesXm));
  const Outcome r = run("info '" + write("xm.mxm", image) + "'");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("flags 0x000D (linear periods, delta-coded sample data)\nrules: XM\n"),
            std::string::npos)
      << r.out;
}

// Only the names a module has are listed, each under its place; the title first.
TEST_F(Mxm, InfoListsTheNames) {
  // Starts from the record rather than from bytes, as the names have to be in place before the
  // module is written. The test sets no flag for them: the 0x80 that turns 0x0005 into 0x0085
  // comes from the writer.
  modfile::Song song = SongRecord();
  song.title = "Night \xE2\x80\x94 ride";
  song.instruments[1].name = "bass";
  song.instruments[1].samples[0].name = "caf\xC3\xA9";
  const Outcome named = run("info '" + write("named.mxm", modfile::Write(song)) + "'");
  ASSERT_EQ(named.status, 0) << named.err;
  EXPECT_NE(named.out.find("flags 0x0085 (linear periods, delta-coded sample data, names)"),
            std::string::npos)
      << named.out;
  const std::size_t names = named.out.find("\nNames:\n");
  ASSERT_NE(names, std::string::npos) << named.out;
  // Compares through to the end of the output, so nothing may follow the names. The first
  // instrument has no name and must not appear; index 1 is printed as instrument 2.
  EXPECT_EQ(named.out.substr(names + 1),
            "Names:\n"
            "  title: Night \xE2\x80\x94 ride\n"
            "  instrument 2: bass\n"
            "    sample 0: caf\xC3\xA9\n");
  const Outcome plain = run("info '" + write("plain.mxm", Song()) + "'");
  EXPECT_NE(plain.out.find("\nNames: none\n"), std::string::npos) << plain.out;
}

TEST_F(Mxm, VersionNeedsNoCommand) {
  const Outcome r = run("--version");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "mxm " BRACKLETON_VERSION "\n");
}

TEST_F(Mxm, BadFilesGiveAOneLineErrorAndFail) {
  std::vector<std::uint8_t> badMagic = Song();
  // Spoils the fourth byte only, so a check of the first three would let the file through.
  badMagic[3] = 1;
  std::vector<std::uint8_t> truncated = Song();
  // The header still describes the full length, so something it points to now ends beyond the
  // image.
  truncated.resize(truncated.size() - 3);
  // The files are written while this table is built, so they all exist before the first command
  // runs. The two spellings of "is a directory" are deliberate: lower case for a directory given
  // as input, upper case for one given as the output.
  const struct {
    std::string arguments;
    std::string says;
  } cases[] = {
      {"info '" + write("bad.mxm", badMagic) + "'", "magic"},
      {"info '" + write("short.mxm", truncated) + "'", "outside the image"},
      {"info '" + dir_ + "/missing.mxm'", "No such file"},
      {"info '" + dir_ + "'", dir_ + ": is a directory"},
      {"render '" + dir_ + "' -o '" + dir_ + "/x.wav'", dir_ + ": is a directory"},
      {"render '" + write("song.mxm", Song()) + "' -o '" + dir_ + "'", dir_ + ": Is a directory"},
      {"render '" + write("empty.mxm", {}) + "' -o '" + dir_ + "/x.wav'", "magic"},
      {"render '" + write("song.mxm", Song()) + "' -o '" + dir_ + "/no/such/dir/x.wav'",
       "No such file"},
  };
  for (const auto& c : cases) {
    const Outcome r = run(c.arguments);
    EXPECT_EQ(r.status, 1) << c.arguments;
    EXPECT_EQ(r.err.rfind("mxm: ", 0), 0u) << r.err;
    // Exactly one newline: the message is a single finished line.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
  // Mistakes in the command line itself need only fail; their status and text are left open.
  EXPECT_NE(run("render").status, 0);
  EXPECT_NE(run("frobnicate x").status, 0);
}

TEST_F(Mxm, CompileWritesTheModuleOrSaysFileLineReason) {
  const std::string song =
      "song\n  channels 1\nsample s\n  wave saw\n  length 64\n  loop forward 0\n"
      "instrument i\n  plays s\npattern p rows 4\n  00 | C-4 i\norder p\n";
  write("song.txt", std::vector<std::uint8_t>(song.begin(), song.end()));
  const Outcome r = run("compile '" + dir_ + "/song.txt' -o '" + dir_ + "/song.mxm'");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string written = ReadFile(dir_ + "/song.mxm");
  // Compiles the same text in this process, so the tool must add and change nothing on the way to
  // the file.
  const std::vector<std::uint8_t> expected =
      modfile::Write(song_compiler::CompileSongSource(song, dir_ + "/song.txt"));
  EXPECT_EQ(std::vector<std::uint8_t>(written.begin(), written.end()), expected);
  EXPECT_EQ(run("info '" + dir_ + "/song.mxm'").status, 0);

  const std::string bad = "song\n  channels 1\n  tempo fast\n";
  write("bad.txt", std::vector<std::uint8_t>(bad.begin(), bad.end()));
  const Outcome e = run("compile '" + dir_ + "/bad.txt' -o '" + dir_ + "/bad.mxm'");
  EXPECT_EQ(e.status, 1);
  // The number is fast's line in the text, counted from 1. A source error begins with the file's
  // path, without the "mxm: " of other failures.
  EXPECT_EQ(e.err, dir_ + "/bad.txt:3: 'fast' is not a number\n");
  EXPECT_EQ(ReadFile(dir_ + "/bad.mxm"), "") << "nothing written";
  const Outcome missing = run("compile '" + dir_ + "/none.txt' -o '" + dir_ + "/x.mxm'");
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("No such file"), std::string::npos) << missing.err;
}

TEST_F(Mxm, PlaySendsOnePassOfTheSongToTheAudioDevice) {
  const std::vector<std::uint8_t> image = Song();
  const std::string module = write("song.mxm", image);
  const std::string capture = dir_ + "/capture.raw";
  // The disk driver writes the device's stream to a file, and a delay of 0 lets it run faster than
  // real time.
  const Outcome r =
      run("play '" + module + "'",
          "SDL_AUDIODRIVER=disk SDL_DISKAUDIODELAY=0 SDL_DISKAUDIOFILE='" + capture + "'");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("longest refill"), std::string::npos) << r.out;
  const std::string raw = ReadFile(capture);
  std::vector<std::int16_t> heard(raw.size() / 2);
  std::memcpy(heard.data(), raw.data(), 2 * heard.size());
  // One pass is 16 ticks of 882 frames; refills before the music was hooked are silent.
  const std::vector<std::int16_t> pass = Reference(image, 16 * 882);
  std::size_t start = 0;
  // Moves by whole frames of two values, so left is never compared with right, and stops when less
  // than a full pass remains.
  while (start + pass.size() <= heard.size() &&
         !std::equal(pass.begin(), pass.end(), heard.begin() + static_cast<std::ptrdiff_t>(start)))
    start += 2;
  ASSERT_LE(start + pass.size(), heard.size()) << "the pass is not in what the device got";
  // Silence up to the match shows that the pass was heard from its first frame, with no stray
  // sound before it.
  for (std::size_t i = 0; i < start; ++i) ASSERT_EQ(heard[i], 0) << i;
  EXPECT_EQ(run("play '" + dir_ + "/missing.mxm'", "SDL_AUDIODRIVER=dummy").status, 1);
}

// Asked for on purpose, the silent driver plays: a machine without a sound card can still run
// through a song.
TEST_F(Mxm, PlayOnTheSilentDriverWhenAskedFor) {
  const Outcome r = run("play '" + write("song.mxm", Song()) + "'", "SDL_AUDIODRIVER=dummy");
  ASSERT_EQ(r.status, 0) << r.err;
  // 14,112 frames at 44,100 Hz are 0.32 s, shown to a tenth.
  EXPECT_NE(r.out.find("one pass 0:00.3"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("; longest refill"), std::string::npos) << r.out;
}

// A driver that fails (misspelt, not built in, no server) is a failure to play, said in one
// line with SDL's reason, not a silent play on the stand-in.
TEST_F(Mxm, PlayFailsWhenTheChosenDriverDoesNot) {
  const std::string module = write("song.mxm", Song());
  for (const char* driver : {"nosuchdriver", "jack", "pulseaudio"}) {
    // The server address points to a socket that doesn't exist, so pulseaudio fails even on a
    // machine where a sound server is running.
    const Outcome r = run("play '" + module + "' </dev/null",
                          std::string("PULSE_SERVER=unix:/nonexistent SDL_AUDIODRIVER=") + driver);
    EXPECT_EQ(r.status, 1) << driver;
    EXPECT_EQ(r.err.rfind("mxm: no audio device to play on (", 0), 0u) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(r.err.find("brackleton"), std::string::npos) << r.err;
    // The failure comes before anything about the song is printed.
    EXPECT_EQ(r.out, "") << driver;
  }
}

}  // namespace
}  // namespace brackleton
