#pragma once
// What the conversions between XM and MXM share: the warnings for what they could not keep,
// and the error for what they refuse.
#include <stdexcept>

#include "modfile/warnings.h"

namespace brackleton::xm {

using modfile::Place;
using modfile::Warnings;

// Why a conversion is refused: the song would be wrong. One line.
struct ConversionError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace brackleton::xm
