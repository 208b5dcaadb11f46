#pragma once
// The player's settings file: one small text file in the folder SDL gives the game for its data
// (SDL_GetPrefPath: ~/.local/share/brackleton/ on Linux, %APPDATA%\brackleton\ on Windows).
// What it says is the game's business; this only reads and replaces it safely. Main thread.
#include <cstddef>

namespace brackleton {

enum class SettingsFileRead {
  Read,        // the whole file is in the text
  Missing,     // there is no file (or no folder for it): nothing to say
  Unreadable,  // it exists but cannot be read whole (or is longer than the capacity)
};

// Reads the whole file into text (capacity bytes at most) and its length into length. Only a
// regular file is read, and opening it never blocks (a FIFO under the name is Unreadable).
SettingsFileRead readSettingsFile(char* text, std::size_t capacity, std::size_t* length);

// Replaces the file with length bytes of text through the file replacement
// (file_replacement.h): a fresh, exclusively created temporary beside it, flushed to the disk,
// then renamed over it, so that a crash leaves the old file or the new one, never half of one,
// and no link planted in the folder is followed. False when any step fails (no folder, a folder
// that cannot be written, a full disk); the old file then stays as it was and settingsFileError
// says why.
bool writeSettingsFile(const char* text, std::size_t length);

// The file's path, for messages; "" when SDL gives no folder.
const char* settingsFilePath();

// Why the last read or write failed.
const char* settingsFileError();

}  // namespace brackleton
