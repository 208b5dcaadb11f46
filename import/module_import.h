#pragma once
// Tracker modules of other formats turned into MXM songs, the format found from the bytes.
// The one way in for `mxm import`, for the commands that take any module, and for the library.
#include <cstddef>
#include <cstdint>

#include "modfile/song.h"
#include "modfile/warnings.h"

namespace brackleton::import {

enum class Format {
  kMxm,  // already an MXM module: nothing to convert
  kXm,
  kMod,
  kS3m,
  kOther,  // a format we know by name and do not read (see FormatName)
  kUnknown,
};

struct Detected {
  Format format;
  // What the bytes are, as a person says it: "an XM module", "an Impulse Tracker module";
  // null for kUnknown. A static string.
  const char* name;
};

// What `bytes` (size bytes) holds, from its contents alone, never its file name. Any thread.
Detected DetectFormat(const std::uint8_t* bytes, std::size_t size);

// The module in `bytes` as a song played by its own format's rules, each thing MXM cannot
// hold added to `warnings`. Throws xm::ConversionError (a std::runtime_error) with one line
// saying why when it cannot: a format we do not read names itself and what we read ("an
// Impulse Tracker module: mxm import reads XM, MOD and S3M"); an MXM module is not imported.
// Any thread.
modfile::Song ImportModule(const std::uint8_t* bytes, std::size_t size,
                           modfile::Warnings& warnings);

}  // namespace brackleton::import
