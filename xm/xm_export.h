#pragma once
#include "modfile/song.h"
#include "xm/conversion.h"
#include "xm/xm_module.h"

namespace brackleton::xm {

// The song as an XM module, the reverse of ImportXm. A song of XM's rules keeps its cells as
// they are (importing the result gives the same song); one of MXM's rules gets the cells that
// XM players play as MXM's rules play this song, unless a warning says otherwise (arpeggio
// order, vibrato speed, a key-off's fade, a volume column's pan). What XM cannot hold adds one
// warning per case: channel pans other than the centre, period bounds other than an
// imported song's, the keep-pan flag, a relative pitch finer than XM's fine tune, an
// envelope that a constant value or a loop XM has no form for, extended-command parameters
// above 15, an odd value after a sample's end. Throws ConversionError for what XM has no
// room for at all (a pattern of more than 256 rows). Any thread.
Module ExportXm(const modfile::Song& song, Warnings& warnings);

}  // namespace brackleton::xm
