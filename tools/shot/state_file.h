#pragma once

namespace brackleton {

// Writes the game's state, one "name value" a line, for comparing runs. False when the file
// cannot be written.
bool writeStateFile(const char* path);

}  // namespace brackleton
