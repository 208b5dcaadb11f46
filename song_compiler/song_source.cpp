/*
 * Compiles the text of a song source into a modfile::Song. Compiler::compile reads line by line: a
 * line that starts with a block word switches the current block, and other lines go to that
 * block's handler, which checks them and stores them in definitions. Whatever may refer to
 * something defined later, such as samples, orders and instrument names in cells, is kept by name
 * with its line number and resolved in finish, after the last line. The exceptions need their
 * order: `like` copies a pattern that is already defined, and cells are checked against the
 * channel count set so far. Faults are thrown as SourceError, so no partial song comes back.
 */
#include "song_compiler/song_source.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <vector>

#include "modplayer/module_format.h"
#include "modplayer/names_block.h"
#include "song_compiler/quoted_word.h"
#include "song_compiler/sample_recipe.h"
#include "song_compiler/song_commands.h"
#include "song_compiler/wav_reader.h"

namespace brackleton::song_compiler {
namespace {

constexpr std::uint32_t kMostRows = 256;  // a tracker grid's, which XM shares
// Bounds on the work and memory a source can ask for.
constexpr std::uint32_t kLongestSample = 1u << 22;
constexpr std::size_t kMostValues = 1u << 24;  // in all the song's samples
constexpr std::size_t kMostHarmonics = 16;

using Tokens = std::vector<std::string>;

std::string Quote(const std::string& text) {
  return Quoted(text);
}

// A comment runs from a '#' that starts a word to the end of the line (C#4 is a note).
std::size_t CommentStart(const std::string& line) {
  for (std::size_t i = 0; i < line.size(); ++i) {
    // The cast is needed because isspace is undefined for the negative values a plain char can
    // take in UTF-8 text.
    if (line[i] == '#' && (i == 0 || std::isspace(static_cast<unsigned char>(line[i - 1]))))
      return i;
  }
  // npos serves the caller directly: substr(0, npos) keeps the whole line.
  return std::string::npos;
}

// A range's bound as a person writes it: 4194304, not 4.1943e+06.
std::string Bound(double value) {
  // Below 1e15 a whole double converts to long long exactly. Other values, such as 0.5, go through
  // the stream.
  if (value == std::floor(value) && std::fabs(value) < 1e15)
    return std::to_string(static_cast<long long>(value));
  std::ostringstream text;
  text << value;
  return text.str();
}

// The path with every link followed; "" (and errno) when it cannot be resolved.
std::string Resolved(const std::string& path) {
#ifdef _WIN32
  char resolved[_MAX_PATH];
  return _fullpath(resolved, path.c_str(), sizeof resolved) != nullptr ? resolved : "";
#else
  // Given a null buffer, realpath allocates the result with malloc, so it is copied into a string
  // and then released with free.
  char* resolved = realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return "";
  std::string text = resolved;
  std::free(resolved);
  return text;
#endif
}

// Splits on whitespace of any length, so a blank line gives no tokens and no token is empty.
Tokens Split(const std::string& text) {
  Tokens tokens;
  std::istringstream in(text);
  for (std::string t; in >> t;) tokens.push_back(t);
  return tokens;
}

// A sample as the source describes it. Nothing is synthesized or read from a file until finish
// meets an instrument that plays it, so a sample that no instrument plays is not checked for its
// length or its file.
struct SampleDef {
  int line = 0;
  std::string file;  // when not empty, the values come from this WAV file
  SampleRecipe recipe;
  // Tells a `length` line from the recipe's default. A made sample must have one; for a file it is
  // optional and cuts the sound short.
  bool haveLength = false;
  // Holds the volume, pan, loop and name as set. The values, the 16-bit flag and the pitch are
  // added to a copy in sample().
  modfile::Sample header;
  int transpose = 0;  // semitones
  int finetune = 0;   // 1/256 semitone
  // Kept for the check of the loop start, which has to wait until the number of values is known.
  int loopLine = 0;
};

// One `plays` line. The name is looked up in finish, so the sample's block may come after the
// instrument's.
struct SampleUse {
  int line;
  std::string name;
  int lowNote;  // 1..96
  int highNote;
};

struct InstrumentDef {
  int line = 0;
  std::string name;
  std::vector<SampleUse> samples{};
  modfile::Instrument instrument{};
};

// An entry's instrument written by name, resolved once every instrument is known. Kept with
// its row, so that a cell replacing it and a `like` copying it cost only that row or that
// pattern, never every reference so far.
struct InstrumentRef {
  int line;
  // The two bit fields share one 32-bit word, which keeps a reference small; a source may hold a
  // great many of them.
  std::uint32_t channel : 8;
  std::uint32_t name : 24;  // into the compiler's names
};

struct PatternDef {
  int line = 0;
  std::string name;
  modfile::Pattern pattern{};
  std::vector<std::vector<InstrumentRef>> refs{};  // per row, as pattern.rows
  // Starts at -1 so that row 0 is accepted first. `like` copies the rows and refs but not this, so
  // the new pattern can change its rows from 0 on.
  int lastRow = -1;
};

struct OrderRef {
  int line;
  std::string name;
};

class Compiler {
 public:
  // `path` names the source in messages and gives the folder that relative sample files start
  // from: "songs/a.txt" gives "songs/". The text itself comes through compile. An empty
  // `samplesUnder` sets no limit on where samples lie.
  Compiler(const std::string& path, const std::string& samplesUnder)
      : path_(path), samplesUnder_(samplesUnder) {
    const std::size_t slash = path.rfind('/');
    folder_ = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    if (!samplesUnder.empty()) {
      samplesRoot_ = Resolved(samplesUnder);
      if (samplesRoot_.empty())
        throw SourceError(samplesUnder + ": " + std::strerror(errno) + " (the samples' folder)");
      // The closing slash makes the later prefix test stop at a folder boundary: "/srv/samples/"
      // does not match "/srv/samples-old/kick.wav".
      if (samplesRoot_.back() != '/') samplesRoot_ += '/';
    }
  }

