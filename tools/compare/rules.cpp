/*
 * Names a cause for the differences that are ours to answer, judging by the pattern cells around
 * the row where each was found. Explain builds three lists of places for the whole module, joins
 * them with one difference in a Context and tries the Rules() table in order; the first rule that
 * fits gives its text. Only when none fits are the import's warnings tried, split up by
 * ParseWarning and matched by Explains. The tests here play nothing: a match shows that a known
 * cause stands near the row, not that it made the difference.
 */
#include "tools/compare/rules.h"

#include <algorithm>
#include <functional>
#include <string>

#include "modplayer/module_format.h"
#include "xm/off_centre_steps.h"
#include "xm/sample_rates.h"
#include "xm/volume_column_pans.h"
#include "xm/xm_mapping.h"

namespace brackleton::compare {
namespace {

// A difference on row 10 is judged by rows 6 to 10. Explains uses the same span the other way,
// from a warned row onwards.
constexpr int kLookBack = 4;  // rows before the difference whose commands still act

// The high nibble of the parameter is the sub-command and the low one its argument, so E93 and E9F
// both pass for x = 9.
bool Extended(const xm::Cell& c, unsigned x) {
  return c.effect == xm::kExtendedCommand && (c.parameter >> 4) == x;
}
// Speed 7 doubles to 14, which still fits a nibble; 8 would need 16, so it is the first speed that
// cannot be carried over. Only the cell's own nibble counts: a 400 that goes on with an earlier
// speed is not recognised by itself.
bool FastVibrato(const xm::Cell& c) {
  return (c.effect == 0x4 && (c.parameter >> 4) > 7) ||
         ((c.volume >> 4) == 0xA && (c.volume & 15) > 7);
}
// Effect 0 with parameter 0 is an empty effect column, hence the second test.
bool Arpeggio(const xm::Cell& c) {
  return c.effect == 0x0 && c.parameter != 0;
}
// Effect 0x14 (Kxx) counts whatever its parameter, so a release on a later tick of the row is a
// key-off here too.
bool KeyOff(const xm::Cell& c) {
  return c.note == xm::kKeyOff || c.effect == 0x14;
}
bool InstrumentAlone(const xm::Cell& c) {
  return c.note == 0 && c.instrument != 0;
}
// Three ways to slide to a note: 3xx, 5xy (which adds a volume slide) and Fx in the volume column.
bool TonePortamento(const xm::Cell& c) {
  return c.effect == 0x3 || c.effect == 0x5 || (c.volume >> 4) == 0xF;
}
// A note that starts at once at its own pitch; beside tone portamento it would only name a target.
bool PlainNote(const xm::Cell& c) {
  return c.note != 0 && c.note != xm::kKeyOff && !TonePortamento(c);
}

// The cells of one channel from a few rows before the difference up to its row.
struct Context {
  // The members are references, so a Context must not outlive the module, the difference or the
  // lists it was built from.
  const xm::Module& module;
  const Difference& d;
  const std::vector<xm::Place>& wrappedSlides;   // cells where a note slid too low
  const std::vector<xm::Place>& offCentreSteps;  // cells that step a wave held off zero
  const std::vector<xm::Place>& heldPans;        // cells panned by a Cx beside an effect (sorted)

  // Calls `test` on the channel's cells of the row and the rows before it in its pattern.
  bool any(int channel, const std::function<bool(const xm::Cell&)>& test,
           int back = kLookBack) const {
    // An order outside the song, or one naming a pattern the module does not hold, gives false, so
    // the rule asking does not apply.
    if (d.order < 0 || static_cast<std::size_t>(d.order) >= module.orders.size()) return false;
    const std::size_t p = module.orders[static_cast<std::size_t>(d.order)];
    if (p >= module.patterns.size()) return false;
    const xm::Pattern& pattern = module.patterns[p];
    // The span is cut at row 0 and never reaches into the pattern played before. The test against
    // rowCount lets callers pass a row past the end: row 255 with `back` 255 covers a whole
    // pattern.
    for (int row = std::max(0, d.row - back); row <= d.row && row < pattern.rowCount; ++row) {
      if (channel >= 0 && test(pattern.at(row, channel, module.channels))) return true;
      // A negative channel stands for the whole mix, where a cause in one channel is enough.
      if (channel < 0) {
        for (int c = 0; c < module.channels; ++c) {
          if (test(pattern.at(row, c, module.channels))) return true;
        }
      }
    }
    return false;
  }
  bool here(const std::function<bool(const xm::Cell&)>& test) const {
    return any(d.channel, test, 0);
  }

