#pragma once
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "modfile/song.h"
#include "modfile/warnings.h"

namespace brackleton::modfile {

// Why an image is not read: the loader would refuse it ("not a valid module: REASON").
struct ReadError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The song in the MXM image `image` (size bytes, left unchanged): the records the module
// writer would write it from. Throws ReadError for an image the loader refuses. Patterns the
// order list names are read as the sequencer reads them (an entry out of channel order ends
// its row, with a warning); other patterns are kept when their rows lie inside the image and
// left empty otherwise. Writing the song gives a module that plays exactly as this one, except
// where a warning says otherwise. Any thread.
Song ReadModule(const std::uint8_t* image, std::size_t size, Warnings& warnings);

}  // namespace brackleton::modfile
