/* A few checks for the library's tests, which are C programs: each case is a function, and
 * a failed check prints where and why and ends the process with status 1. */
#ifndef LIBMXM_TEST_CHECK_H
#define LIBMXM_TEST_CHECK_H

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#define CHECK(condition)                                                            \
  do {                                                                              \
    if (!(condition)) {                                                             \
      fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      exit(1);                                                                      \
    }                                                                               \
  } while (0)

#define CHECK_EQ_INT(expected, actual)                                                            \
  do {                                                                                            \
    long long e_ = (long long)(expected), a_ = (long long)(actual);                               \
    if (e_ != a_) {                                                                               \
      fprintf(stderr, "%s:%d: %s is %lld, expected %lld\n", __FILE__, __LINE__, #actual, a_, e_); \
      exit(1);                                                                                    \
    }                                                                                             \
  } while (0)

/* A case of a test program: its name on the command line (ctest runs one per process). */
typedef struct test_case {
  const char* name;
  void (*run)(void);
} test_case;

/* Runs the case named argv[1], or every case without one; returns main's status. */
int run_cases(const test_case* cases, size_t count, int argc, char** argv);

/* The bytes of `path` (exits when it cannot be read), `*size` of them; free() them. */
uint8_t* read_bytes(const char* path, size_t* size);

/* The 16-bit frames of a WAV file mxm render wrote (its 44-byte header skipped). */
int16_t* read_wav(const char* path, size_t* frames);

#endif
