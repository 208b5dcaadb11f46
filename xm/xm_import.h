#pragma once
#include "modfile/song.h"
#include "xm/conversion.h"
#include "xm/xm_module.h"

namespace brackleton::xm {

// The XM module as a song for the module writer, played by XM's rules (the header's rules
// field): every cell becomes the same cell (cell_translation.h); instruments keep
// their note maps, envelopes (absolute ticks turned into ticks to the next point), sustain,
// loop, fadeout and auto-vibrato; samples keep their pans; a sample's relative note and fine
// tune become its relative pitch, and only the values a sample can play are kept; samples
// played slowly are imported at a raised rate (sample_rates.h). Envelope loops are reshaped where
// the two formats' loop rules differ, so they loop as in XM.
//
// What MXM cannot hold, or what still plays otherwise than in XM players, adds one warning per
// case to `warnings` (commands it lacks, empty channels past 32, unused instruments past 128,
// values out of range, pitch, pan law and steps the replayer does not glide); what would make the
// song wrong throws ConversionError (a channel past 32 or an instrument past 128 in use,
// speed or tempo 0, more than 2,048 samples). Any thread.
modfile::Song ImportXm(const Module& module, Warnings& warnings);

}  // namespace brackleton::xm
