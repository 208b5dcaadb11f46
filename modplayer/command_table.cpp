#include "modplayer/command_handlers.h"
#include "modplayer/commands.h"
#include "modplayer/effect_numbers.h"
#include "modplayer/mod_command_handlers.h"
#include "modplayer/s3m_command_handlers.h"
#include "modplayer/xm_command_handlers.h"

namespace brackleton {
namespace {

constexpr CommandTableEntries kMxmCommands = {
    // Effect row actions, 0x00..0x33.
    ArpeggioRow,             // 0x00 arpeggio
    PortamentoUpRow,         // 0x01 portamento up
    PortamentoDownRow,       // 0x02 portamento down
    TonePortamentoRow,       // 0x03 tone portamento
    VibratoRow,              // 0x04 vibrato
    VolumeSlideRow,          // 0x05 tone portamento and volume slide
    VolumeSlideRow,          // 0x06 vibrato and volume slide
    TremoloRow,              // 0x07 tremolo
    SetPanRow,               // 0x08 set pan
    NoAction,                // 0x09 sample offset (the note trigger applies it)
    VolumeSlideRow,          // 0x0A volume slide
    PositionJumpRow,         // 0x0B position jump
    SetVolumeRow,            // 0x0C set volume
    PatternBreakRow,         // 0x0D pattern break
    NoAction,                // 0x0E
    SetSpeedOrTempoRow,      // 0x0F set speed or tempo
    SetGlobalVolumeRow,      // 0x10 set global volume
    GlobalVolumeSlideRow,    // 0x11 global volume slide
    NoAction,                // 0x12
    NoAction,                // 0x13
    TickArgumentRow,         // 0x14 key-off at tick
    SetEnvelopePositionRow,  // 0x15 set envelope position
    NoAction,                // 0x16
    NoAction,                // 0x17
    NoAction,                // 0x18
    PanSlideRow,             // 0x19 pan slide
    NoAction,                // 0x1A
    MultiRetriggerRow,       // 0x1B multi-retrigger
    SetSyncValueRow,         // 0x1C set sync value
    TremorRow,               // 0x1D tremor
    NoAction,                // 0x1E
    NoAction,                // 0x1F
    SetSyncValueRow,         // 0x20 set sync value
    ExtraFinePortamentoRow,  // 0x21 extra-fine portamento up (1x) or down (2x)
    NoAction,                // 0x22
    NoAction,                // 0x23
    NoAction,                // 0x24 extended 0
    FinePortamentoUpRow,     // 0x25 fine portamento up
    FinePortamentoDownRow,   // 0x26 fine portamento down
    GlissandoRow,            // 0x27 glissando control
    VibratoWaveformRow,      // 0x28 vibrato waveform
    NoAction,                // 0x29 extended 5
    PatternLoopRow,          // 0x2A pattern loop
    TremoloWaveformRow,      // 0x2B tremolo waveform
    SetCoarsePanRow,         // 0x2C set coarse pan
    TickArgumentRow,         // 0x2D retrigger
    FineVolumeUpRow,         // 0x2E fine volume up
    FineVolumeDownRow,       // 0x2F fine volume down
    TickArgumentRow,         // 0x30 note cut at tick
    TickArgumentRow,         // 0x31 note delay
    PatternDelayRow,         // 0x32 pattern delay
    SetSyncValueRow,         // 0x33 set sync value

    // Effect tick actions, 0x34 + effect.
    ArpeggioTick,                   // 0x00 arpeggio
    PortamentoUpTick,               // 0x01 portamento up
    PortamentoDownTick,             // 0x02 portamento down
    TonePortamentoTick,             // 0x03 tone portamento
    VibratoTick,                    // 0x04 vibrato
    TonePortamentoVolumeSlideTick,  // 0x05 tone portamento and volume slide
    VibratoVolumeSlideTick,         // 0x06 vibrato and volume slide
    TremoloTick,                    // 0x07 tremolo
    NoAction,                       // 0x08 set pan
    NoAction,                       // 0x09 sample offset
    VolumeSlideTick,                // 0x0A volume slide
    NoAction,                       // 0x0B position jump
    NoAction,                       // 0x0C set volume
    NoAction,                       // 0x0D pattern break
    NoAction,                       // 0x0E
    NoAction,                       // 0x0F set speed or tempo
    NoAction,                       // 0x10 set global volume
    GlobalVolumeSlideTick,          // 0x11 global volume slide
    NoAction,                       // 0x12
    NoAction,                       // 0x13
    KeyOffTick,                     // 0x14 key-off at tick
    NoAction,                       // 0x15 set envelope position
    NoAction,                       // 0x16
    NoAction,                       // 0x17
    NoAction,                       // 0x18
    PanSlideTick,                   // 0x19 pan slide
    NoAction,                       // 0x1A
    MultiRetriggerTick,             // 0x1B multi-retrigger
    NoAction,                       // 0x1C set sync value
    TremorTick,                     // 0x1D tremor
    NoAction,                       // 0x1E
    NoAction,                       // 0x1F
    NoAction,                       // 0x20 set sync value
    NoAction,                       // 0x21 extra-fine portamento
    NoAction,                       // 0x22
    NoAction,                       // 0x23
    NoAction,                       // 0x24 extended 0
    NoAction,                       // 0x25 fine portamento up
    NoAction,                       // 0x26 fine portamento down
    NoAction,                       // 0x27 glissando control
    NoAction,                       // 0x28 vibrato waveform
    NoAction,                       // 0x29 extended 5
    NoAction,                       // 0x2A pattern loop
    NoAction,                       // 0x2B tremolo waveform
    NoAction,                       // 0x2C set coarse pan
    RetriggerTick,                  // 0x2D retrigger
    NoAction,                       // 0x2E fine volume up
    NoAction,                       // 0x2F fine volume down
    NoteCutTick,                    // 0x30 note cut at tick
    NoteDelayTick,                  // 0x31 note delay
    NoAction,                       // 0x32 pattern delay
    NoAction,                       // 0x33 set sync value

    // Volume-column row actions, 0x68 + command.
    NoAction,                 // 0x0 none
    ColumnVolume0Row,         // 0x1 set volume 0..15
    ColumnVolume16Row,        // 0x2 set volume 16..31
    ColumnVolume32Row,        // 0x3 set volume 32..47
    ColumnVolume48Row,        // 0x4 set volume 48..63
    ColumnVolume64Row,        // 0x5 set volume 64
    ColumnSlideAmountRow,     // 0x6 volume slide down
    ColumnSlideAmountRow,     // 0x7 volume slide up
    ColumnFineVolumeDownRow,  // 0x8 fine volume down
    ColumnFineVolumeUpRow,    // 0x9 fine volume up
    ColumnVibratoSpeedRow,    // 0xA vibrato speed
    ColumnVibratoDepthRow,    // 0xB vibrato
    ColumnPanRow,             // 0xC set pan
    ColumnSlideAmountRow,     // 0xD pan slide left
    ColumnSlideAmountRow,     // 0xE pan slide right
    ColumnTonePortamentoRow,  // 0xF tone portamento

    // Volume-column tick actions, 0x78 + command.
    NoAction,                   // 0x0 none
    NoAction,                   // 0x1 set volume 0..15
    NoAction,                   // 0x2 set volume 16..31
    NoAction,                   // 0x3 set volume 32..47
    NoAction,                   // 0x4 set volume 48..63
    NoAction,                   // 0x5 set volume 64
    ColumnVolumeSlideDownTick,  // 0x6 volume slide down
    ColumnVolumeSlideUpTick,    // 0x7 volume slide up
    NoAction,                   // 0x8 fine volume down
    NoAction,                   // 0x9 fine volume up
    NoAction,                   // 0xA vibrato speed
    VibratoTick,                // 0xB vibrato
    NoAction,                   // 0xC set pan
    ColumnPanSlideLeftTick,     // 0xD pan slide left
    ColumnPanSlideRightTick,    // 0xE pan slide right
    TonePortamentoTick,         // 0xF tone portamento
};

// XM's rules: the MXM table with the actions XM gives another meaning.
constexpr CommandTableEntries XmCommands() {
  CommandTableEntries t = kMxmCommands;
  t[kEffectTickAction + effect::kKeyOffAtTick] = XmKeyOffTick;
  t[kEffectTickAction + effect::kNoteDelay] = XmNoteDelayTick;
  t[kEffectRowAction + effect::kTremor] = XmTremorRow;
  t[kEffectTickAction + effect::kTremor] = XmTremorTick;
  t[kEffectRowAction + effect::kMultiRetrigger] = XmMultiRetriggerRow;
  t[kEffectTickAction + effect::kMultiRetrigger] = XmMultiRetriggerTick;
  t[kEffectTickAction + effect::kRetrigger] = XmRetriggerTick;
  t[kEffectRowAction + effect::kPatternLoop] = XmPatternLoopRow;
  t[kEffectRowAction + effect::kSetEnvelopePosition] = XmSetEnvelopePositionRow;
  t[kEffectRowAction + effect::kVibratoWaveform] = XmVibratoWaveformRow;
  t[kEffectRowAction + effect::kTremoloWaveform] = XmTremoloWaveformRow;
  t[kEffectTickAction + effect::kArpeggio] = XmArpeggioTick;
  t[kEffectTickAction + effect::kVibrato] = XmVibratoTick;
  t[kEffectTickAction + effect::kVibratoVolumeSlide] = XmVibratoVolumeSlideTick;
  t[kEffectTickAction + effect::kNoteCutAtTick] = XmNoteCutTick;
  t[kEffectTickAction + effect::kPanSlide] = XmPanSlideTick;
  t[kVolumeTickAction + (volume_column::kVibrato >> 4)] = XmVibratoTick;
  t[kVolumeTickAction + (volume_column::kPanSlideLeft >> 4)] = XmColumnPanSlideLeftTick;
  t[kVolumeRowAction + (volume_column::kSetPan >> 4)] = XmColumnPanRow;
  return t;
}

constexpr CommandTableEntries kXmCommands = XmCommands();

// ProTracker's rules: XM's table with the actions ProTracker gives another meaning.
constexpr CommandTableEntries ModCommands() {
  CommandTableEntries t = kXmCommands;
  t[kEffectRowAction + effect::kSetSpeedOrTempo] = ModSetSpeedOrTempoRow;
  t[kEffectRowAction + effect::kSetFinetune] = ModSetFinetuneRow;
  t[kEffectTickAction + effect::kArpeggio] = ModArpeggioTick;
  t[kEffectTickAction + effect::kPortamentoUp] = ModPortamentoUpTick;
  t[kEffectTickAction + effect::kPortamentoDown] = ModPortamentoDownTick;
  t[kEffectRowAction + effect::kFinePortamentoUp] = ModFinePortamentoUpRow;
  t[kEffectRowAction + effect::kFinePortamentoDown] = ModFinePortamentoDownRow;
  t[kEffectTickAction + effect::kVibrato] = ModVibratoTick;
  t[kEffectTickAction + effect::kVibratoVolumeSlide] = ModVibratoVolumeSlideTick;
  t[kEffectTickAction + effect::kTremolo] = ModTremoloTick;
  return t;
}

constexpr CommandTableEntries kModCommands = ModCommands();

// Scream Tracker 3's rules: the MXM table with its own slides, speed, tempo, arpeggio and
// retrigger, and its three commands on numbers the MXM rules leave idle.
constexpr CommandTableEntries S3mCommands() {
  CommandTableEntries t = kMxmCommands;
  t[kEffectRowAction + effect::kS3mSetSpeed] = S3mSetSpeedRow;
  t[kEffectRowAction + effect::kSetSpeedOrTempo] = S3mTempoRow;
  t[kEffectRowAction + effect::kS3mTempoSlide] = TickArgumentRow;
  t[kEffectTickAction + effect::kS3mTempoSlide] = S3mTempoSlideTick;
  t[kEffectRowAction + effect::kS3mFineVibrato] = S3mFineVibratoRow;
  t[kEffectTickAction + effect::kS3mFineVibrato] = XmVibratoTick;
  t[kEffectTickAction + effect::kVibrato] = XmVibratoTick;
  t[kEffectRowAction + effect::kVolumeSlide] = S3mVolumeSlideRow;
  t[kEffectRowAction + effect::kVibratoVolumeSlide] = S3mVolumeSlideRow;
  t[kEffectRowAction + effect::kTonePortamentoVolumeSlide] = S3mVolumeSlideRow;
  t[kEffectTickAction + effect::kVolumeSlide] = S3mVolumeSlideTick;
  t[kEffectTickAction + effect::kVibratoVolumeSlide] = S3mVibratoVolumeSlideTick;
  t[kEffectTickAction + effect::kTonePortamentoVolumeSlide] = S3mTonePortamentoVolumeSlideTick;
  t[kEffectRowAction + effect::kPortamentoUp] = S3mPortamentoUpRow;
  t[kEffectRowAction + effect::kPortamentoDown] = S3mPortamentoDownRow;
  t[kEffectTickAction + effect::kArpeggio] = S3mArpeggioTick;
  t[kEffectRowAction + effect::kMultiRetrigger] = S3mRetriggerRow;
  t[kEffectTickAction + effect::kMultiRetrigger] = S3mRetriggerTick;
  t[kEffectRowAction + effect::kTremor] = S3mTremorRow;
  t[kEffectTickAction + effect::kTremor] = S3mTremorTick;
  t[kEffectTickAction + effect::kTremolo] = S3mTremoloTick;
  return t;
}

constexpr CommandTableEntries kS3mCommands = S3mCommands();

}  // namespace

const CommandTableEntries& CommandTable = kMxmCommands;
const CommandTableEntries& XmCommandTable = kXmCommands;
const CommandTableEntries& ModCommandTable = kModCommands;
const CommandTableEntries& S3mCommandTable = kS3mCommands;

const CommandHandler* CommandTableFor(std::uint8_t rules) {
  if (rules == kRulesXm) return kXmCommands.data();
  if (rules == kRulesMod) return kModCommands.data();
  if (rules == kRulesS3m) return kS3mCommands.data();
  return kMxmCommands.data();
}

void DispatchCommand(ModulePlayer& player, Channel& channel, unsigned index) {
  if (index < kCommandCount) player.commandTable[index](player, channel);
}

}  // namespace brackleton
