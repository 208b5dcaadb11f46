#pragma once
// The song source format (docs/song_format.md): plain text a musician can read, edit and diff,
// compiled into the module writer's records.
#include <stdexcept>
#include <string>

#include "modfile/song.h"

namespace brackleton::song_compiler {

// A fault in a song source; what() is "FILE:LINE: reason".
struct SourceError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Compiles `text`, read from `path` (WAV files named by samples are found beside it). Throws
// SourceError at the first fault; a song it returns is one the module writer accepts.
// A source reads any WAV file its user can read (a shared ../samples folder, an absolute
// path); with `samplesUnder` set to a folder, every sample file, links followed, must lie
// under it, for sources from elsewhere.
modfile::Song CompileSongSource(const std::string& text, const std::string& path,
                                const std::string& samplesUnder = "");

}  // namespace brackleton::song_compiler
