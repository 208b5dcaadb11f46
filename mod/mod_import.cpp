#include "mod/mod_import.h"

#include <string>

#include "mod/mod_reader.h"
#include "modplayer/module_format.h"
#include "xm/conversion.h"
#include "xm/xm_commands.h"
#include "xm/xm_import.h"

namespace brackleton::mod {
namespace {

namespace command = xm::command;
namespace extended = xm::command::extended;

constexpr int kMaxChannels = 32;
// libopenmpt's pans for the Amiga's channels, a quarter of the way in from each side.
constexpr std::uint8_t kLeftPan = 64;
constexpr std::uint8_t kRightPan = 191;

void RefuseWideChannels(const xm::Module& m) {
  for (std::size_t p = 0; p < m.patterns.size(); ++p)
    for (int row = 0; row < m.patterns[p].rowCount; ++row)
      for (int c = kMaxChannels; c < m.channels; ++c)
        if (!m.patterns[p].at(row, c, m.channels).empty())
          throw xm::ConversionError("a " + std::to_string(m.channels) + "-channel MOD: pattern " +
                                    std::to_string(p) + ", row " + std::to_string(row) +
                                    ": channel " + std::to_string(c + 1) +
                                    " is in use; MXM holds 32 channels");
}

// ProTracker keeps no memory for these commands: a zero value does what it says, which under
// XM's rules the same command would not.
void WriteOutMemories(xm::Cell& cell, const xm::Place& place, modfile::Warnings& warnings) {
  if (cell.parameter == 0) {
    switch (cell.effect) {
      case command::kPortamentoUp:
      case command::kPortamentoDown:
      case command::kVolumeSlide:
        cell.effect = 0;
        return;
      case command::kTonePortamentoVolumeSlide:
        cell.effect = command::kTonePortamento;
        return;
      case command::kVibratoVolumeSlide:
        cell.effect = command::kVibrato;
        return;
      default:
        break;
    }
  }
  if (cell.effect != command::kExtended) return;
  const int sub = cell.parameter >> 4;
  const int value = cell.parameter & 0x0F;
  const bool memoryless = sub == extended::kFinePortamentoUp ||
                          sub == extended::kFinePortamentoDown || sub == extended::kFineVolumeUp ||
                          sub == extended::kFineVolumeDown;
  if (memoryless && value == 0) {
    cell.effect = cell.parameter = 0;
  } else if (sub == extended::kNoteDelay && cell.note == 0) {
    // A delay without a note delays nothing; XM's plays the last note again.
    cell.effect = cell.parameter = 0;
  } else if (sub == extended::kNoteCut && value == 0) {
    // EC0 silences the note on the row's first tick: a volume of 0.
    cell.effect = command::kSetVolume;
    cell.parameter = 0;
  } else if (sub == 0x0 || sub == 0xF) {
    warnings.add(sub == 0 ? "E0x (the Amiga's filter) has no sound of its own: dropped"
                          : "EFx (invert loop) is not supported: dropped",
                 place);
    cell.effect = cell.parameter = 0;
  }
}

}  // namespace

std::array<std::uint8_t, 32> AmigaPans(std::uint32_t channels) {
  std::array<std::uint8_t, 32> pans = modfile::CentredPans();
  for (std::uint32_t c = 0; c < channels && c < pans.size(); ++c)
    pans[c] = (c % 4 == 1 || c % 4 == 2) ? kRightPan : kLeftPan;
  return pans;
}

modfile::Song ImportMod(const std::uint8_t* bytes, std::size_t size, modfile::Warnings& warnings) {
  xm::Module m = ReadMod(bytes, size, warnings);
  RefuseWideChannels(m);
  for (std::size_t o = 0; o < m.orders.size(); ++o) {
    if (m.orders[o] >= m.patterns.size()) continue;
    xm::Pattern& pattern = m.patterns[m.orders[o]];
    for (int row = 0; row < pattern.rowCount; ++row)
      for (int c = 0; c < m.channels; ++c)
        WriteOutMemories(pattern.cells[static_cast<std::size_t>(row * m.channels + c)],
                         {static_cast<int>(o), row, c}, warnings);
  }
  modfile::Song song = xm::ImportXm(m, warnings);
  // The MOD rules play E5x, which XM's do not.
  warnings.forget("E5x (set fine tune) is not supported: ignored");
  // The peers of a MOD song are no XM players.
  warnings.reword("XM players", "other players");
  // The channel's pan holds: a MOD sample carries none.
  song.flags = WithRules(
      static_cast<std::uint16_t>((song.flags & ~kSquareRootMixing) | kKeepChannelPan), kRulesMod);
  if (OtherTrackersFile(bytes, size)) song.flags |= kOtherTrackersMod;
  song.pans = AmigaPans(song.channelCount);
  return song;
}

}  // namespace brackleton::mod