  // Runs once per Compiler, since the definitions pile up in the members and finish moves the song
  // out.
  modfile::Song compile(const std::string& text) {
    std::istringstream in(text);
    std::string raw;
    while (std::getline(in, raw)) {
      // Counted before anything can fail, so that messages number lines from 1.
      ++line_;
      // Text ends at a NUL for much of the world: what follows would be read by some and not
      // by others.
      if (raw.find('\0') != std::string::npos) fail("a NUL byte; a song source is text");
      const std::string content = raw.substr(0, CommentStart(raw));
      const Tokens tokens = Split(content);
      if (tokens.empty()) continue;
      // Block words are tried first, whatever block is open, so no setting can be called `song`,
      // `order`, `sample`, `instrument` or `pattern`.
      if (startBlock(tokens)) continue;
      switch (block_) {
        case Block::kNone:
          fail("expected song, order, sample, instrument or pattern, not " + Quote(tokens[0]));
        case Block::kSong:
          songSetting(tokens);
          break;
        case Block::kSample:
          sampleSetting(samples_[currentSample_], tokens);
          break;
        case Block::kInstrument:
          instrumentSetting(instruments_.back(), tokens);
          break;
        case Block::kPattern:
          // Rows get the text rather than the tokens, because cells are divided by '|', which need
          // not have spaces around it.
          patternRow(patterns_.back(), content);
          break;
      }
    }
    return finish();
  }

 private:
  enum class Block { kNone, kSong, kSample, kInstrument, kPattern };

  // For faults in the line being read. Checks made in finish use failAt with a stored line, since
  // line_ then stands at the end of the source.
  [[noreturn]] void fail(const std::string& why) const { failAt(line_, why); }
  [[noreturn]] void failAt(int line, const std::string& why) const {
    throw SourceError(path_ + ":" + std::to_string(line) + ": " + why);
  }

  // A number in [low, high]: whole unless `fractional`.
  double number(const std::string& text, double low, double high, bool fractional = false) const {
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // isfinite refuses "inf", "nan" and values too large for a double, such as 1e999; the test on
    // `end` refuses trailing characters.
    if (text.empty() || *end != '\0' || !std::isfinite(value))
      fail(Quote(text) + " is not a number");
    if (!fractional && value != std::floor(value)) fail(Quote(text) + " is not a whole number");
    if (value < low || value > high) {
      fail(Quote(text) + " is not " + Bound(low) + ".." + Bound(high));
    }
    return value;
  }
  // The bounds must lie within int, or the cast would be undefined. That is why `seed`, which goes
  // up to 4294967295, calls number itself.
  int whole(const std::string& text, double low, double high) const {
    return static_cast<int>(number(text, low, high));
  }

  void expectCount(const Tokens& t, std::size_t count, const char* form) const {
    if (t.size() != count) fail(std::string("expected: ") + form);
  }

  bool yesNo(const Tokens& t) const {
    if (t.size() != 2 || (t[1] != "yes" && t[1] != "no")) fail(t[0] + " takes yes or no");
    return t[1] == "yes";
  }

  // Note names: C-4, C#4 (octaves 0..7; C-4 is note 49).
  int note(const std::string& text) const {
    // A letter's position is its semitone above C: D is at 2, F at 5 and B at 11. The spaces stand
    // where the sharps fall, and a space typed as the letter is refused below.
    static const char kLetters[] = "C D EF G A B";
    if (text.size() == 3 && text[2] >= '0' && text[2] <= '7' &&
        (text[1] == '-' || text[1] == '#')) {
      const char* at =
          std::char_traits<char>::find(kLetters, 12, static_cast<char>(std::toupper(text[0])));
      if (at != nullptr && *at != ' ') {
        const int semitone = static_cast<int>(at - kLetters) + (text[1] == '#' ? 1 : 0);
        // E and B have no sharp. Without this test B#7 would become note 97, past the last note,
        // 96. The accepted notes run from C-0 = 1 to B-7 = 1 + 84 + 11 = 96.
        if (!(text[1] == '#' &&
              (text[0] == 'E' || text[0] == 'B' || text[0] == 'e' || text[0] == 'b')))
          return 1 + 12 * (text[2] - '0') + semitone;
      }
    }
    fail(Quote(text) + " is not a note (C-0 .. B-7, with # for sharps)");
  }

  // Opens a block if the line starts with a block word and returns true; false leaves the line to
  // the handler of the open block.
  bool startBlock(const Tokens& t) {
    const std::string& word = t[0];
    if (word == "song") {
      expectCount(t, 1, "song");
      block_ = Block::kSong;
    } else if (word == "order") {
      if (t.size() < 2) fail("order lists at least one pattern");
      // Adds to the list, so a long order can be spread over several `order` lines.
      for (std::size_t i = 1; i < t.size(); ++i) orders_.push_back({line_, t[i]});
      // An order has no settings of its own, so the next line must open a block again.
      block_ = Block::kNone;
    } else if (word == "sample") {
      expectCount(t, 2, "sample NAME");
      if (samples_.count(t[1])) fail("sample " + Quote(t[1]) + " is defined twice");
      // operator[] creates the entry, so the check for a second definition has to come before it.
      SampleDef& def = samples_[t[1]];
      def.line = line_;
      currentSample_ = t[1];
      block_ = Block::kSample;
    } else if (word == "instrument") {
      expectCount(t, 2, "instrument NAME");
      for (const InstrumentDef& d : instruments_) {
        if (d.name == t[1]) fail("instrument " + Quote(t[1]) + " is defined twice");
      }
      // Checked before adding, so the list can reach the limit but not pass it.
      if (instruments_.size() == kMaxInstruments) fail("more than 128 instruments");
      instruments_.push_back({.line = line_, .name = t[1]});
      block_ = Block::kInstrument;
    } else if (word == "pattern") {
      startPattern(t);
      block_ = Block::kPattern;
    } else {
      return false;
    }
    return true;
  }

