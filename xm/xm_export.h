#pragma once
#include "modfile/song.h"
#include "xm/conversion.h"
#include "xm/xm_module.h"

namespace brackleton::xm {

// The song as an XM module, the reverse of ImportXm: importing the result gives a song that
// plays exactly as this one, unless a warning says otherwise. What XM cannot hold adds one
// warning per case: channel pans other than the centre, period bounds other than an
// imported song's, the keep-pan flag, a relative pitch finer than XM's fine tune, an
// envelope that a constant value or a loop XM has no form for, extended-command parameters
// above 15, an odd value after a sample's end. Throws ConversionError for what XM has no
// room for at all (a pattern of more than 256 rows). Any thread.
Module ExportXm(const modfile::Song& song, Warnings& warnings);

}  // namespace brackleton::xm
