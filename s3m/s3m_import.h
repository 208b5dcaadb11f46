#pragma once
// S3M modules as MXM songs played by Scream Tracker 3's rules (kRulesS3m).
#include "modfile/song.h"
#include "modfile/warnings.h"
#include "s3m/s3m_module.h"

namespace brackleton::s3m {

// The song `module` holds, each thing MXM cannot hold added to `warnings` once per cause
// (AdLib instruments and channels play silent). Throws xm::ConversionError when the song
// cannot be played at all (no channel in use). Any thread.
modfile::Song ImportS3m(const Module& module, modfile::Warnings& warnings);

}  // namespace brackleton::s3m