  // pattern NAME [rows N] [like BASE]: a pattern of its own, or a copy of an earlier one whose
  // rows the new one's cells then change.
  void startPattern(const Tokens& t) {
    const char* form = "expected: pattern NAME [rows N] [like PATTERN]";
    if (t.size() < 2) fail(form);
    for (const PatternDef& d : patterns_) {
      if (d.name == t[1]) fail("pattern " + Quote(t[1]) + " is defined twice");
    }
    if (patterns_.size() == kMaxPatterns) fail("more than 256 patterns");
    PatternDef def{.line = line_, .name = t[1]};
    // 0 means no `rows` was given; the written range starts at 1. The pattern then keeps its
    // base's row count, or the default.
    int rows = 0;
    for (std::size_t i = 2; i < t.size(); i += 2) {
      if (i + 1 >= t.size()) fail(form);
      if (t[i] == "rows") {
        rows = whole(t[i + 1], 1, kMostRows);
      } else if (t[i] == "like") {
        // Searches the patterns already finished or begun; this one is added at the end, so it
        // cannot name itself. The copy is complete, and later changes to either pattern do not
        // reach the other.
        const auto base = std::find_if(patterns_.begin(), patterns_.end(),
                                       [&](const PatternDef& d) { return d.name == t[i + 1]; });
        if (base == patterns_.end())
          fail("no pattern named " + Quote(t[i + 1]) + " before this one");
        def.pattern = base->pattern;
        def.refs = base->refs;
      } else {
        fail(form);
      }
    }
    // Applied after the loop so that `rows 32 like A` and `like A rows 32` mean the same;
    // otherwise the base's row count would overwrite the one given first. A smaller count cuts off
    // the base's rows and their refs together. A larger one needs no resize, since patternRow adds
    // rows as they are written.
    if (rows != 0) {
      def.pattern.rowCount = static_cast<std::uint32_t>(rows);
      if (def.pattern.rows.size() > def.pattern.rowCount)
        def.pattern.rows.resize(def.pattern.rowCount);
      if (def.refs.size() > def.pattern.rowCount) def.refs.resize(def.pattern.rowCount);
    }
    patterns_.push_back(def);
  }

  void songSetting(const Tokens& t) {
    const std::string& key = t[0];
    if (key == "channels") {
      expectCount(t, 2, "channels 1..32");
      const int channels = whole(t[1], 1, 32);
      // highestChannel_ counts from 0, so a cell for channel 7 needs at least 8 channels. This
      // catches a `channels` line that comes after the patterns and would leave cells outside the
      // song.
      if (channels <= highestChannel_)
        fail("channels " + std::to_string(channels) + ", but line " +
             std::to_string(highestChannelLine_) + " has a cell for channel " +
             std::to_string(highestChannel_));
      song_.channelCount = static_cast<std::uint32_t>(channels);
    } else if (key == "speed") {
      expectCount(t, 2, "speed 1..255");
      song_.speed = static_cast<std::uint8_t>(whole(t[1], 1, 255));
    } else if (key == "tempo") {
      expectCount(t, 2, "tempo 1..255");
      song_.tempo = static_cast<std::uint8_t>(whole(t[1], 1, 255));
    } else if (key == "periods") {
      if (t.size() != 2 || (t[1] != "linear" && t[1] != "inverse"))
        fail("expected: periods linear|inverse");
      setFlag(kLinearPeriods, t[1] == "linear");
    } else if (key == "rules") {
      if (t.size() != 2 || (t[1] != "mxm" && t[1] != "xm")) fail("expected: rules mxm|xm");
      song_.flags = WithRules(song_.flags, t[1] == "xm" ? kRulesXm : kRulesMxm);
    } else if (key == "restart") {
      expectCount(t, 2, "restart ORDER");
      song_.restartPosition = static_cast<std::uint32_t>(whole(t[1], 0, 255));
      // Remembered because the position can be checked against the order list only in finish.
      restartLine_ = line_;
    } else if (key == "period-range") {
      expectCount(t, 3, "period-range LOWEST HIGHEST");
      song_.lowestPeriod = whole(t[1], -2147483648.0, 2147483647.0);
      song_.highestPeriod = whole(t[2], -2147483648.0, 2147483647.0);
      if (song_.lowestPeriod > song_.highestPeriod) fail("the lowest period is above the highest");
    } else if (key == "pan") {
      // Takes any of the 32 channels, whatever count is set, so `pan` may come before `channels`.
      expectCount(t, 3, "pan CHANNEL 0..255");
      song_.pans[static_cast<std::size_t>(whole(t[1], 0, 31))] =
          static_cast<std::uint8_t>(whole(t[2], 0, 255));
    } else if (key == "keep-pan") {
      setFlag(kKeepChannelPan, yesNo(t));
    } else if (key == "delta") {
      setFlag(kDeltaCoded, yesNo(t));
    } else if (key == "title") {
      song_.title = nameText(t);
    } else {
      fail("unknown song setting " + Quote(key));
    }
  }

