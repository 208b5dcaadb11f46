#pragma once
// A channel alone in libopenmpt, for the comparison and the corpus.
#include <libopenmpt/libopenmpt_ext.hpp>

namespace brackleton::compare {

// Mutes every channel of `mod` but `solo` (none when `solo` is below 0) through libopenmpt's
// interactive interface, which silences a channel and still plays its commands. Call before
// rendering. Throws when the library offers no channel mutes.
void SoloInOpenMpt(openmpt::module_ext& mod, int solo);

}  // namespace brackleton::compare
