#pragma once
// The song source format (docs/song_format.md): plain text a musician can read, edit and diff,
// compiled into the module writer's records.
#include <stdexcept>
#include <string>

#include "modwriter/song.h"

namespace brackleton::mxm {

// A fault in a song source; what() is "FILE:LINE: reason".
struct SourceError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Compiles `text`, read from `path` (WAV files named by samples are found beside it). Throws
// SourceError at the first fault; a song it returns is one the module writer accepts.
writer::Song CompileSongSource(const std::string& text, const std::string& path);

}  // namespace brackleton::mxm