  // `title TEXT` or `name TEXT`: the words after the key, one space between each.
  std::string nameText(const Tokens& t) const {
    if (t.size() < 2) fail("expected: " + t[0] + " TEXT");
    std::string text = t[1];
    for (std::size_t i = 2; i < t.size(); ++i) text += " " + t[i];
    // The limit is in bytes, so a letter outside ASCII counts for two or more.
    if (text.size() > names::kMaxBytes)
      fail("the " + t[0] + " is " + std::to_string(text.size()) + " bytes; at most 255 fit");
    if (!IsNameText(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()))
      fail("the " + t[0] + " " + Quote(text) + " is not UTF-8 text without control characters");
    return text;
  }

  // The operands are promoted to int, hence the cast back to 16 bits.
  void setFlag(std::uint16_t flag, bool on) {
    song_.flags = static_cast<std::uint16_t>(on ? song_.flags | flag : song_.flags & ~flag);
  }

  void sampleSetting(SampleDef& def, const Tokens& t) {
    static const std::map<std::string, Wave> kWaves = {
        {"sine", Wave::kSine},         {"square", Wave::kSquare}, {"saw", Wave::kSaw},
        {"triangle", Wave::kTriangle}, {"noise", Wave::kNoise},   {"pluck", Wave::kPluck},
        {"drum", Wave::kDrum},
    };
    SampleRecipe& r = def.recipe;
    const std::string& key = t[0];
    // Requires the key and exactly one value, and returns the value; `form` is what the error
    // shows as expected.
    const auto one = [&](const char* form) {
      expectCount(t, 2, form);
      return t[1];
    };
    // The keys listed here also apply to a sample from a file: `bits` sets the width asked of the
    // WAV reader and `length` cuts the values, while the rest go into the header.
    const bool recipeKey = key != "file" && key != "length" && key != "bits" && key != "loop" &&
                           key != "volume" && key != "pan" && key != "transpose" &&
                           key != "finetune" && key != "name";
    if (recipeKey && !def.file.empty())
      fail(Quote(key) + " shapes a made sample; this one comes from a file");
    if (key == "wave") {
      const auto wave = kWaves.find(one("wave sine|square|saw|triangle|noise|pluck|drum"));
      if (wave == kWaves.end())
        fail(Quote(t[1]) + " is not sine, square, saw, triangle, noise, pluck or drum");
      r.wave = wave->second;
    } else if (key == "file") {
      if (t.size() != 2) fail("expected: file PATH (beside the song source)");
      def.file = t[1];
    } else if (key == "cycle") {
      r.cycle = number(one("cycle VALUES"), 2, 65536, true);
    } else if (key == "cycle-end") {
      r.cycleEnd = number(one("cycle-end VALUES"), 2, 65536, true);
    } else if (key == "glide") {
      r.glide = number(one("glide VALUES"), 1, 1e7, true);
    } else if (key == "duty") {
      r.duty = number(one("duty 0..1"), 0, 1, true);
    } else if (key == "harmonics") {
      // The token count includes the key, hence the + 1.
      if (t.size() < 2 || t.size() > kMostHarmonics + 1)
        fail("expected: harmonics A1 A2 ... (1 to 16 amplitudes)");
      // Removes the default single partial, or the amplitudes of an earlier `harmonics` line.
      r.harmonics.clear();
      for (std::size_t i = 1; i < t.size(); ++i) r.harmonics.push_back(number(t[i], -1, 1, true));
    } else if (key == "damping") {
      r.damping = number(one("damping 0..1"), 0, 1, true);
    } else if (key == "noise") {
      r.noise = number(one("noise 0..1"), 0, 1, true);
    } else if (key == "seed") {
      r.seed = static_cast<std::uint32_t>(number(one("seed 0..4294967295"), 0, 4294967295.0));
    } else if (key == "length") {
      r.length = static_cast<std::uint32_t>(number(one("length VALUES"), 1, kLongestSample));
      def.haveLength = true;
    } else if (key == "attack") {
      r.attack = static_cast<std::uint32_t>(number(one("attack VALUES"), 0, kLongestSample));
    } else if (key == "decay") {
      r.decay = number(one("decay HALF-LIFE-IN-VALUES"), 0, 1e9, true);
    } else if (key == "lowpass") {
      r.lowpass = number(one("lowpass 0..1"), 0, 1, true);
    } else if (key == "highpass") {
      r.highpass = number(one("highpass 0..1"), 0, 1, true);
    } else if (key == "amplitude") {
      r.amplitude = number(one("amplitude 0..1"), 0, 1, true);
    } else if (key == "normalize") {
      expectCount(t, 1, "normalize");
      r.normalize = true;
    } else if (key == "bits") {
      const int bits = whole(one("bits 8|16"), 8, 16);
      // The range check lets 9 to 15 through, so the two allowed values are tested by themselves.
      if (bits != 8 && bits != 16) fail("bits is 8 or 16");
      r.wide = bits == 16;
    } else if (key == "loop") {
      if (t.size() == 2 && t[1] == "none") {
        // Clearing all the flags is enough, because the header holds nothing but loop flags at
        // this stage; the 16-bit flag is added in sample().
        def.header.flags = 0;
      } else if (t.size() == 3 && (t[1] == "forward" || t[1] == "pingpong")) {
        def.header.flags = t[1] == "forward" ? kForwardLoop : kPingPongLoop;
        // Tested here against the longest sample allowed, and in sampleValues against the real
        // length, which a later `length` line or the file decides.
        def.header.loopStart = static_cast<std::uint32_t>(number(t[2], 0, kLongestSample - 1));
        def.loopLine = line_;
      } else {
        fail("expected: loop forward START | loop pingpong START | loop none");
      }
    } else if (key == "volume") {
      def.header.volume = static_cast<std::uint8_t>(whole(one("volume 0..64"), 0, 64));
    } else if (key == "pan") {
      def.header.pan = static_cast<std::uint8_t>(whole(one("pan 0..255"), 0, 255));
    } else if (key == "transpose") {
      def.transpose = whole(one("transpose SEMITONES"), -96, 96);
    } else if (key == "finetune") {
      def.finetune = whole(one("finetune -255..255"), -255, 255);
    } else if (key == "name") {
      def.header.name = nameText(t);
    } else {
      fail("unknown sample setting " + Quote(key));
    }
  }

