/*
 * Finds the settings file's path on first need and keeps it, with the last error text, in one
 * static struct that the functions share. Reading and writing both go through locate() first, and
 * an empty path stands for having no folder. Writing fills a temporary file, flushes and closes it
 * before the rename puts it in place, and only then calls savedFileWritten.
 */
#include "platform/settings_file.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/saved_files.h"
#include "platform/sdl_internal.h"
#include "platform/tool_hooks.h"

namespace brackleton {
namespace {

constexpr const char* kFileName = "settings.txt";

struct SettingsFile {
  bool located;  // SDL was asked for the folder
  char path[1024];
  // Sixteen bytes more than path, so adding ".new" cannot cut the name short.
  char temporary[1040];
  char error[256];
};

SettingsFile file;

void setError(const char* what, const char* why) {
  std::snprintf(file.error, sizeof file.error, "%s: %s", what, why);
}

// Asks SDL once for the folder, which it makes when missing. False when there is none.
bool locate() {
  if (!file.located) {
    // Set before asking, so a failure is remembered too: path stays empty and later calls fail
    // without asking again.
    file.located = true;
    char* folder = SDL_GetPrefPath("", "brackleton");
    if (folder != nullptr) {
      std::snprintf(file.path, sizeof file.path, "%s%s", folder, kFileName);
      std::snprintf(file.temporary, sizeof file.temporary, "%s.new", file.path);
      SDL_free(folder);
    } else {
      setError("no folder for the settings", SDL_GetError());
    }
  }
  return file.path[0] != '\0';
}

// The bytes on the disk before the rename, so that a crash after it finds them there.
bool flushToDisk(std::FILE* out) {
  if (std::fflush(out) != 0) return false;
#ifdef _WIN32
  return _commit(_fileno(out)) == 0;
#else
  return fsync(fileno(out)) == 0;
#endif
}

bool replace(const char* from, const char* to) {
#ifdef _WIN32
  // Windows' rename does not replace a file.
  if (MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
  // MoveFileExA does not report through errno, so a fixed code gives writeSettingsFile something
  // to print.
  errno = EACCES;
  return false;
#else
  return std::rename(from, to) == 0;
#endif
}

}  // namespace

SettingsFileRead readSettingsFile(char* text, std::size_t capacity, std::size_t* length) {
  *length = 0;
  if (!locate()) return SettingsFileRead::Missing;
  std::FILE* in = std::fopen(file.path, "rb");
  if (in == nullptr) {
    if (errno == ENOENT) return SettingsFileRead::Missing;
    setError("cannot open it", std::strerror(errno));
    return SettingsFileRead::Unreadable;
  }
  *length = std::fread(text, 1, capacity, in);
  const bool failed = std::ferror(in) != 0;
  // A file of exactly capacity bytes still passes; one byte beyond makes it too long.
  const bool tooLong = *length == capacity && std::fgetc(in) != EOF;
  std::fclose(in);
  if (failed || tooLong) {
    setError("cannot read it", failed ? std::strerror(errno) : "longer than a settings file");
    return SettingsFileRead::Unreadable;
  }
  // No terminating zero is added: the caller has to go by length.
  return SettingsFileRead::Read;
}

bool writeSettingsFile(const char* text, std::size_t length) {
  if (!locate()) return false;
  std::FILE* out = std::fopen(file.temporary, "wb");
  if (out == nullptr) {
    setError("cannot write it", std::strerror(errno));
    return false;
  }
  const bool written = std::fwrite(text, 1, length, out) == length && flushToDisk(out);
  // fclose may change errno, so the code from the write is kept for the message.
  const int writeError = errno;
  const bool closed = std::fclose(out) == 0;
  if (!written || !closed || !replace(file.temporary, file.path)) {
    setError("cannot write it", std::strerror(written && closed ? errno : writeError));
    std::remove(file.temporary);
    return false;
  }
  savedFileWritten();
  return true;
}

const char* settingsFilePath() {
  locate();
  return file.path;
}

const char* settingsFileError() {
  return file.error;
}

// Clears the path and the error too, so the next call asks SDL again.
void forgetSettingsFolder() {
  file = SettingsFile{};
}

}  // namespace brackleton
