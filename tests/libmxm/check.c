/*
 * Picks and runs a test program's cases and loads the files they read. A failed check inside a
 * case exits the process, so run_cases returns 1 only when no case ran, as with a misspelt name.
 */
#include "check.h"

#include <string.h>

int run_cases(const test_case* cases, size_t count, int argc, char** argv) {
  size_t i;
  int ran = 0;
  for (i = 0; i < count; ++i) {
    if (argc > 1 && strcmp(argv[1], cases[i].name) != 0) continue;
    cases[i].run();
    ++ran;
  }
  if (ran == 0) {
    fprintf(stderr, "no case named %s\n", argc > 1 ? argv[1] : "");
    return 1;
  }
  return 0;
}

uint8_t* read_bytes(const char* path, size_t* size) {
  FILE* file = fopen(path, "rb");
  uint8_t* bytes;
  long length;
  if (file == NULL) {
    fprintf(stderr, "cannot open %s\n", path);
    exit(1);
  }
  CHECK(fseek(file, 0, SEEK_END) == 0);
  length = ftell(file);
  CHECK(length >= 0 && fseek(file, 0, SEEK_SET) == 0);
  /* The extra byte keeps the request above 0 for an empty file: malloc(0) may return NULL, which
     the next check would take for a failure. */
  bytes = (uint8_t*)malloc((size_t)length + 1);
  CHECK(bytes != NULL);
  CHECK(fread(bytes, 1, (size_t)length, file) == (size_t)length);
  fclose(file);
  *size = (size_t)length;
  return bytes;
}

int16_t* read_wav(const char* path, size_t* frames) {
  size_t size, i;
  uint8_t* bytes = read_bytes(path, &size);
  int16_t* pcm;
  CHECK(size >= 44 && (size - 44) % 4 == 0);
  *frames = (size - 44) / 4;
  pcm = (int16_t*)malloc(size - 44 + 4);
  CHECK(pcm != NULL);
  /* Two samples a frame, low byte first: sample 1 comes from bytes 46 and 47. */
  for (i = 0; i < 2 * *frames; ++i)
    pcm[i] = (int16_t)(uint16_t)(bytes[44 + 2 * i] | bytes[45 + 2 * i] << 8);
  free(bytes);
  return pcm;
}