  void instrumentSetting(InstrumentDef& def, const Tokens& t) {
    modfile::Instrument& in = def.instrument;
    const std::string& key = t[0];
    if (key == "plays") {
      // Without a range the sample covers all notes, 1..96. Where ranges overlap the later `plays`
      // line wins, because finish fills the note table in this order.
      SampleUse use{line_, "", 1, 96};
      if (t.size() == 3) {
        const std::size_t dots = t[2].find("..");
        if (dots == std::string::npos) fail("expected a note range such as C-5..B-7");
        use.lowNote = note(t[2].substr(0, dots));
        use.highNote = note(t[2].substr(dots + 2));
        if (use.lowNote > use.highNote) fail("the note range runs backwards");
      } else if (t.size() != 2) {
        fail("expected: plays SAMPLE [LOW..HIGH]");
      }
      use.name = t[1];
      def.samples.push_back(use);
    } else if (key == "fadeout") {
      expectCount(t, 2, "fadeout 0..65535");
      in.fadeout = static_cast<std::uint16_t>(whole(t[1], 0, 65535));
    } else if (key == "name") {
      in.name = nameText(t);
    } else if (key == "auto-vibrato") {
      autoVibrato(in, t);
    } else if (key == "volume-envelope" || key == "panning-envelope") {
      envelope(key == "volume-envelope" ? in.volumeEnvelope : in.panningEnvelope, t);
    } else {
      fail("unknown instrument setting " + Quote(key));
    }
  }

  void autoVibrato(modfile::Instrument& in, const Tokens& t) {
    static const char* kForms[] = {"sine", "ramp-up", "square", "ramp-down"};
    // The key, the waveform and whole pairs make an even count, so t[i + 1] exists in the loop
    // below.
    if (t.size() < 2 || t.size() % 2 != 0)
      fail("expected: auto-vibrato WAVEFORM [depth N] [rate N] [sweep N]");
    const auto form = std::find(std::begin(kForms), std::end(kForms), t[1]);
    if (form == std::end(kForms)) fail(Quote(t[1]) + " is not sine, ramp-up, square or ramp-down");
    // The position in kForms is the stored waveform number.
    in.autoVibratoWaveform = static_cast<std::uint8_t>(form - std::begin(kForms));
    for (std::size_t i = 2; i < t.size(); i += 2) {
      const auto value = static_cast<std::uint8_t>(whole(t[i + 1], 0, 255));
      if (t[i] == "depth") {
        in.autoVibratoDepth = value;
      } else if (t[i] == "rate") {
        in.autoVibratoRate = value;
      } else if (t[i] == "sweep") {
        in.autoVibratoSweep = value;
      } else {
        fail("unknown auto-vibrato setting " + Quote(t[i]));
      }
    }
  }

  // TICK:VALUE points at absolute ticks from 0, then `sustain I` and `loop I..J`.
  void envelope(modfile::Envelope& e, const Tokens& t) {
    // Starts afresh, so a second envelope line replaces the first instead of adding to it.
    e = {};
    int lastTick = -1;
    std::size_t i = 1;
    // The points end at the first token without a colon; from there the words are read in pairs.
    for (; i < t.size() && t[i].find(':') != std::string::npos; ++i) {
      const std::size_t colon = t[i].find(':');
      const int tick = whole(t[i].substr(0, colon), 0, 65535);
      const int value = whole(t[i].substr(colon + 1), 0, 64);
      // lastTick is -1 until the first point is stored, so this test concerns the first point
      // alone.
      if (lastTick < 0 && tick != 0) fail("an envelope starts at tick 0");
      if (lastTick >= 0 && tick <= lastTick) fail("envelope ticks must rise from point to point");
      if (e.points.size() == envelope::kMaxPoints) fail("an envelope has at most 12 points");
      // The source gives absolute ticks, but a point stores the distance to the next one, known
      // when that next one arrives. `0:64 10:32 30:0` gives ticks of 10, 20 and 0; the last point
      // keeps 0.
      if (!e.points.empty()) e.points.back().ticks = static_cast<std::uint16_t>(tick - lastTick);
      e.points.push_back({0, static_cast<std::uint16_t>(value)});
      lastTick = tick;
    }
    if (e.points.empty()) fail("expected envelope points TICK:VALUE, starting at 0:VALUE");
    const auto points = static_cast<int>(e.points.size());
    for (; i < t.size(); i += 2) {
      if (i + 1 >= t.size()) fail(Quote(t[i]) + " needs a point");
      if (t[i] == "sustain") {
        // Point numbers count from 0, so with three points 0..2 are accepted.
        e.sustainPoint = static_cast<std::uint8_t>(whole(t[i + 1], 0, points - 1));
      } else if (t[i] == "loop") {
        const std::size_t dots = t[i + 1].find("..");
        if (dots == std::string::npos) fail("expected: loop START..END (point numbers)");
        e.loopStart = static_cast<std::uint8_t>(whole(t[i + 1].substr(0, dots), 0, points - 1));
        e.loopEnd = static_cast<std::uint8_t>(whole(t[i + 1].substr(dots + 2), 0, points - 1));
        if (e.loopStart > e.loopEnd) fail("the envelope loop runs backwards");
      } else {
        fail("unknown envelope setting " + Quote(t[i]));
      }
    }
  }

