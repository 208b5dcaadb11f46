#pragma once
// The replayer's whole state: one plain record per player, 32 channel records inside it.
// Every entry point takes the player explicitly; nothing of the replayer is global.
// Threads: after StartPlayback the audio thread owns the record. The main thread touches only
// `playing`, `masterVolume`, `mutedChannels`, `syncValue` and `playPosition`, through AtomicField
// (see player_interface.h); `playing` is published last with release and read first with acquire.
#include <cstddef>
#include <cstdint>

#include "modplayer/mix_path.h"
#include "modplayer/module_format.h"

namespace brackleton {

inline constexpr int kChannelCount = kMaxChannels;  // channel records, whatever the module uses

// Voice flag beside the sample flags: set and cleared only by the mixer.
inline constexpr std::uint8_t kBackwards = 0x20;

inline constexpr std::uint32_t kNoPendingStart = 0xFFFFFFFF;
// Voice positions are samples in 48.16 fixed point; steps are 6.10, so every position lies
// on a 1/1024-sample grid and the 16 fraction bits hold it exactly.
inline constexpr int kPositionFractionBits = 16;
inline constexpr int kStepFractionBits = 10;
// Tick sample counter: samples in 1/256 sample.
inline constexpr std::uint32_t kTickCounterOne = 256;
inline constexpr std::uint8_t kNoEffect = 0xFF;
inline constexpr std::int32_t kNoJump = -1;
inline constexpr std::uint16_t kFullFade = 32768;
inline constexpr int kMaxVolume = 64;      // channel, sample and global volumes run 0..64
inline constexpr int kMaxPan = 255;        // pans run 0 left .. 255 right
inline constexpr int kPanNibbleUnit = 17;  // a pan given as a nibble: 15 x 17 = 255

// The module header with its offset tables turned into addresses (null where the offset is 0).
struct ModuleHeader {
  std::uint32_t songLength;       // valid order list entries, 1..256
  std::uint32_t restartPosition;  // order to continue at when the list runs out
  std::uint32_t channelCount;     // channels the patterns use, 1..32
  std::uint32_t patternCount;
  std::uint32_t instrumentCount;  // highest valid instrument number
  std::uint8_t initialSpeed;      // ticks per row
  std::uint8_t initialTempo;      // beats per minute
  std::uint16_t flags;            // kLinearPeriods, kKeepChannelPan, kDeltaCoded (as loaded)
  std::uint32_t sampleDataOffset;
  std::uint32_t sampleData8Size;    // bytes of 8-bit data
  std::uint32_t sampleData16Count;  // 16-bit values after the 8-bit data
  std::int32_t lowestPeriod;
  std::int32_t highestPeriod;
  std::uint8_t channelPans[32];  // 0 left, 128 centre, 255 right
  std::uint8_t orderList[256];
  const std::uint8_t* instruments[128];  // instrument n at [n - 1]
  const std::uint8_t* patterns[256];
  const std::uint8_t* sampleData[2048];  // first sample value of data item k
};

// The note a new one cut off under the XM rules: it plays on where it was, fading to silence
// over a quick glide while the new note glides in (mix_glide.h). Set and cleared by the mixer.
struct FadingVoice {
  std::uint8_t active;
  const std::uint8_t* sampleData;
  std::uint32_t end;
  std::uint32_t loopStart;
  std::uint8_t flags;
  std::uint16_t step;
  std::int64_t position;
  std::int32_t glideGains[2];  // left, right, in 1/4096 of a gain, as of the last frame mixed
  std::int32_t glideSteps[2];  // added each frame
  std::uint32_t glideFrames;   // frames left until silence
};

struct Channel {
  // Voice: filled by the note trigger, step/volume/pan written once a tick, position moved by
  // the mixer.
  std::uint8_t active;             // 1 while the voice sounds
  const std::uint8_t* sampleData;  // first sample value
  std::uint32_t end;               // first position not played (loop start while backwards)
  std::uint32_t loopStart;         // loop end while backwards
  std::uint8_t flags;              // kSample16Bit, kForwardLoop, kPingPongLoop, kBackwards
  std::uint32_t pendingStart;      // restart position for the next mix, kNoPendingStart if none
  std::uint16_t step;              // samples per output frame, 6.10 fixed point, bit 0 clear
  std::uint16_t finalVolume;       // 0..128
  std::uint8_t finalPan;           // 0 left .. 255 right
  std::int64_t position;           // play position, kPositionFractionBits fixed point;
                                   // signed so a backwards voice can pass sample 0

