#pragma once
// MOD files as songs played by ProTracker's rules (kRulesMod).
#include <array>
#include <cstddef>
#include <cstdint>

#include "modfile/song.h"
#include "modfile/warnings.h"

namespace brackleton::mod {

// The channel pans of channels 1..4 on the Amiga (left, right, right, left, as libopenmpt plays
// them: a quarter of the way in), and the
// same pattern repeated beyond, as the song's initial pans.
std::array<std::uint8_t, 32> AmigaPans(std::uint32_t channels);

// The MOD file in `bytes` as a song of the MOD rules: one instrument of one sample per MOD
// sample (the sample's name as the instrument's), Amiga periods, channels panned as the Amiga
// does. Commands that ProTracker plays without a memory of their last value (1, 2, 5, 6, A, E1,
// E2, EA, EB with a zero value) are written as what they do, and EC0 as C00; E0 (the Amiga's
// filter) and EF (invert loop) are dropped with a warning. Throws FormatError for what cannot
// be read and xm::ConversionError for what MXM cannot hold (a channel past 32 in use, with the
// file's count). Any thread.
modfile::Song ImportMod(const std::uint8_t* bytes, std::size_t size, modfile::Warnings& warnings);

}  // namespace brackleton::mod
