#pragma once
// A word of a song source as an error line shows it: in quotes, short, and printable whatever
// the file held.
#include <string>

namespace brackleton::song_compiler {

// 'text', at most 40 characters of it and then an ellipsis, with control bytes and bytes that are
// not UTF-8 as \xNN, so a binary file or a megabyte-long word gives a readable one-line error.
std::string Quoted(const std::string& text);

}  // namespace brackleton::song_compiler