  std::uint8_t volume;             // 0..64
  std::uint8_t workingVolume;      // this tick's volume
  std::uint8_t pan;                // 0..255
  std::uint8_t workingPan;         // this tick's pan
  std::int32_t period;             // larger is lower
  std::int32_t workingPeriod;      // this tick's period
  std::uint8_t instrumentNumber;   // 1-based, 0 none
  const std::uint8_t* instrument;  // record of the instrument last started with a note
  std::int16_t relativePitch;      // 1/256 semitone, of the playing sample
  std::uint8_t rateShift;          // the playing sample's sample::kRateShift, 0 under MXM rules
  std::uint8_t keyHeld;            // 0 after key-off
  std::uint16_t fadeLevel;         // kFullFade at note start
  std::uint8_t autoVibratoPosition;
  std::uint8_t autoVibratoSweepCounter;
  std::uint32_t volumeEnvelopePoint;
  std::uint16_t volumeEnvelopeTick;  // ticks spent in the current segment
  std::uint32_t panningEnvelopePoint;
  std::uint16_t panningEnvelopeTick;
  std::uint8_t sampleVolume;   // default volume of the last sample started with an instrument
  std::uint8_t samplePan;      // its default pan
  std::uint8_t effectNumber;   // 0x00..0x33, kNoEffect
  std::uint8_t volumeCommand;  // 0..15
  std::int32_t tonePortamentoTarget;  // period
  std::uint32_t tonePortamentoSpeed;  // period units per tick
  std::uint8_t volumeSlideMemory;
  std::uint8_t globalVolumeSlideMemory;
  std::uint8_t volumeColumnSlideAmount;  // kept even when 0
  std::uint8_t panSlideMemory;
  std::uint8_t fineVolumeUpMemory;
  std::uint8_t fineVolumeDownMemory;
  std::uint32_t portamentoUpSpeed;  // period units per tick
  std::uint32_t portamentoDownSpeed;
  std::uint8_t finePortamentoUpMemory;
  std::uint8_t finePortamentoDownMemory;
  std::uint8_t extraFineUpMemory;
  std::uint8_t extraFineDownMemory;
  std::uint8_t vibratoSpeed;  // 4 x the speed nibble
  std::uint8_t vibratoPosition;
  std::uint8_t vibratoWaveform;  // 0..3
  std::uint8_t vibratoDepth;     // 4 x the depth nibble
  std::uint8_t tremoloSpeed;
  std::uint8_t tremoloPosition;
  std::uint8_t tremoloWaveform;
  std::uint8_t tremoloDepth;
  std::uint8_t patternLoopCount;
  std::uint8_t patternLoopRow;
  std::uint8_t arpeggioStep;        // 0, 1, 2
  std::uint8_t arpeggioOffsets[3];  // semitones
  std::uint8_t tickArgument;        // key-off, retrigger, note cut, note delay
  std::uint8_t retriggerCounter;
  std::uint8_t retriggerInterval;
  std::uint8_t retriggerVolumeCode;
  std::uint8_t lastNote;
  std::uint8_t sampleOffsetMemory;
  std::uint8_t glissando;
  std::uint8_t tremorPosition;
  std::uint8_t tremorCycle;
  std::uint8_t tremorOnTime;

