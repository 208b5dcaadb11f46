#pragma once
// XM names are bytes in the DOS code page (437) the trackers that wrote them ran under; MXM
// names are UTF-8. The two conversions undo each other for every name the import gives.
#include <cstddef>
#include <string>

namespace brackleton::xm {

// An XM name's bytes (as the reader gives them: up to the first zero byte, trailing spaces
// removed) as an MXM name: each byte as its code page 437 character, control bytes (below
// 0x20 and 0x7F) as spaces, trailing spaces removed.
std::string NameFromXm(const std::string& bytes);

// What NameToXm could not keep.
struct NameLoss {
  bool cut = false;         // longer than the field: the characters past it are dropped
  bool unwritable = false;  // characters code page 437 lacks: written as '?'
};

// An MXM name (UTF-8 text) as the bytes of an XM field of `width` characters.
std::string NameToXm(const std::string& name, std::size_t width, NameLoss& loss);

}  // namespace brackleton::xm