  // Applies one row line to the pattern. Cells go to channels 0, 1, 2 ... by their place between
  // the bars. In a pattern made with `like`, channels left blank and rows not written keep what
  // the base had.
  void patternRow(PatternDef& def, const std::string& content) {
    const std::size_t bar = content.find('|');
    if (bar == std::string::npos) fail("expected a row: NUMBER | cell | cell ...");
    const Tokens number = Split(content.substr(0, bar));
    if (number.size() != 1) fail("a row starts with its number, then |");
    // Subtracting 1.0 works in double, so a row count of 0 would give -1 and not wrap round to a
    // huge unsigned number.
    const int row = whole(number[0], 0, def.pattern.rowCount - 1.0);
    // Rows must rise, so each can be written once in a pattern; gaps are allowed.
    if (row <= def.lastRow)
      fail("row " + number[0] + " comes after row " + std::to_string(def.lastRow));
    def.lastRow = row;
    // Both lists grow as far as the highest row written. The references taken below stay good
    // because neither list is resized again in this call.
    if (def.pattern.rows.size() <= static_cast<std::size_t>(row))
      def.pattern.rows.resize(static_cast<std::size_t>(row) + 1);
    if (def.refs.size() <= static_cast<std::size_t>(row))
      def.refs.resize(static_cast<std::size_t>(row) + 1);
    modfile::Row& entries = def.pattern.rows[static_cast<std::size_t>(row)];
    std::vector<InstrumentRef>& refs = def.refs[static_cast<std::size_t>(row)];
    int channel = 0;
    // Counting the channel in the loop header lets a blank cell `continue` and still move on: `0 |
    // C-4 1 | | off` writes channels 0 and 2. The last cell sets `at` past the end of the text,
    // which stops the loop.
    for (std::size_t at = bar + 1; at <= content.size(); ++channel) {
      std::size_t next = content.find('|', at);
      if (next == std::string::npos) next = content.size();
      const Tokens cell = Split(content.substr(at, next - at));
      at = next + 1;
      if (cell.empty()) continue;
      if (channel >= static_cast<int>(song_.channelCount))
        fail("cell for channel " + std::to_string(channel) + ", but the song has " +
             std::to_string(song_.channelCount) + " channels (set channels before the patterns)");
      // Recorded even for `~`, so a later `channels` line must cover every channel that any
      // non-blank cell has mentioned.
      if (channel > highestChannel_) {
        highestChannel_ = channel;
        highestChannelLine_ = line_;
      }
      // A cell replaces what the row had for its channel; `~` just clears it.
      std::erase_if(entries, [channel](const modfile::Entry& e) { return e.channel == channel; });
      // The old reference must go with the old entry, or resolveInstrumentNames would put the
      // former instrument into the new cell.
      std::erase_if(refs, [channel](const InstrumentRef& r) {
        return static_cast<int>(r.channel) == channel;
      });
      if (cell.size() == 1 && cell[0] == "~") continue;
      const modfile::Entry entry = cellEntry(cell, channel);
      // The entry carries instrument 0 until resolveInstrumentNames replaces it, because the
      // instrument's block may come later in the source.
      if (cell.size() > 1 && !absent(cell[1]) && !isNumber(cell[1]))
        refs.push_back({line_, static_cast<std::uint32_t>(channel),
                        static_cast<std::uint32_t>(nameNumber(cell[1]))});
      // A cell made up of dots adds no entry, so it has the same effect as `~`.
      if (entry.note != modfile::kAbsent || entry.instrument != modfile::kAbsent ||
          entry.volume != modfile::kAbsent || entry.effect != modfile::kAbsent) {
        // Keeps the entries sorted by channel, whatever the row held before: with channels 0 and 3
        // present, channel 2 goes in front of 3.
        const auto place =
            std::find_if(entries.begin(), entries.end(),
                         [channel](const modfile::Entry& e) { return e.channel > channel; });
        entries.insert(place, entry);
      }
    }
  }

  // Any run of dots and dashes counts, so `.`, `..` and `---` all mean that the field is absent.
  static bool absent(const std::string& token) {
    return std::all_of(token.begin(), token.end(), [](char c) { return c == '.' || c == '-'; });
  }
  // Digits alone are read as an instrument number, so an instrument whose name is all digits
  // cannot be reached by name.
  static bool isNumber(const std::string& token) {
    return !token.empty() &&
           std::all_of(token.begin(), token.end(), [](char c) { return c >= '0' && c <= '9'; });
  }

