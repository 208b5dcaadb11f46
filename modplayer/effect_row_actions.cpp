// Row actions of the effects: run once, when the row is read, with the entry parameter.
#include <algorithm>
#include <atomic>

#include "modplayer/atomic_field.h"
#include "modplayer/channel_steps.h"
#include "modplayer/command_handlers.h"
#include "modplayer/envelope.h"
#include "modplayer/mix_glide.h"
#include "modplayer/module_format.h"

namespace brackleton {
namespace {

// A parameter of 0x1F therefore sets a speed of 31, while 0x20 sets a tempo of 32.
constexpr std::uint8_t kFirstTempo = 0x20;     // parameters from here on set the tempo
constexpr int kPortamentoPeriodsPerUnit = 16;  // period units per portamento parameter unit
constexpr int kExtraFineUnit = 4;
constexpr int kWaveformUnit = 4;  // vibrato and tremolo speed and depth units

int High(const ModulePlayer& player) {
  return player.entryParameter >> 4;
}
int Low(const ModulePlayer& player) {
  return player.entryParameter & 15;
}

// Keeps a non-zero parameter in `memory`.
void Remember(std::uint8_t& memory, std::uint8_t parameter) {
  if (parameter != 0) memory = parameter;
}

}  // namespace

// Fills a place that needs a row action when there is nothing to do on the row.
void NoAction(ModulePlayer&, Channel&) {}

// Splits the parameter into two semitone offsets after a fixed 0, so 0x47 gives 0, 4 and 7 for
// ArpeggioTick to cycle through. The step counter is left alone here.
void ArpeggioRow(ModulePlayer& player, Channel& channel) {
  // An arpeggio without offsets is turned into no effect at all.
  if (player.entryParameter == 0) channel.effectNumber = kNoEffect;
  channel.arpeggioOffsets[0] = 0;
  channel.arpeggioOffsets[1] = static_cast<std::uint8_t>(High(player));
  channel.arpeggioOffsets[2] = static_cast<std::uint8_t>(Low(player));
}

// A zero parameter keeps the earlier speed. A parameter of 3 stores 48 period units, which
// PortamentoUpTick subtracts on each ordinary tick.
void PortamentoUpRow(ModulePlayer& player, Channel& channel) {
  if (player.entryParameter != 0)
    channel.portamentoUpSpeed = kPortamentoPeriodsPerUnit * player.entryParameter;
}

// The downward speed has its own memory, so a zero here never picks up the last upward speed.
void PortamentoDownRow(ModulePlayer& player, Channel& channel) {
  if (player.entryParameter != 0) {
    channel.portamentoDownSpeed = kPortamentoPeriodsPerUnit * player.entryParameter;
  }
}

void TonePortamentoRow(ModulePlayer& player, Channel& channel) {
  if (player.entryParameter != 0) {
    channel.tonePortamentoSpeed = kPortamentoPeriodsPerUnit * player.entryParameter;
  }
}

// Each nibble is remembered on its own: 0x40 sets the speed to 16 and keeps the depth. The largest
// product, 4 * 15 = 60, fits the byte.
void VibratoRow(ModulePlayer& player, Channel& channel) {
  if (Low(player) != 0)
    channel.vibratoDepth = static_cast<std::uint8_t>(kWaveformUnit * Low(player));
  if (High(player) != 0) {
    channel.vibratoSpeed = static_cast<std::uint8_t>(kWaveformUnit * High(player));
  }
}

// The byte is remembered as a whole, so 0x30 after 0x04 replaces both nibbles.
void VolumeSlideRow(ModulePlayer& player, Channel& channel) {
  Remember(channel.volumeSlideMemory, player.entryParameter);
}

// Nibbles follow the same rule as in VibratoRow, but go to separate fields, so vibrato and tremolo
// do not disturb each other's settings.
void TremoloRow(ModulePlayer& player, Channel& channel) {
  if (Low(player) != 0)
    channel.tremoloDepth = static_cast<std::uint8_t>(kWaveformUnit * Low(player));
  if (High(player) != 0) {
    channel.tremoloSpeed = static_cast<std::uint8_t>(kWaveformUnit * High(player));
  }
}

void SetPanRow(ModulePlayer& player, Channel& channel) {
  SetPan(channel, player.entryParameter);
  GlideQuickly(channel);
}

// The row is reset to 0, so a pattern break read earlier on the same row loses its row number,
// while one read later still sets it.
void PositionJumpRow(ModulePlayer& player, Channel&) {
  player.jumpTarget = player.entryParameter;
  player.breakRow = 0;
}

// Volumes above kMaxVolume are cut to it instead of being refused.
void SetVolumeRow(ModulePlayer& player, Channel& channel) {
  SetVolume(channel, std::min<int>(player.entryParameter, kMaxVolume));
  GlideQuickly(channel);
}

void PatternBreakRow(ModulePlayer& player, Channel&) {
  // A jump already requested on this row keeps its target, and the break then only chooses the row
  // to enter there.
  if (player.jumpTarget == kNoJump) {
    player.jumpTarget = static_cast<std::int32_t>(player.orderPosition + 1);
  }
  // The nibbles are decimal digits: 0x25 means row 25, not 37.
  player.breakRow = static_cast<std::uint32_t>(10 * High(player) + Low(player));
}

// One parameter range serves two settings, and 0 changes neither of them.
void SetSpeedOrTempoRow(ModulePlayer& player, Channel&) {
  if (player.entryParameter >= kFirstTempo) {
    player.tempo = player.entryParameter;
  } else if (player.entryParameter != 0) {
    player.speed = player.entryParameter;
  }
}

void SetGlobalVolumeRow(ModulePlayer& player, Channel&) {
  // Limiting comes before the narrowing cast, and the result applies to the whole player, not to
  // this channel.
  player.globalVolume = static_cast<std::uint8_t>(std::min<int>(player.entryParameter, kMaxVolume));
  GlideGlobalQuickly(player);
}

// The memory belongs to the channel although the volume it slides belongs to the player, so two
// channels can slide it with different amounts.
void GlobalVolumeSlideRow(ModulePlayer& player, Channel& channel) {
  Remember(channel.globalVolumeSlideMemory, player.entryParameter);
}

// Key-off at tick, retrigger, note cut and note delay.
void TickArgumentRow(ModulePlayer& player, Channel& channel) {
  // Zero is stored like any other value, since these effects share the field and have no memory.
  channel.tickArgument = player.entryParameter;
}

void SetEnvelopePositionRow(ModulePlayer& player, Channel& channel) {
  // Without an instrument there is no record to read the envelopes from.
  if (channel.instrument == nullptr) return;
  SetEnvelopePosition(channel.instrument + instrument::kVolumeEnvelope, player.entryParameter,
                      channel.volumeEnvelopePoint, channel.volumeEnvelopeTick);
  SetEnvelopePosition(channel.instrument + instrument::kPanningEnvelope, player.entryParameter,
                      channel.panningEnvelopePoint, channel.panningEnvelopeTick);
}

void PanSlideRow(ModulePlayer& player, Channel& channel) {
  Remember(channel.panSlideMemory, player.entryParameter);
}

void MultiRetriggerRow(ModulePlayer& player, Channel& channel) {
  // Zero leaves the interval, the volume code and the running count as they are. Any other value
  // starts the count again: 0x63 means interval 3 and volume code 6.
  if (player.entryParameter == 0) return;
  channel.retriggerInterval = static_cast<std::uint8_t>(Low(player));
  channel.retriggerVolumeCode = static_cast<std::uint8_t>(High(player));
  channel.retriggerCounter = 0;
}

void SetSyncValueRow(ModulePlayer& player, Channel&) {
  // The main thread reads the sync value while the song plays.
  AtomicField<std::uint8_t>(player.syncValue)
      .store(player.entryParameter, std::memory_order_relaxed);
}

// 0x31 gives an on time of 4 and a cycle of 6, so TremorTick leaves four positions audible and
// mutes two. A zero parameter lets the running cycle go on.
void TremorRow(ModulePlayer& player, Channel& channel) {
  if (player.entryParameter == 0) return;
  channel.tremorOnTime = static_cast<std::uint8_t>(High(player) + 1);
  channel.tremorCycle = static_cast<std::uint8_t>(High(player) + 1 + Low(player) + 1);
  channel.tremorPosition = 0;
}

// The high nibble picks the direction and the low one the amount: 0x13 lowers the period by 12,
// once for the row. Other high nibbles do nothing.
void ExtraFinePortamentoRow(ModulePlayer& player, Channel& channel) {
  const auto lo = static_cast<std::uint8_t>(Low(player));
  switch (High(player)) {
    case 1:
      Remember(channel.extraFineUpMemory, lo);
      // The sum is formed in 64 bits, so it cannot overflow before ClampWide limits it.
      SetPeriod(channel, ClampWide(player, std::int64_t{channel.period} -
                                               kExtraFineUnit * channel.extraFineUpMemory));
      break;
    case 2:
      Remember(channel.extraFineDownMemory, lo);
      SetPeriod(channel, ClampWide(player, std::int64_t{channel.period} +
                                               kExtraFineUnit * channel.extraFineDownMemory));
      break;
    default:
      break;
  }
}

void FinePortamentoUpRow(ModulePlayer& player, Channel& channel) {
  // Remembering comes first, so a zero parameter repeats the last amount.
  Remember(channel.finePortamentoUpMemory, player.entryParameter);
  SetPeriod(channel,
            ClampWide(player, std::int64_t{channel.period} -
                                  kPortamentoPeriodsPerUnit * channel.finePortamentoUpMemory));
}

void FinePortamentoDownRow(ModulePlayer& player, Channel& channel) {
  Remember(channel.finePortamentoDownMemory, player.entryParameter);
  SetPeriod(channel,
            ClampWide(player, std::int64_t{channel.period} +
                                  kPortamentoPeriodsPerUnit * channel.finePortamentoDownMemory));
}

void GlissandoRow(ModulePlayer& player, Channel& channel) {
  channel.glissando = player.entryParameter;
}

void VibratoWaveformRow(ModulePlayer& player, Channel& channel) {
  // Only the two lowest bits count, so a parameter of 5 selects waveform 1.
  channel.vibratoWaveform = player.entryParameter & 3;
}

void PatternLoopRow(ModulePlayer& player, Channel& channel) {
  const unsigned times = player.entryParameter;
  // Parameter 0 marks this row as the loop start. Other values are the number of jumps back to it.
  if (times == 0) {
    channel.patternLoopRow = static_cast<std::uint8_t>(player.row);
    return;
  }
  // Counted wide, so a parameter of 255 still ends after 255 repeats.
  const unsigned count = channel.patternLoopCount + 1u;
  // With a parameter of 2 the counts 1 and 2 jump back and 3 falls through, so the section is
  // heard three times.
  if (count <= times) {
    channel.patternLoopCount = static_cast<std::uint8_t>(count);
    player.breakRow = channel.patternLoopRow;
    // Jumping to the current order keeps the loop inside the pattern being played.
    player.jumpTarget = static_cast<std::int32_t>(player.orderPosition);
    player.loopJumpPending = 1;
  } else {
    channel.patternLoopCount = 0;
    // The start moves past the finished loop, so a later loop without its own start does not run
    // back into this one.
    channel.patternLoopRow = static_cast<std::uint8_t>(player.row + 1);
  }
}

void TremoloWaveformRow(ModulePlayer& player, Channel& channel) {
  channel.tremoloWaveform = player.entryParameter & 3;
}

void SetCoarsePanRow(ModulePlayer& player, Channel& channel) {
  SetPan(channel, kPanNibbleUnit * player.entryParameter);
  GlideQuickly(channel);
}

void FineVolumeUpRow(ModulePlayer& player, Channel& channel) {
  Remember(channel.fineVolumeUpMemory, player.entryParameter);
  // The addition is done in int and limited before it is stored, so it cannot wrap.
  SetVolume(channel, std::min(channel.volume + channel.fineVolumeUpMemory, kMaxVolume));
}

void FineVolumeDownRow(ModulePlayer& player, Channel& channel) {
  Remember(channel.fineVolumeDownMemory, player.entryParameter);
  SetVolume(channel, std::max(channel.volume - channel.fineVolumeDownMemory, 0));
}

void PatternDelayRow(ModulePlayer& player, Channel&) {
  // The field is the player's, so the last channel to set it on a row wins, even with 0.
  player.patternDelay = player.entryParameter;
}

}  // namespace brackleton
