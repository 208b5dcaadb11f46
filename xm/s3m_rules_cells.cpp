/*
 * Rewrites one entry at a time on a copy, choosing by its effect and keeping nothing between
 * calls. Volume slides and portamentos go through helpers that split the fine forms packed into
 * their parameters into separate commands. Some effects pass through unchanged with only a
 * warning, and others lose their command while the rest of the entry stays.
 */
#include "xm/s3m_rules_cells.h"

#include <string>

#include "modplayer/effect_numbers.h"

namespace brackleton::xm {
namespace {

constexpr int kFine = 0xF;
// Portamento parameters from 0xF0 up are fine and 0xE0 to 0xEF extra fine, with the amount in the
// low nibble; lower ones are ordinary slides.
constexpr int kFinePortamento = 0xF0;
constexpr int kExtraFinePortamento = 0xE0;
constexpr int kHighestSpeed = 0x1F;

void Set(modfile::Entry& e, int effect, int parameter) {
  e.effect = effect;
  e.parameter = parameter;
}

void VolumeSlide(modfile::Entry& e, Warnings& warnings) {
  const int x = e.parameter >> 4;
  const int y = e.parameter & 15;
  const bool alone = e.effect == effect::kVolumeSlide;
  // The other nibble must be set: 0x0F and 0xF0 are ordinary slides by 15. 0xFF counts as a fine
  // slide up by 15.
  if ((y == kFine && x != 0) || (x == kFine && y != 0)) {
    const bool up = y == kFine;
    if (alone) {
      Set(e, up ? effect::kFineVolumeUp : effect::kFineVolumeDown, up ? x : y);
    } else {
      warnings.add(
          "fine volume slides beside a vibrato or tone portamento (KxF, LFx): XM slides on every "
          "tick there");
      // Direction and amount survive as an ordinary slide: 0x3F becomes 0x30, 0xF3 becomes 0x03.
      e.parameter = up ? x << 4 : y;
    }
  } else if (y != 0) {
    e.parameter = y;  // Scream Tracker 3 slides down when both nibbles are set
  }
}

void Portamento(modfile::Entry& e) {
  // Read before Set replaces the effect, as the extra fine command holds both directions and needs
  // the right high nibble: 0xE3 becomes 0x13 up or 0x23 down.
  const bool up = e.effect == effect::kPortamentoUp;
  const int x = e.parameter & 15;
  if (e.parameter >= kFinePortamento) {
    Set(e, up ? effect::kFinePortamentoUp : effect::kFinePortamentoDown, x);
  } else if (e.parameter >= kExtraFinePortamento) {
    Set(e, effect::kExtraFinePortamento, (up ? 0x10 : 0x20) | x);
  }
}

}  // namespace

S3mRulesEntry S3mRulesEntryAsMxm(const modfile::Entry& entry, Warnings& warnings) {
  S3mRulesEntry out{entry};
  modfile::Entry& e = out.entry;
  if (e.effect == modfile::kAbsent) return out;
  // Checked before the switch, while the effect and parameter are still those of the song.
  if (effect::SharesS3mMemory(e.effect) && e.parameter == 0)
    warnings.add(
        "parameters 00 that repeat Scream Tracker 3's memory shared by D, E, F, I, J, K, L, Q "
        "and R: XM players repeat the command's own last parameter");
  switch (e.effect) {
    case effect::kVolumeSlide:
    case effect::kVibratoVolumeSlide:
    case effect::kTonePortamentoVolumeSlide:
      VolumeSlide(e, warnings);
      // The helper changes the effect only of a lone volume slide, so the combined commands can
      // still be told apart here.
      out.asXm = e.effect == effect::kVibratoVolumeSlide;
      break;
    case effect::kPortamentoUp:
    case effect::kPortamentoDown:
      Portamento(e);
      break;
    case effect::kS3mSetSpeed:
      if (e.parameter > kHighestSpeed)
        warnings.add("speeds above 31 (A20 and up): XM sets the tempo there; taken as 31");
      // The target command sets speed or tempo by its value, so the cap keeps a high speed from
      // being read as a tempo: 0x30 becomes 0x1F.
      Set(e, effect::kSetSpeedOrTempo, std::min(e.parameter, kHighestSpeed));
      break;
    case effect::kS3mSpecialRecall:
      warnings.add("S00 (the S command Scream Tracker 3's shared memory holds): dropped");
      e.effect = modfile::kAbsent;
      break;
    case effect::kS3mTempoSlide:
      warnings.add("tempo slides (T0x, T1x): XM has none; dropped");
      e.effect = modfile::kAbsent;
      break;
    case effect::kS3mFineVibrato: {
      warnings.add("fine vibrato (Uxy): XM's vibrato is four times coarser; its depth rounded");
      // Adding 2 rounds to the nearest quarter: depth 5 gives 1, 6 gives 2 and 15 gives 4. Depth 1
      // would round to 0, which in XM repeats the last depth, so 1 is the least written. The speed
      // nibble is kept, so 0x85 becomes 0x81.
      const int depth = ((e.parameter & 15) + 2) / 4;
      Set(e, effect::kVibrato, (e.parameter & 0xF0) | (depth == 0 ? 1 : depth));
      out.asXm = true;
      break;
    }
    case effect::kVibrato:
      out.asXm = true;
      break;
    case effect::kArpeggio:
      warnings.add(
          "arpeggio (Jxy): Scream Tracker 3 steps through it by the tick's place in the row "
          "from the first, XM players counting down from the speed");
      break;
    case effect::kTremor:
      warnings.add(
          "tremor (Ixy): Scream Tracker 3 counts its phases on every tick across rows, XM "
          "players from the row's second tick");
      break;
    case effect::kMultiRetrigger:
      if ((e.parameter >> 4) == 6 || (e.parameter >> 4) == 14)
        warnings.add(
            "retrigger volume changes x 2/3 and x 3/2 (Q6y, QEy): XM players' are a little off");
      break;
    default:
      break;
  }
  return out;
}

}  // namespace brackleton::xm