  // NOTE INSTRUMENT VOLUME EFFECT, each '.' when absent; trailing ones may be left out.
  modfile::Entry cellEntry(const Tokens& cell, int channel) const {
    if (cell.size() > 4) fail("a cell holds at most: note instrument volume effect");
    modfile::Entry e{.channel = channel};
    if (!absent(cell[0])) e.note = cell[0] == "off" ? kKeyOffNote : note(cell[0]);
    if (cell.size() > 1 && !absent(cell[1]))
      e.instrument = isNumber(cell[1]) ? whole(cell[1], 1, 128) : 0;
    // The encoders report what is wrong with the token, and fail adds the path and line.
    std::string why;
    if (cell.size() > 2 && !absent(cell[2])) {
      std::uint8_t volume = 0;
      if (!EncodeVolumeColumn(cell[2], volume, why)) fail(why);
      e.volume = volume;
    }
    if (cell.size() > 3 && !absent(cell[3])) {
      EncodedEffect effect{};
      if (!EncodeEffect(cell[3], effect, why)) fail(why);
      e.effect = effect.number;
      e.parameter = effect.parameter;
    }
    return e;
  }

  // Makes or reads a sample's values and checks what depends on their number. Runs from finish, so
  // faults are reported at the sample's own lines.
  std::vector<int> sampleValues(const SampleDef& def) const {
    std::vector<int> values;
    if (def.file.empty()) {
      if (!def.haveLength) failAt(def.line, "the sample needs a length");
      values = Synthesize(def.recipe);
    } else {
      std::string why;
      const std::string path = def.file[0] == '/' ? def.file : folder_ + def.file;
      // Said before the errors that repeat the path whole.
      if (path.size() >= 4096) failAt(def.line, Quote(def.file) + " is too long for a path");
      if (!samplesRoot_.empty()) {
        const std::string resolved = Resolved(path);
        // rfind with position 0 tests whether the path starts with the root. The path has been
        // resolved first, so one that climbs out with `..` is compared by where it really leads.
        if (!resolved.empty() && resolved.rfind(samplesRoot_, 0) != 0)
          failAt(def.line, Quote(def.file) + " lies outside " + samplesUnder_ +
                               ", the folder samples must come from");
      }
      if (!ReadWavValues(path, def.recipe.wide, values, why)) failAt(def.line, why);
      // `length` can shorten a file but does not pad a short one. The cut comes before the test
      // for the longest sample, so part of a very long file can still be used.
      if (def.haveLength && values.size() > def.recipe.length) values.resize(def.recipe.length);
      if (values.empty()) failAt(def.line, def.file + " holds no sound");
      if (values.size() > kLongestSample)
        failAt(def.line, def.file + " is longer than 4,194,304 values");
    }
    if ((def.header.flags & (kForwardLoop | kPingPongLoop)) &&
        def.header.loopStart >= values.size())
      failAt(def.loopLine, "the loop starts at or past the sample's end (" +
                               std::to_string(values.size()) + " values)");
    return values;
  }

  // Builds one instrument's copy of a sample; `line` is the `plays` line that faults of name or
  // total size point to.
  modfile::Sample sample(const std::string& name, int line) {
    const auto found = samples_.find(name);
    if (found == samples_.end()) failAt(line, "no sample named " + Quote(name));
    const SampleDef& def = found->second;
    // The values are made once per name and kept, so a sample shared by several instruments is
    // synthesized or read a single time.
    auto made = made_.find(name);
    if (made == made_.end()) made = made_.emplace(name, sampleValues(def)).first;
    // Each instrument that plays a sample carries its own copy.
    values_ += made->second.size();
    if (values_ > kMostValues) failAt(line, "the samples hold more than 16,777,216 values in all");
    modfile::Sample s = def.header;
    s.data = made->second;
    if (def.recipe.wide) s.flags |= kSample16Bit;
    // Pitch is in 1/256 semitone: a transpose of 12 with a finetune of -128 gives 3072 - 128 =
    // 2944. The extremes, 96 semitones and 255, come to 24831 either way, which fits 16 bits.
    s.relativePitch = static_cast<std::int16_t>(def.transpose * 256 + def.finetune);
    return s;
  }

  // Gives each distinct name a number from 0 in order of first use: "lead", "bass", "lead" give 0,
  // 1, 0.
  std::size_t nameNumber(const std::string& name) {
    const auto [at, added] = nameNumbers_.try_emplace(name, names_.size());
    // Pointing at the map's key avoids a second copy of the name. It stays valid because a
    // std::map does not move its elements when others are added.
    if (added) names_.push_back(&at->first);
    return at->second;
  }

  // Each name's instrument number, then every entry's; the first missing name (by line) is
  // the fault.
  void resolveInstrumentNames() {
    // 0 means that no instrument has the name, since real numbers start at 1.
    std::vector<int> instrument(names_.size(), 0);
    std::map<std::string, int> byName;
    for (std::size_t n = 0; n < instruments_.size(); ++n)
      byName.emplace(instruments_[n].name, static_cast<int>(n + 1));
    for (std::size_t i = 0; i < names_.size(); ++i) {
      const auto found = byName.find(*names_[i]);
      if (found != byName.end()) instrument[i] = found->second;
    }
    InstrumentRef missing{0, 0, 0};  // line 0: none
    for (PatternDef& def : patterns_) {
      for (std::size_t r = 0; r < def.refs.size(); ++r) {
        for (const InstrumentRef& ref : def.refs[r]) {
          if (instrument[ref.name] == 0) {
            // The scan goes on after a miss, because patterns made with `like` carry refs with the
            // lines of their base, and the lowest line is the one to report.
            if (missing.line == 0 || ref.line < missing.line) missing = ref;
            continue;
          }
          for (modfile::Entry& e : def.pattern.rows[r]) {
            if (e.channel == static_cast<int>(ref.channel)) e.instrument = instrument[ref.name];
          }
        }
      }
      def.refs = {};  // done with; the patterns are the memory that matters now
    }
    if (missing.line != 0)
      failAt(missing.line, "no instrument named " + Quote(*names_[missing.name]));
  }

