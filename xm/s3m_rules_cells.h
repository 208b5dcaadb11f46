#pragma once
// Entries of a song of S3M's rules (kRulesS3m) as the entries of MXM's rules that play the
// same, for the export to XM, with a warning for each thing XM cannot hold.
#include "modfile/song.h"
#include "xm/conversion.h"

namespace brackleton::xm {

// Scream Tracker 3's vibrato moves at XM's rate: an entry with one is written as the XM cell
// it is (asXm), every other as the MXM rules' entry that plays the same.
struct S3mRulesEntry {
  modfile::Entry entry;
  bool asXm = false;
};

// The entry with Scream Tracker 3's fine slides as MXM's fine commands, its speed and fine
// vibrato as MXM's or XM's, what has no equal dropped or approximated with a warning. Any
// thread.
S3mRulesEntry S3mRulesEntryAsMxm(const modfile::Entry& entry, Warnings& warnings);

}  // namespace brackleton::xm