  // Glides under the XM rules (mix_glide.h), kept by the mixer; rules 0 never touch them.
  std::int32_t glideGains[2];  // left, right, in 1/4096 of a gain, as of the last frame mixed
  std::int32_t glideSteps[2];  // added each frame while glideFrames runs
  std::uint32_t glideFrames;   // frames left in the glide toward this tick's gains
  std::uint8_t quickGlide;     // a set volume or pan since the last tick: glide quickly
  // What the voice played at the end of the last mix, for the note a new one cuts off.
  std::uint8_t mixedActive;
  const std::uint8_t* mixedSampleData;
  std::uint32_t mixedEnd;
  std::uint32_t mixedLoopStart;
  std::uint8_t mixedFlags;
  std::uint16_t mixedStep;
  FadingVoice fading;
};

struct ModulePlayer {
  std::uint8_t globalVolume;  // 0..64
  std::uint8_t masterVolume;  // 0..64, 64 after LoadModule; main thread writes (AtomicField)
  std::uint8_t syncValue;     // last sync effect parameter; main thread reads (AtomicField)
  // Bit c silences channel c in the mix while the song plays it on as ever (a player's mute
  // keys, one stem at a time); 0 after LoadModule. Main thread writes (AtomicField).
  std::uint32_t mutedChannels;
  // 64 less channel c's volume 0..64, which scales its final volume each tick; 0 (unity)
  // after LoadModule. Audio thread only: the library hands it over at a tick's start.
  std::uint8_t channelAttenuation[kChannelCount];
  std::uint8_t tickCounter;  // tick within the row
  std::uint8_t speed;        // ticks per row
  std::uint8_t newRow;       // 1 on the tick a row was read
  // 1 on the tick whose row starts an order: reached by the previous order's end, a jump or a
  // break (into the order playing too), not by a pattern loop's jump back.
  std::uint8_t enteredOrder;
  std::uint8_t loopJumpPending;         // 1 while the pending jump is a pattern loop's
  std::uint32_t row;                    // row being played in the order
  const std::uint8_t* rowReadPosition;  // next packed row
  std::uint32_t rowCount;
  std::uint32_t orderPosition;  // entry of the order list being played
  // The order position in bits 16..31 and the row in bits 0..15, written once a row is read,
  // so the main thread reads the pair as one value (AtomicField).
  std::uint32_t playPosition;
  std::int32_t jumpTarget;  // kNoJump when none is pending
  std::uint32_t breakRow;
  std::uint8_t patternDelay;
  std::uint8_t entryNote;
  std::uint8_t entryInstrument;
  std::uint8_t entryVolume;
  std::uint8_t entryEffect;
  std::uint8_t entryParameter;
  std::uint8_t delayedTrigger;      // 1 while note delay triggers a note
  std::uint32_t tempo;              // beats per minute
  std::uint8_t tonePortamentoNote;  // note trigger working flags
  std::uint8_t keyOff;
  ModuleHeader header;
  Channel channels[kChannelCount];
  std::int8_t waveTables[4 * 256];  // waveform w at entry w * 256 + i
  std::uint32_t tickSampleCounter;  // samples left in this tick, 1/256 sample
  const std::uint8_t* image;        // the module image, for bounds checks
  std::size_t imageSize;
  MixPath mixPath;  // the mixer's per-frame loops: LoadModule picks the widest
  // Glides under the XM rules (mix_glide.h), kept by the mixer; rules 0 never read it.
  std::uint8_t quickGlobalGlide;  // a set global volume since the last tick
  std::uint8_t playing;           // published last (release), read first (acquire)

  // The rules the song plays by (kRulesMxm, kRulesXm) and the command table LoadModule chose
  // for them, then what only XM's rules keep of a channel (channel c at xmChannels[c]),
  // cleared by StartPlayback.
  using Handler = void (*)(ModulePlayer& player, Channel& channel);
  struct XmChannel {
    std::uint8_t delayedNote;  // the cell a note delay holds back until its tick
    std::uint8_t delayedInstrument;
    std::uint8_t delayedVolume;     // the whole volume byte
    std::uint8_t tremorCount;       // ticks left in this phase less 1, bit 7 set while on
    std::uint8_t tremorParameter;   // last non-zero Txy
    std::uint8_t tremorMuted;       // 1 from an off tick until an instrument number
    std::uint8_t retriggerCount;    // Rxy ticks counted, kept across rows
    std::uint8_t rowVolume;         // the row's volume byte, which Rxy applies again
    std::uint8_t panningSustained;  // 1 once the panning envelope waits at its sustain point
  };
  std::uint8_t rules;
  const Handler* commandTable;
  XmChannel xmChannels[kChannelCount];
};

}  // namespace brackleton