  // Joins the definitions into the song. The order of steps matters: instruments first, then names
  // in cells, then the checks, and last the move of the patterns, after which their rows are gone
  // from patterns_.
  modfile::Song finish() {
    std::size_t sampleCount = 0;
    for (InstrumentDef& def : instruments_) {
      if (def.samples.empty()) failAt(def.line, "instrument " + Quote(def.name) + " has no sample");
      std::vector<std::string> headers;  // the instrument's samples, in order of first use
      for (const SampleUse& use : def.samples) {
        auto at = std::find(headers.begin(), headers.end(), use.name);
        if (at == headers.end()) {
          // There are 96 notes, so an instrument has no use for more samples than that.
          if (headers.size() == 96) failAt(use.line, "an instrument plays at most 96 samples");
          if (++sampleCount > kMaxSampleItems) failAt(use.line, "more than 2,048 samples in all");
          def.instrument.samples.push_back(sample(use.name, use.line));
          headers.push_back(use.name);
          // push_back may move the list's storage, so the iterator is taken anew.
          at = headers.end() - 1;
        }
        const auto header = static_cast<std::uint8_t>(at - headers.begin());
        // Notes count from 1 and the table from 0. After `plays piano`, a line `plays drum
        // C-5..B-7` covers notes 61..96 and overwrites entries 60..95 with header 1.
        for (int n = use.lowNote; n <= use.highNote; ++n)
          def.instrument.noteToSample[n - 1] = header;
      }
      song_.instruments.push_back(def.instrument);
    }
    // Has to come before the check of instrument numbers and before the patterns are moved, as it
    // writes into their entries.
    resolveInstrumentNames();
    if (orders_.empty()) failAt(line_, "the song has no order list");
    if (orders_.size() > kMaxOrders) failAt(orders_[kMaxOrders].line, "more than 256 orders");
    // Only the patterns the order list names are written, in the order they were defined;
    // the others served as bases for `like`.
    std::vector<int> number(patterns_.size(), -1);
    for (const OrderRef& ref : orders_) {
      std::size_t p = 0;
      while (p < patterns_.size() && patterns_[p].name != ref.name) ++p;
      if (p == patterns_.size()) failAt(ref.line, "no pattern named " + Quote(ref.name));
      // Marks the pattern as used; -1 stays on the rest. The real number is filled in when the
      // pattern is moved into the song.
      number[p] = 0;
    }
    if (song_.restartPosition >= orders_.size())
      failAt(restartLine_, "restart position " + std::to_string(song_.restartPosition) +
                               " lies past the order list");
    // Covers all patterns, including those the order list leaves out. Names are resolved by now,
    // so what this catches is a number written above the count of instruments.
    for (const PatternDef& def : patterns_) {
      for (std::size_t r = 0; r < def.pattern.rows.size(); ++r) {
        for (const modfile::Entry& e : def.pattern.rows[r]) {
          if (e.instrument > static_cast<int>(instruments_.size()))
            failAt(def.line, "pattern " + Quote(def.name) + ", row " + std::to_string(r) +
                                 ": instrument " + std::to_string(e.instrument) +
                                 " does not exist");
        }
      }
    }
    // Moved, not copied: the largest sources hold hundreds of megabytes of cells.
    for (std::size_t p = 0; p < patterns_.size(); ++p) {
      if (number[p] < 0) continue;
      number[p] = static_cast<int>(song_.patterns.size());
      // Takes the rows and leaves the name, which the loop below still needs.
      song_.patterns.push_back(std::move(patterns_[p].pattern));
    }
    song_.orders.clear();
    for (const OrderRef& ref : orders_) {
      std::size_t p = 0;
      while (patterns_[p].name != ref.name) ++p;
      // With patterns A, B and C and the order C A C, A becomes 0 and C becomes 1, B is left out,
      // and the orders are 1 0 1. At most 256 patterns exist, so the number fits a byte.
      song_.orders.push_back(static_cast<std::uint8_t>(number[p]));
    }
    // The song is a member, so without std::move the return would copy it.
    return std::move(song_);
  }

  std::string path_;
  std::string samplesUnder_;  // as given
  std::string samplesRoot_;   // resolved, ending in '/'; empty for anywhere
  // Ends in '/' or is empty, so a file name can be appended as it is.
  std::string folder_;
  int line_ = 0;
  Block block_ = Block::kNone;
  modfile::Song song_;
  std::map<std::string, SampleDef> samples_;
  // The key into samples_ of the open sample block; the map is sorted by name, so the newest entry
  // is not simply the last.
  std::string currentSample_;
  // The finished values by sample name, filled by sample().
  std::map<std::string, std::vector<int>> made_;
  std::size_t values_ = 0;  // in all the instruments' samples
  std::vector<InstrumentDef> instruments_;
  std::vector<PatternDef> patterns_;
  std::map<std::string, std::size_t> nameNumbers_;  // the instrument names cells use
  std::vector<const std::string*> names_;           // by number, into nameNumbers_
  // -1 until the first cell, so that any channel count passes before then.
  int highestChannel_ = -1;                         // of any cell written so far
  int highestChannelLine_ = 0;
  std::vector<OrderRef> orders_;
  int restartLine_ = 0;
};

}  // namespace

// Each call gets a Compiler of its own, so nothing carries over from one source to the next.
modfile::Song CompileSongSource(const std::string& text, const std::string& path,
                                const std::string& samplesUnder) {
  return Compiler(path, samplesUnder).compile(text);
}

}  // namespace brackleton::song_compiler