  // Whether the channel's key was released (a key-off after the last note that came with an
  // instrument) before the row, within its pattern.
  bool released() const {
    const xm::Pattern* pattern = patternPlayed();
    if (pattern == nullptr || d.channel < 0) return false;
    // Walks backwards from the row before the difference, so the nearest deciding cell wins. The
    // std::min keeps the start inside the pattern when the difference's row lies past its end.
    for (int row = std::min(d.row, pattern->rowCount) - 1; row >= 0; --row) {
      const xm::Cell& c = pattern->at(row, d.channel, module.channels);
      // Tested before the note, so a cell with both K and a note with an instrument counts as a
      // release.
      if (c.note == xm::kKeyOff || c.effect == 0x14) return true;
      // A note without an instrument number does not end the search: the release before it still
      // counts.
      if (c.note != 0 && c.instrument != 0) return false;
    }
    return false;
  }

  const xm::Pattern* patternPlayed() const {
    if (d.order < 0 || static_cast<std::size_t>(d.order) >= module.orders.size()) return nullptr;
    const std::size_t p = module.orders[static_cast<std::size_t>(d.order)];
    return p < module.patterns.size() ? &module.patterns[p] : nullptr;
  }
  bool recently(const std::function<bool(const xm::Cell&)>& test) const {
    return any(d.channel, test);
  }

  // Whether the channel slid by tone portamento, without a note, after a plain note.
  bool slidToAnOldTarget() const {
    const xm::Pattern* pattern = patternPlayed();
    if (pattern == nullptr || d.channel < 0) return false;
    bool plain = false;
    for (int row = std::max(0, d.row - kLookBack); row <= d.row && row < pattern->rowCount; ++row) {
      const xm::Cell& c = pattern->at(row, d.channel, module.channels);
      // Tested before `plain` takes in this row, so the plain note has to stand on an earlier row
      // than the slide. With a plain note on row 8 and 3xx without a note on row 9, row 9 returns
      // true.
      if (plain && c.note == 0 && TonePortamento(c)) return true;
      plain = plain || PlainNote(c);
    }
    return false;
  }

