#pragma once
// ProTracker-family MOD files (4-channel M.K., M!K!, FLT4 and their kin, the multi-channel
// xCHN, xxCH, CD81, OCTA, FLT8 and TDZx ones, and Soundtracker's untagged 15-sample files)
// read into the XM records the import already converts: a MOD is an XM of one sample per
// instrument, Amiga periods and no volume column.
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "modfile/warnings.h"
#include "xm/xm_module.h"

namespace brackleton::mod {

// Why a MOD file cannot be read: one line, with where.
struct FormatError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// How many channels a tagged MOD file has, from its tag at byte 1080; 0 when the bytes carry
// no MOD tag. Any thread.
int TaggedChannels(const std::uint8_t* bytes, std::size_t size);

// Whether a tagged MOD file was written by a tracker other than ProTracker: its tag is any but
// the 4-channel M.K., M!K!, M&K!, N.T. and FLT4, or a sample with data has a loop length of 0,
// where ProTracker writes 1 (an untagged file is Soundtracker's). Any thread.
bool OtherTrackersFile(const std::uint8_t* bytes, std::size_t size);

// Whether the bytes are laid out as an untagged 15-sample Soundtracker file: sane sample
// headers, an order count of 1..128 and as many patterns as the file has room for. Call it
// after every signature test: the layout has no signature of its own. Any thread.
bool LooksLikeSoundtracker(const std::uint8_t* bytes, std::size_t size);

// Reads a MOD file of `size` bytes, tagged or untagged. Every count and length is checked
// against the bytes there are: a truncated or hostile file throws FormatError and never reads
// outside them, except that sample data cut short by the file's end keep what is there, with a
// warning. A cell's period becomes the nearest note, its sample the instrument of that number.
// The cells stay as ProTracker wrote them; what plays otherwise is the import's business.
// Any thread.
xm::Module ReadMod(const std::uint8_t* bytes, std::size_t size, modfile::Warnings& warnings);

}  // namespace brackleton::mod
