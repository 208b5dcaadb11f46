// Row and tick actions of XM's command table that differ from the MXM rules' ones.
#include <algorithm>

#include "modplayer/channel_steps.h"
#include "modplayer/command_handlers.h"
#include "modplayer/effect_numbers.h"
#include "modplayer/envelope.h"
#include "modplayer/mix_glide.h"
#include "modplayer/module_format.h"
#include "modplayer/xm_command_handlers.h"
#include "modplayer/xm_note_trigger.h"

namespace brackleton {
namespace {

constexpr int kPanColumnUnit = 16;  // a volume-column pan x is x x 16
constexpr std::uint8_t kTremorOn = 0x80;
constexpr unsigned kArpeggioSteps = 3;

// Code 6 under these rules; the rest as every tracker's.
int XmRetriggerVolume(unsigned code, int v) {
  return code == 6 ? (v >> 1) + (v >> 3) + (v >> 4) : RetriggerVolume(code, v);
}

// The sample from its start again; a one-shot sample that has ended sounds again too.
void RestartVoice(Channel& channel) {
  channel.pendingStart = 0;
  if (channel.sampleData != nullptr) channel.active = 1;
}

}  // namespace

void XmKeyOffTick(ModulePlayer& player, Channel& channel) {
  if (OrdinaryTick(player) && player.tickCounter == channel.tickArgument) XmKeyOff(channel);
}

// ED0 is nothing, on a pattern delay's repeated rows too.
void XmNoteDelayTick(ModulePlayer& player, Channel& channel) {
  if (OrdinaryTick(player) && channel.tickArgument != 0 &&
      player.tickCounter == channel.tickArgument)
    RunXmDelayedCell(player, channel);
}

void XmColumnPanRow(ModulePlayer& player, Channel& channel) {
  SetPan(channel, kPanColumnUnit * (player.entryVolume & 15));
  GlideQuickly(channel);
}

// The parameter is kept, and the count goes on from where it was: neither a new parameter
// nor a note starts the phases again (an instrument number does).
void XmTremorRow(ModulePlayer& player, Channel& channel) {
  if (player.entryParameter != 0)
    XmStateOf(player, channel).tremorParameter = player.entryParameter;
}

// On the ticks after the row's first: on for x + 1 ticks, off for y + 1; the last phase
// stays after the effect ends.
void XmTremorTick(ModulePlayer& player, Channel& channel) {
  if (!OrdinaryTick(player)) return;
  ModulePlayer::XmChannel& xm = XmStateOf(player, channel);
  const std::uint8_t phase = xm.tremorCount & kTremorOn;
  std::uint8_t left = xm.tremorCount & 0x7F;
  if (left == 0) {
    const std::uint8_t on = phase ^ kTremorOn;
    left = static_cast<std::uint8_t>(on ? xm.tremorParameter >> 4 : xm.tremorParameter & 15);
    xm.tremorCount = static_cast<std::uint8_t>(on | left);
  } else {
    xm.tremorCount = static_cast<std::uint8_t>(phase | (left - 1));
  }
  xm.tremorMuted = (xm.tremorCount & kTremorOn) == 0;
}

// The step from the tick's place in the row, counted down from the speed: at speed 5 the
// note, + x, the note, + y, + x.
void XmArpeggioTick(ModulePlayer& player, Channel& channel) {
  channel.arpeggioStep = static_cast<std::uint8_t>(
      player.tickCounter == 0 ? 0 : (player.speed - player.tickCounter) % kArpeggioSteps);
  ArpeggioTick(player, channel);
}

// XM's vibrato moves by the whole speed a tick, twice the MXM rules' rate.
void XmVibratoTick(ModulePlayer& player, Channel& channel) {
  VibratoStep(player, channel);
  if (OrdinaryTick(player)) {
    channel.vibratoPosition =
        static_cast<std::uint8_t>(channel.vibratoPosition + channel.vibratoSpeed / 2);
  }
}

void XmVibratoVolumeSlideTick(ModulePlayer& player, Channel& channel) {
  XmVibratoTick(player, channel);
  VolumeSlideStep(player, channel);
}

// EC0 cuts on the row's first tick.
void XmNoteCutTick(ModulePlayer& player, Channel& channel) {
  if (player.tickCounter == channel.tickArgument &&
      (OrdinaryTick(player) || channel.tickArgument == 0))
    SetVolume(channel, 0);
}

// Pxy: x slides right, y left.
void XmPanSlideTick(ModulePlayer& player, Channel& channel) {
  const int m = channel.panSlideMemory;
  int p = channel.pan;
  if (OrdinaryTick(player)) p = (m >> 4) ? std::min(p + (m >> 4), kMaxPan) : std::max(p - m, 0);
  SetPan(channel, p);
}

// A volume-column pan slide left by 0 pans hard left, as XM players do.
void XmColumnPanSlideLeftTick(ModulePlayer& player, Channel& channel) {
  int p = channel.pan;
  if (OrdinaryTick(player)) {
    p = channel.volumeColumnSlideAmount == 0 ? 0 : std::max(p - channel.volumeColumnSlideAmount, 0);
  }
  SetPan(channel, p);
}

// Lxx moves the panning envelope only when the volume envelope has a sustain point.
void XmSetEnvelopePositionRow(ModulePlayer& player, Channel& channel) {
  if (channel.instrument == nullptr) return;
  const std::uint8_t* volume = channel.instrument + instrument::kVolumeEnvelope;
  SetEnvelopePosition(volume, player.entryParameter, channel.volumeEnvelopePoint,
                      channel.volumeEnvelopeTick);
  if (volume[envelope::kSustainPoint] == envelope::kNone) return;
  SetEnvelopePosition(channel.instrument + instrument::kPanningEnvelope, player.entryParameter,
                      channel.panningEnvelopePoint, channel.panningEnvelopeTick);
}

// E4x and E7x keep bit 2 as well: a note then leaves the wave's position alone.
void XmVibratoWaveformRow(ModulePlayer& player, Channel& channel) {
  channel.vibratoWaveform = player.entryParameter & 7;
}

void XmTremoloWaveformRow(ModulePlayer& player, Channel& channel) {
  channel.tremoloWaveform = player.entryParameter & 7;
}

// E6x: x more plays of the rows from the channel's E60; the count is kept when a break or
// a jump leaves the loop, and nothing moves the loop's row but E60.
void XmPatternLoopRow(ModulePlayer& player, Channel& channel) {
  const unsigned times = player.entryParameter & 15;
  if (times == 0) {
    channel.patternLoopRow = static_cast<std::uint8_t>(player.row);
    return;
  }
  if (channel.patternLoopCount == 0) {
    channel.patternLoopCount = static_cast<std::uint8_t>(times);
  } else if (--channel.patternLoopCount == 0) {
    return;
  }
  player.breakRow = channel.patternLoopRow;
  player.loopJumpPending = 1;
}

// Nibbles are kept apart; the count is not reset.
void XmMultiRetriggerRow(ModulePlayer& player, Channel& channel) {
  if ((player.entryParameter & 15) != 0) channel.retriggerInterval = player.entryParameter & 15;
  if ((player.entryParameter >> 4) != 0) channel.retriggerVolumeCode = player.entryParameter >> 4;
}

// Restarts after `interval` counted ticks; the row's first tick counts only when the row has
// no volume command. Each restart changes the volume, then applies the row's set-volume or
// set-pan again.
void XmMultiRetriggerTick(ModulePlayer& player, Channel& channel) {
  if (!OrdinaryTick(player) && channel.volumeCommand != 0) return;
  ModulePlayer::XmChannel& xm = XmStateOf(player, channel);
  const unsigned counted = xm.retriggerCount + 1u;
  if (counted < channel.retriggerInterval) {
    xm.retriggerCount = static_cast<std::uint8_t>(counted);
    return;
  }
  xm.retriggerCount = 0;
  SetVolume(channel, std::clamp(XmRetriggerVolume(channel.retriggerVolumeCode, channel.volume), 0,
                                kMaxVolume));
  const std::uint8_t volume = xm.rowVolume;
  if (volume >= volume_column::kSetVolume && volume <= volume_column::kSetVolume + kMaxVolume) {
    SetVolume(channel, volume - volume_column::kSetVolume);
  } else if ((volume & 0xF0) == volume_column::kSetPan) {
    SetPan(channel, kPanColumnUnit * (volume & 15));
  }
  RestartVoice(channel);
}

// E9x restarts the note and the instrument on the ticks after the row's first that x
// divides; a note on the row starts it there itself.
void XmRetriggerTick(ModulePlayer& player, Channel& channel) {
  if (!OrdinaryTick(player) || channel.tickArgument == 0 ||
      player.tickCounter % channel.tickArgument != 0)
    return;
  RestartVoice(channel);
  if (channel.instrument != nullptr) RestartInstrument(player, channel);
}

}  // namespace brackleton