  // Whether the channel, in its pattern, took an instrument number on a row without a note
  // before its first note with one.
  bool instrumentBeforeItsFirstNote() const {
    const xm::Pattern* pattern = patternPlayed();
    if (pattern == nullptr || d.channel < 0) return false;
    // Starts at the top of the pattern, not a few rows back, since what matters is which comes
    // first: a note with an instrument number (false) or a number alone (true). A note without a
    // number decides nothing.
    for (int row = 0; row <= d.row && row < pattern->rowCount; ++row) {
      const xm::Cell& c = pattern->at(row, d.channel, module.channels);
      if (c.note != 0 && c.note != xm::kKeyOff && c.instrument != 0) return false;
      if (InstrumentAlone(c)) return true;
    }
    return false;
  }
};

// For the whole mix (channel below 0) a listed place in any channel of the row will do.
bool At(const std::vector<xm::Place>& places, const Difference& d) {
  return std::any_of(places.begin(), places.end(), [&](const xm::Place& p) {
    return p.order == d.order && p.row == d.row && (d.channel < 0 || p.channel == d.channel);
  });
}

// Whether a tempo of the song ticks in no whole number of frames at 44,100 Hz.
bool FractionalTicks(const xm::Module& m) {
  // 44,100 frames times 2.5 seconds: a tick lasts this over the tempo. Tempo 125 gives exactly 882
  // frames; 130 gives 848.08, so it counts as fractional.
  constexpr int kFramesPerBeat = 110250;
  if (m.bpm > 0 && kFramesPerBeat % m.bpm != 0) return true;
  for (const xm::Pattern& p : m.patterns) {
    for (const xm::Cell& c : p.cells) {
      // Fxx sets the tempo from 32 up and the speed below that; the lower bound also keeps the
      // remainder from dividing by zero. Every stored pattern is searched, whether or not an order
      // plays it.
      if (c.effect == 0x0F && c.parameter >= 32 && kFramesPerBeat % c.parameter != 0) return true;
    }
  }
  return false;
}

// Whether a rule describes the MXM rules, holds under any rules, or describes XM players
// against any rules of ours (so only where the peers play an XM file).
enum class Scope { kAnyRules, kMxmRules, kXmPlayers };
using enum Scope;

// A rule that names no scope explains differences only under the MXM rules.
struct Rule {
  const char* measure;  // the measure it explains, or "" for any
  const char* text;
  std::function<bool(const Context&)> applies;
  Scope scope = kMxmRules;
};

// The order matters, because Explain takes the first rule that fits. An instrument number after a
// key-off, for one, stands before the broader balance rule for any instrument number without a
// note, which would otherwise claim its balance differences. The table is built on the first call
// and shared afterwards.
const std::vector<Rule>& Rules() {
  static const std::vector<Rule> rules = {
      {"pitch",
       "vibrato moves its position by twice the speed nibble per tick, half the rate of XM "
       "players, and mxm import doubles the nibble: a speed above 7 (4xy, volume Ax) plays at 7",
       [](const Context& x) { return x.recently(FastVibrato); }},
      {"pitch",
       "arpeggio 0xy steps through the note, + x and + y semitones on every tick from the note's "
       "start, the row's first tick included, and goes on across rows; XM players take the step "
       "from the tick's place in the row, counting down from the speed (at speed 5: note, + x, "
       "note, + y, + x in every row)",
       [](const Context& x) { return x.here(Arpeggio); }},
      {"pitch",
       "multi-retrigger Rxy restarts every y + 1 ticks (XM players: every y), so its sidebands "
       "differ",
       [](const Context& x) {
         return x.recently([](const xm::Cell& c) { return c.effect == 0x1B; });
       }},
      {"pitch",
       "retrigger E9x restarts the sample on the row's first tick too, note or not, so its "
       "sidebands differ",
       [](const Context& x) {
         return x.recently([](const xm::Cell& c) { return Extended(c, 9); });
       }},
      {"",
       "the volume column of a row with a delayed note (EDx) acts at once on the note still "
       "playing",
       [](const Context& x) {
         // Both must stand in the same cell: a delayed note with an empty volume column has
         // nothing to act early.
         return x.here([](const xm::Cell& c) { return Extended(c, 0xD) && c.volume != 0; });
       }},
      {"",
       "a note without an instrument number before the channel's first note with one plays "
       "with no instrument: at its working volume alone (half the volume column's, silent "
       "without one), and a key-off does not end it",
       [](const Context& x) { return x.instrumentBeforeItsFirstNote(); }},
      {"pitch",
       "every new note sets the tone-portamento target, a plain note too; in XM players only a "
       "note beside tone portamento does",
       [](const Context& x) { return x.slidToAnOldTarget(); }},
      {"",
       "K00 beside a note plays the note and then releases it; XM players ignore the note and "
       "keep playing the one before",
       [](const Context& x) {
         // Only K00 beside a real note fits; with a later tick, or beside a key-off, the two
         // players' readings do not part in this way.
         return x.recently([](const xm::Cell& c) {
           return c.effect == 0x14 && c.parameter == 0 && c.note != 0 && c.note != xm::kKeyOff;
         });
       }},
      {"loudness",
       "tremor mutes only the ticks of its off-time: after the command the note sounds at its "
       "volume again",
       [](const Context& x) {
         return x.recently([](const xm::Cell& c) { return c.effect == 0x1D; });
       }},
      {"loudness",
       "a note cut at tick 0 (EC0) does nothing: cuts act on the ticks after the row's first",
       [](const Context& x) {
         return x.recently([](const xm::Cell& c) {
           return c.effect == xm::kExtendedCommand && c.parameter == 0xC0;
         });
       }},
      {"balance",
       "the volume column's Cx sets the pan to x times 17; XM players x times 16 (mxm import "
       "makes it a set-pan command where the effect column has room, else the nearest): beside "
       "an effect the pans stay apart until the channel's next instrument number or set pan",
       [](const Context& x) { return xm::Holds(x.heldPans, x.d.order, x.d.row, x.d.channel); }},
      {"balance", "a volume-column pan slide by 0 (D0, E0) leaves the pan alone",
       [](const Context& x) {
         return x.here([](const xm::Cell& c) { return c.volume == 0xD0 || c.volume == 0xE0; });
       }},
      {"balance",
       "set envelope position (Lxx) moves the panning envelope as well as the volume envelope",
       [](const Context& x) {
         return x.recently([](const xm::Cell& c) { return c.effect == 0x15; });
       }},
      {"",
       "an instrument number without a note after a key-off changes only the instrument: volume, "
       "pan, fade and envelopes stay",
       [](const Context& x) { return x.any(x.d.channel, InstrumentAlone, 1) && x.released(); }},
      {"balance",
       "an instrument number without a note restores the pan of the last sample started with an "
       "instrument number",
       [](const Context& x) { return x.any(x.d.channel, InstrumentAlone, 1); }},
      {"balance",
       "the panning envelope leaves its sustain point at key-off, as the volume envelope does",
       [](const Context& x) { return x.any(x.d.channel, KeyOff, 16); }},
      {"loudness",
       "a fade level lowered after a key-off applies from the next tick on, a tick after XM "
       "players",
       [](const Context& x) { return x.any(x.d.channel, KeyOff, 16); }},
      {"pitch",
       "a fade level lowered after a key-off applies from the next tick on, a tick after XM "
       "players, which turns the strongest harmonic of the row the note fades in",
       [](const Context& x) { return x.here(KeyOff); }},
      {"",
       "a tick lasts exactly 2.5 / tempo seconds, where XM players round it down to whole frames "
       "at "
       "44,100 Hz: a note held from an earlier row drifts against the rows by a frame every few "
       "ticks, so each player's row holds another part of it",
       [](const Context& x) {
         // At tempo 130 a tick of 848.08 frames is played as 848 by XM players, a drift of one
         // frame in about 13 ticks. A row that starts a note is left out, as the rule speaks of
         // notes held from earlier rows.
         return x.d.channel >= 0 && FractionalTicks(x.module) &&
                x.here([](const xm::Cell& c) { return c.note == 0; });
       }},
      {"balance",
       "under XM players' square-root pan law a panning envelope is translated for its "
       "instrument's own pan; it moves another pan, or a pan slid or set beside an effect, a "
       "little "
       "otherwise by the replayer's straight law",
       [](const Context& x) {
         // Without square-root pans no envelope was translated, so the rule has nothing to
         // explain.
         if (!xm::SquareRootPans(x.module)) return false;
         return x.any(
             x.d.channel,
             [&](const xm::Cell& c) {
               // Instrument numbers count from 1, and a cell may name one the module does not
               // have; the size test comes first to keep the index in range.
               const bool envelope =
                   c.instrument != 0 && c.instrument <= x.module.instruments.size() &&
                   (x.module.instruments[c.instrument - 1u].panning.type & xm::kEnvelopeOn);
               // Besides the envelope, whatever moves the pan counts: Pxy (0x19) and the volume
               // column's set pan (Cx) and pan slides (Dx, Ex).
               return envelope || c.effect == 0x19 || (c.volume >> 4) == 0xC ||
                      (c.volume >> 4) == 0xD || (c.volume >> 4) == 0xE;
             },
             64);
       }},
      {"",
       "a note slid more than 72 semitones below C-4 goes on down, unheard, where XM players' "
       "periods wrap round to silence and then ever higher pitches",
       [](const Context& x) { return At(x.wrappedSlides, x.d); }, kXmPlayers},
      {"pitch",
       "the replayer changes a voice at a tick's first frame, a note for the one sounding or a "
       "volume for the last, where XM players glide over about 6 ms: on a wave held off zero "
       "that long, each change steps, a thump that can outweigh the note's pitch in a short row",
       [](const Context& x) { return x.d.channel >= 0 && At(x.offCentreSteps, x.d); }, kAnyRules},
      {"row order", "entering a new order clears every channel's pattern loop row and count (E6x)",
       [](const Context& x) {
         // The pattern the song left: the one before the order our player went to.
         Difference before = x.d;
         // At order 0 there is no order before, so both contexts then look at order 0 itself.
         before.order = std::max(0, x.d.order - 1);
         before.row = 255;
         // Holds a reference to `before`, which therefore has to be a named local that lives until
         // the return.
         const Context previous{x.module, before, x.wrappedSlides, x.offCentreSteps, x.heldPans};
         Difference here = x.d;
         here.row = 255;
         const Context current{x.module, here, x.wrappedSlides, x.offCentreSteps, x.heldPans};
         // Row 255 and a look back of 255 rows cover the whole pattern, and channel -1 every
         // channel, since the new order clears the loops of them all.
         return previous.any(
                    -1, [](const xm::Cell& c) { return Extended(c, 6); }, 255) ||
                current.any(
                    -1, [](const xm::Cell& c) { return Extended(c, 6); }, 255);
       }},
  };
  return rules;
}

}  // namespace

// Stands outside the Rules() table, as do the two texts below, so Explain never picks it. The
// header's extern declaration is what lets other files link to these constants; a const at
// namespace scope is otherwise private to its file.
const char* const kPhaseRule =
    "notes that sound together add by their phases, which drift apart where the replayer's "
    "steps (whole 1/512 samples per frame) round two pitches differently from XM players";

const char* const kPanLawRule =
    "a voice panned off the centre sounds as loud as a centred one in the replayer's straight "
    "pan law; XM players' square-root law plays it softer, by up to 3 dB at the edges, for songs "
    "saved by trackers that pan so";

// If the loudest tick plays at 128, one 30 dB lower plays near 4, where a single step down to 3 is
// already 2.5 dB.
const char* const kQuietVolumeRule =
    "the replayer's final volume is a whole number from 0 to 128 and an envelope's value one "
    "from 0 to 64, each rounded down: a quiet tick (30 dB or more below the song's loudest) "
    "plays up to a step apart, or silent where an envelope rises from 0";

namespace {

// Reads a whole number at `at` and moves past it; -1 when there is none.
int Number(const std::string& text, std::size_t& at) {
  int value = -1;
  // The bound stops the reading before the int can overflow. Digits left over stay at `at`, where
  // the caller's next test fails on them.
  while (at < text.size() && text[at] >= '0' && text[at] <= '9' && value < 1 << 24)
    value = (value < 0 ? 0 : value * 10) + (text[at++] - '0');
  return value;
}

// Whether `text` holds `word` at `at`; moves past it when it does.
bool Take(const std::string& text, std::size_t& at, const std::string& word) {
  // On a mismatch `at` stays where it was, so a caller can go on to try another word.
  if (text.compare(at, word.size(), word) != 0) return false;
  at += word.size();
  return true;
}

}  // namespace

// Reads a place such as "(order 3, row 12, channel 2; 5 places)" at the end of the line: order 3,
// row 12, channel 1 (counted from 0 here), places 5. Channel and count may be absent, giving -1
// and 1. An ending of the form "(7 times)" is cut off and the warning stays without a place.
// Whatever departs from these forms comes back whole, as text alone.
ImportWarning ParseWarning(const std::string& line) {
  const ImportWarning plain{line};
  // The last bracket is taken, so brackets earlier in the text do no harm. An empty line finds
  // none and returns before line.back() is reached.
  const std::size_t open = line.rfind(" (");
  if (open == std::string::npos || line.back() != ')') return plain;
  const std::string inside = line.substr(open + 2, line.size() - open - 3);
  std::size_t at = 0;
  if (Take(inside, at, "order ")) {
    ImportWarning w{line.substr(0, open), true};
    w.order = Number(inside, at);
    if (w.order < 0 || !Take(inside, at, ", row ") || (w.row = Number(inside, at)) < 0)
      return plain;
    // Number gives -1 when no digits follow, and channels are written from 1, so a missing number
    // and channel 0 both end below 0 and are refused.
    if (Take(inside, at, ", channel ") && (w.channel = Number(inside, at) - 1) < 0) return plain;
    w.places = 1;
    if (Take(inside, at, "; ") &&
        ((w.places = Number(inside, at)) < 0 || !Take(inside, at, " places")))
      return plain;
    return at == inside.size() ? w : plain;
  }
  if (Number(inside, at) >= 0 && Take(inside, at, " times") && at == inside.size())
    return ImportWarning{line.substr(0, open)};
  return plain;
}

std::string WarnedAbout(const std::string& warning) {
  return "mxm import warned: " + warning;
}

namespace {

// Whether two cells hold the same commands: the effect (an extended one with its
// sub-command) and the volume column's command, each where present.
bool Alike(const xm::Cell& a, const xm::Cell& b) {
  // The 0x100 keeps extended commands apart from plain ones: E93 and E95 both give 0x109, while
  // effect 9 gives 9. An empty effect column gives -1.
  const auto effect = [](const xm::Cell& c) {
    return c.effect == xm::kExtendedCommand ? 0x100 | (c.parameter >> 4)
                                            : (c.effect == 0 && c.parameter == 0 ? -1 : c.effect);
  };
  // Set volumes from 0x10 to 0x50 span several high nibbles and are folded into 1; other commands
  // are told apart by their high nibble, and an empty column gives 0.
  const auto volume = [](const xm::Cell& c) {
    return c.volume >= 0x10 && c.volume <= 0x50 ? 1 : c.volume >> 4;
  };
  // A set volume alone is too common to stand for a cause.
  const bool anything = effect(a) >= 0 || volume(a) > 1 || a.note == xm::kKeyOff;
  return anything && effect(a) == effect(b) && volume(a) == volume(b) &&
         (a.note == xm::kKeyOff) == (b.note == xm::kKeyOff);
}

// Returns a pointer into the module's own pattern, or null when any part of the place lies outside
// the song.
const xm::Cell* CellAt(const xm::Module& m, int order, int row, int channel) {
  if (order < 0 || static_cast<std::size_t>(order) >= m.orders.size()) return nullptr;
  const std::size_t p = m.orders[static_cast<std::size_t>(order)];
  if (p >= m.patterns.size() || row < 0 || row >= m.patterns[p].rowCount || channel < 0 ||
      channel >= m.channels)
    return nullptr;
  return &m.patterns[p].at(row, channel, m.channels);
}

// Whether a warning of mxm import explains the difference: at its first place (or the rows
// its commands act on after it), or, where it names several places, at a cell of the same
// commands as the first; a warning about an instrument where the channel played it.
bool Explains(const ImportWarning& w, const Context& x) {
  const Difference& d = x.d;
  // A warning about an instrument: where the channel played it, and nowhere else.
  std::size_t at = 0;
  if (Take(w.text, at, "instrument ")) {
    const int n = Number(w.text, at);
    // The number has to end the text or be followed by a comma or colon; otherwise the words only
    // happen to begin like an instrument warning. Cells hold the number in a byte, hence the bound
    // of 255.
    if (d.channel < 0 || n < 1 || n > 255 ||
        (at < w.text.size() && w.text[at] != ',' && w.text[at] != ':'))
      return false;
    // Looks back 64 rows rather than 4, since a note goes on sounding with its instrument long
    // after the row that named it.
    return x.any(
        d.channel, [&](const xm::Cell& c) { return c.instrument == n; }, 64);
  }
  // A channel's warning says nothing of the song's timing or the whole mix.
  if (!w.placed || (d.channel < 0 && w.channel >= 0)) return false;
  // A warning at row 12 covers rows 12 to 16 of the same order, and every channel when it names
  // none.
  if (d.order == w.order && d.row >= w.row && d.row <= w.row + kLookBack &&
      (w.channel < 0 || d.channel == w.channel))
    return true;
  // The first place was the only one, and it has just been ruled out.
  if (w.places < 2) return false;
  // The line gives only its first place, so the cells there serve as samples for the others. A
  // warning with a channel offers that one cell and searches the difference's channel, which may
  // be another; a warning for a whole row offers each channel's cell and searches all channels.
  for (int c = w.channel < 0 ? 0 : w.channel;
       c < (w.channel < 0 ? x.module.channels : w.channel + 1); ++c) {
    const xm::Cell* first = CellAt(x.module, w.order, w.row, c);
    if (first != nullptr && x.any(w.channel < 0 ? -1 : d.channel,
                                  [&](const xm::Cell& cell) { return Alike(*first, cell); }))
      return true;
  }
  return false;
}

}  // namespace

void Explain(const xm::Module& module, int rules, const std::vector<std::string>& warnings,
             std::vector<Difference>& differences, bool peersPlayXm) {
  // These lists depend on the module alone, so they are made once; the contexts below refer to
  // them.
  const std::vector<xm::Place> wrappedSlides = xm::WrappedSlides(module);
  const std::vector<xm::Place> offCentreSteps = xm::OffCentreSteps(module);
  const std::vector<xm::Place> heldPans = xm::PansBesideAnEffectHeld(module);
  std::vector<ImportWarning> parsed;
  // Keeps one entry per line in the same order, so that index i below finds the full line, place
  // included, for the report.
  for (const std::string& line : warnings) parsed.push_back(ParseWarning(line));
  for (Difference& difference : differences) {
    // A row-order difference is reported at the row our player went to; look at its pattern.
    if (!difference.rule.empty() || !difference.oursToAnswer()) continue;
    const Context context{module, difference, wrappedSlides, offCentreSteps, heldPans};
    for (const Rule& rule : Rules()) {
      if (rule.scope == kMxmRules && rules != kRulesMxm) continue;
      if (rule.scope == kXmPlayers && !peersPlayXm) continue;
      // An empty measure fits every difference; otherwise the names have to be equal.
      if (rule.measure[0] != 0 && difference.measure != rule.measure) continue;
      if (rule.applies(context)) {
        difference.rule = rule.text;
        break;
      }
    }
    if (!difference.rule.empty()) continue;
    for (std::size_t i = 0; i < parsed.size(); ++i) {
      if (Explains(parsed[i], context)) {
        difference.rule = WarnedAbout(warnings[i]);
        break;
      }
    }
  }
}

}  // namespace brackleton::compare
