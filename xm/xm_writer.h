#pragma once
#include <cstdint>
#include <vector>

#include "xm/xm_module.h"

namespace brackleton::xm {

// The module as an XM 1.04 file, as trackers write it: patterns packed cell by cell, a
// 263-byte header for every instrument, 40-byte sample headers, delta-coded sample data.
// Fields are written as given, truncated to their width; names longer than their field are
// cut. Any thread.
std::vector<std::uint8_t> WriteXm(const Module& module);

}  // namespace brackleton::xm
