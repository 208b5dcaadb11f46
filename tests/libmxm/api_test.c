/* The public API as a C program uses it: every function, every error, and renders compared
 * with what `mxm render` wrote (REFERENCE_DIR, made by the fixture test before these). */
#include <errno.h>
#include <string.h>

#include "check.h"
#include "mxm.h"
#include "xm_bytes.h"

/* The pieces are joined as adjacent string literals, so name has to be a literal and not a
   variable. */
#define REFERENCE(name) REFERENCE_DIR "/" name

/* Gives a player at the start of the song, which the caller closes. The library's message is
   printed before the check, so that a failed open shows its reason. */
static mxm_player* open_song(void) {
  mxm_player* player = NULL;
  char message[256];
  mxm_error error = mxm_open_file(SONG, &player, message, sizeof message);
  if (error != MXM_OK) fprintf(stderr, "%s: %s\n", SONG, message);
  CHECK_EQ_INT(MXM_OK, error);
  CHECK(player != NULL);
  return player;
}

/* Renders `frames` frames in calls of `chunk`; returns how many came. */
static size_t render_all(mxm_player* player, int16_t* out, size_t frames, size_t chunk) {
  /* A frame is two samples, left and right, hence out + 2 * done. The last call asks only for what
     remains: 1000 frames in chunks of 256 are asked as 256, 256, 256 and 232. */
  size_t done = 0;
  while (done < frames) {
    size_t ask = frames - done < chunk ? frames - done : chunk;
    size_t got = mxm_render_s16(player, out + 2 * done, ask);
    done += got;
    /* Fewer frames than asked means the song has ended, so the loop stops instead of asking
       forever. */
    if (got < ask) break;
  }
  return done;
}

/* Renders exactly this many frames into a new buffer that the caller frees, and fails the test if
   the player gives fewer. A frame takes 4 bytes; the 4 added keep the size above 0, for which
   malloc may return NULL. */
static int16_t* render_new(mxm_player* player, size_t frames) {
  int16_t* pcm = (int16_t*)malloc(4 * frames + 4);
  CHECK(pcm != NULL);
  CHECK_EQ_INT(frames, render_all(player, pcm, frames, 4096));
  return pcm;
}

/* Stops at the first difference. The index counts samples, so half of it is the frame reported. */
static void check_same_frames(const int16_t* expected, const int16_t* actual, size_t frames) {
  size_t i;
  for (i = 0; i < 2 * frames; ++i) {
    if (expected[i] != actual[i]) {
      fprintf(stderr, "frame %lu differs: %d, expected %d\n", (unsigned long)(i / 2), actual[i],
              expected[i]);
      exit(1);
    }
  }
}

/* Sums the absolute values of both channels, so the result is 0 only if every sample is 0. The
   negation is done in int, where -32768 has a positive counterpart. */
static double loudness(const int16_t* pcm, size_t frames) {
  double sum = 0;
  size_t i;
  for (i = 0; i < 2 * frames; ++i) sum += pcm[i] < 0 ? -pcm[i] : pcm[i];
  return sum;
}

static void version_and_errors(void) {
  static const mxm_error codes[] = {MXM_OK,
                                    MXM_ERROR_NULL_ARGUMENT,
                                    MXM_ERROR_BAD_ARGUMENT,
                                    MXM_ERROR_READ,
                                    MXM_ERROR_UNSUPPORTED_FORMAT,
                                    MXM_ERROR_IMPORT,
                                    MXM_ERROR_INVALID_MODULE,
                                    MXM_ERROR_BUFFER_TOO_SMALL,
                                    MXM_ERROR_OUT_OF_MEMORY,
                                    MXM_ERROR_INTERNAL};
  size_t i, k;
  CHECK(strcmp(mxm_version(), MXM_VERSION_STRING) == 0);
  CHECK_EQ_INT(MXM_VERSION_NUMBER, mxm_version_number());
  /* Each code needs a text of its own: it may be neither the fallback nor the text of a code
     before it in the table, which compares each pair once. */
  for (i = 0; i < sizeof codes / sizeof codes[0]; ++i) {
    CHECK(strcmp(mxm_error_string(codes[i]), "unknown error") != 0);
    for (k = 0; k < i; ++k)
      CHECK(strcmp(mxm_error_string(codes[i]), mxm_error_string(codes[k])) != 0);
  }
  /* A value that is no code of the library gets the fallback text, not NULL. */
  CHECK(strcmp(mxm_error_string((mxm_error)99), "unknown error") == 0);
}

/* One pass with the loop off is `mxm render`'s file, whatever the calls' sizes. */
static void one_pass_equals_mxm_render(void) {
  /* The sizes run from single frames to one call larger than most buffers, so that calls end at
     many different places within a tick. */
  static const size_t chunks[] = {1, 7, 256, 1000, 4096, 1u << 22};
  size_t frames, i;
  int16_t* expected = read_wav(REFERENCE("pass.wav"), &frames);
  int16_t* actual = (int16_t*)malloc(4 * frames + 4);
  CHECK(actual != NULL);
  for (i = 0; i < sizeof chunks / sizeof chunks[0]; ++i) {
    mxm_player* player = open_song();
    CHECK_EQ_INT(frames, mxm_pass_frames(player));
    CHECK_EQ_INT(MXM_OK, mxm_set_loop(player, 0));
    /* Asking for 5000 frames more than the pass shows that the player ends it and not the count
       asked for. */
    CHECK_EQ_INT(frames, render_all(player, actual, frames + 5000, chunks[i]));
    check_same_frames(expected, actual, frames);
    /* Once ended, the player goes on giving 0 frames. */
    CHECK_EQ_INT(0, mxm_render_s16(player, actual, 100));
    mxm_close(player);
  }
  free(actual);
  free(expected);
}

/* The three opens give one player: from memory, from the file, into a misaligned buffer. */
static void opens_agree(void) {
  size_t size, needed, frames = 60000;
  uint8_t* bytes = read_bytes(SONG, &size);
  mxm_player *from_file = open_song(), *from_memory = NULL, *into = NULL;
  int16_t *a, *b, *c;
  unsigned char* buffer;
  CHECK_EQ_INT(MXM_OK, mxm_open_memory(bytes, size, &from_memory, NULL, 0));
  CHECK_EQ_INT(MXM_OK, mxm_buffer_size_for(bytes, size, &needed, NULL, 0));
  CHECK(needed > size);
  /* malloc's result is aligned for any ordinary type, so one byte further on is misaligned, and
     the extra byte keeps the full needed size available from there. */
  buffer = (unsigned char*)malloc(needed + 1);
  CHECK(buffer != NULL);
  CHECK_EQ_INT(MXM_OK, mxm_open_mxm_into(buffer + 1, needed, bytes, size, &into, NULL, 0));
  memset(bytes, 0, size); /* none of them reads the caller's bytes after the open */
  a = render_new(from_file, frames);
  b = render_new(from_memory, frames);
  c = render_new(into, frames);
  check_same_frames(a, b, frames);
  check_same_frames(a, c, frames);
  CHECK_EQ_INT(mxm_pass_frames(from_file), mxm_pass_frames(into));
  /* A player opened into a buffer has to be closed before that buffer is freed. */
  mxm_close(into); /* the buffer stays the caller's */
  mxm_close(from_memory);
  mxm_close(from_file);
  /* Closing NULL is allowed and does nothing that a caller would have to guard against. */
  mxm_close(NULL);
  free(buffer);
  free(a);
  free(b);
  free(c);
  free(bytes);
}

/* Two players of the same song are rendered in step, one as integers and one as floats, and
   compared sample by sample. */
static void float_is_the_integers_scaled(void) {
  enum { kFrames = 20000, kChunk = 333 };
  mxm_player* integers = open_song();
  mxm_player* floats = open_song();
  /* The arrays are static to keep some 240 KB off the stack. */
  static int16_t s[2 * kFrames];
  static float f[2 * kFrames];
  size_t done = 0, i;
  while (done < kFrames) {
    /* 20000 is not a multiple of 333: after 60 full calls, 19980 frames, the last one asks for 20. */
    size_t ask = kFrames - done < kChunk ? kFrames - done : kChunk;
    CHECK_EQ_INT(ask, mxm_render_s16(integers, s + 2 * done, ask));
    CHECK_EQ_INT(ask, mxm_render_f32(floats, f + 2 * done, ask));
    done += ask;
  }
  /* Without this, two silent renders would agree and prove nothing. */
  CHECK(loudness(s, kFrames) > 0);
  /* The comparison can be exact: a 16-bit integer fits a float's precision, and dividing by 32768,
     a power of two, loses nothing. */
  for (i = 0; i < 2 * kFrames; ++i) CHECK(f[i] == s[i] / 32768.0f);
  /* At the end, fewer frames come as floats too. */
  CHECK_EQ_INT(MXM_OK, mxm_set_loop(floats, 0));
  /* Starting from the last order keeps the way to the end short. */
  CHECK_EQ_INT(MXM_OK, mxm_jump(floats, mxm_order_count(floats) - 1, 0));
  /* The loop ends with the first call that falls short, whose frames are not added to done; the
     call after it must give none. */
  for (done = 0; mxm_render_f32(floats, f, kChunk) == kChunk;) done += kChunk;
  CHECK(done > 0);
  CHECK_EQ_INT(0, mxm_render_f32(floats, f, kChunk));
  mxm_close(integers);
  mxm_close(floats);
}

/* The same questions are put to a song without names and to an XM with them, so that both the
   empty answers and the real ones are covered. */
static void shape_and_names(void) {
  static const char* const instruments[] = {"sine", "triangle 16", "decay", "envelopes"};
  mxm_player* song = open_song();
  mxm_player* xm = NULL;
  size_t i;
  CHECK_EQ_INT(8, mxm_channel_count(song));
  CHECK_EQ_INT(10, mxm_order_count(song));
  CHECK_EQ_INT(8, mxm_instrument_count(song));
  CHECK_EQ_INT(8, mxm_sample_count(song));
  CHECK(strcmp(mxm_format_name(song), "MXM") == 0);
  CHECK(strcmp(mxm_title(song), "") == 0); /* no names block */
  CHECK(strcmp(mxm_instrument_name(song, 0), "") == 0);
  CHECK_EQ_INT(0, mxm_warning_count(song));
  CHECK(mxm_warning(song, 0) == NULL);

  CHECK_EQ_INT(MXM_OK, mxm_open_file(XM_SONG, &xm, NULL, 0));
  CHECK(strcmp(mxm_format_name(xm), "XM") == 0);
  CHECK(strcmp(mxm_title(xm), "benchmark 8") == 0);
  CHECK_EQ_INT(12, mxm_instrument_count(xm));
  CHECK_EQ_INT(13, mxm_sample_count(xm));
  for (i = 0; i < sizeof instruments / sizeof instruments[0]; ++i)
    CHECK(strcmp(mxm_instrument_name(xm, (int)i), instruments[i]) == 0);
  /* Instruments count from 0, so 11 is the last of the 12. An index of 12 or -1 is outside and
     gives an empty string, not NULL. */
  CHECK(strcmp(mxm_instrument_name(xm, 11), "short envelope") == 0);
  CHECK(strcmp(mxm_instrument_name(xm, 12), "") == 0);
  CHECK(strcmp(mxm_instrument_name(xm, -1), "") == 0);
  CHECK(strcmp(mxm_sample_name(xm, 13), "") == 0);
  CHECK(mxm_pass_frames(xm) > 0);
  mxm_close(xm);
  mxm_close(song);
}

/* The import's warnings, as `mxm import` prints them, and sample names through it. */
static void import_warnings_and_names(void) {
  uint8_t bytes[1024];
  size_t size = build_small_xm(bytes);
  mxm_player* player = NULL;
  CHECK_EQ_INT(MXM_OK, mxm_open_memory(bytes, size, &player, NULL, 0));
  /* The small XM holds one effect that the import drops. The song still opens, and the loss is
     reported as a warning, not as an error. */
  CHECK_EQ_INT(1, mxm_warning_count(player));
  CHECK(strcmp(mxm_warning(player, 0),
               "E5x (set fine tune) is not supported: ignored (order 0, row 0, channel 1)") == 0);
  /* Past the last warning comes NULL, whereas names out of range come as empty strings. */
  CHECK(mxm_warning(player, 1) == NULL);
  CHECK(strcmp(mxm_title(player), "small") == 0);
  CHECK_EQ_INT(1, mxm_instrument_count(player));
  CHECK(strcmp(mxm_instrument_name(player, 0), "drum") == 0);
  CHECK_EQ_INT(1, mxm_sample_count(player));
  CHECK(strcmp(mxm_sample_name(player, 0), "kick") == 0);
  CHECK_EQ_INT(2, mxm_channel_count(player));
  mxm_close(player);
}

static void null_arguments(void) {
  mxm_player* player = open_song();
  /* Starts as a copy of a live pointer, so that the NULL checked below must have been written by
     the failing call. The player itself stays reachable through its own variable and is closed at
     the end. */
  mxm_player* out = player;
  size_t size = 1;
  uint8_t bytes[4] = {0};
  int16_t pcm[4];
  float f[4];
  char message[64] = "unchanged";
  CHECK_EQ_INT(MXM_ERROR_NULL_ARGUMENT, mxm_open_memory(NULL, 10, &out, message, sizeof message));
  CHECK(out == NULL);
  /* The message buffer starts with a text of its own, so a message that was not written would
     show. */
  CHECK(strlen(message) > 0 && strcmp(message, "unchanged") != 0);
  CHECK_EQ_INT(MXM_ERROR_NULL_ARGUMENT, mxm_open_memory(bytes, 4, NULL, NULL, 0));
  /* No bytes are an empty module wherever they are, as an empty array's address may be. */
  CHECK_EQ_INT(MXM_ERROR_INVALID_MODULE, mxm_open_memory(NULL, 0, &out, NULL, 0));
  CHECK_EQ_INT(MXM_ERROR_INVALID_MODULE, mxm_buffer_size_for(NULL, 0, &size, NULL, 0));
  CHECK_EQ_INT(MXM_ERROR_NULL_ARGUMENT, mxm_open_file(NULL, &out, NULL, 0));
  CHECK_EQ_INT(MXM_ERROR_NULL_ARGUMENT, mxm_open_file(SONG, NULL, NULL, 0));
  CHECK_EQ_INT(MXM_ERROR_NULL_ARGUMENT, mxm_buffer_size_for(NULL, 4, &size, NULL, 0));
  /* A failed size query leaves 0, not the 1 that size started with. */
  CHECK_EQ_INT(0, size);
  CHECK_EQ_INT(MXM_ERROR_NULL_ARGUMENT, mxm_buffer_size_for(bytes, 4, NULL, NULL, 0));
  /* In these three calls one pointer at a time is NULL and the others are real, so each argument's
     own check is reached. */
  CHECK_EQ_INT(MXM_ERROR_NULL_ARGUMENT, mxm_open_mxm_into(NULL, 10, bytes, 4, &out, NULL, 0));
  CHECK_EQ_INT(MXM_ERROR_NULL_ARGUMENT, mxm_open_mxm_into(pcm, 8, NULL, 4, &out, NULL, 0));
  CHECK_EQ_INT(MXM_ERROR_NULL_ARGUMENT, mxm_open_mxm_into(pcm, 8, bytes, 4, NULL, NULL, 0));
  CHECK_EQ_INT(0, mxm_render_s16(NULL, pcm, 2));
  CHECK_EQ_INT(0, mxm_render_s16(player, NULL, 2));
  CHECK_EQ_INT(0, mxm_render_f32(NULL, f, 2));
  CHECK_EQ_INT(0, mxm_render_f32(player, NULL, 2));
  /* Asking for 0 frames is no error and gives 0. */
  CHECK_EQ_INT(0, mxm_render_s16(player, pcm, 0));
  CHECK_EQ_INT(0, mxm_channel_count(NULL));
  CHECK_EQ_INT(0, mxm_order_count(NULL));
  CHECK_EQ_INT(0, mxm_pass_frames(NULL));
  CHECK_EQ_INT(0, mxm_warning_count(NULL));
  CHECK(mxm_warning(NULL, 0) == NULL);
  CHECK_EQ_INT(MXM_ERROR_NULL_ARGUMENT, mxm_position(NULL, NULL, NULL, NULL));
  /* With a player given, each of the three results is optional, and NULL leaves it out. */
  CHECK_EQ_INT(MXM_OK, mxm_position(player, NULL, NULL, NULL));
  CHECK_EQ_INT(MXM_ERROR_NULL_ARGUMENT, mxm_jump(NULL, 0, 0));
  CHECK_EQ_INT(MXM_ERROR_NULL_ARGUMENT, mxm_set_loop(NULL, 0));
  CHECK_EQ_INT(MXM_ERROR_NULL_ARGUMENT, mxm_set_master_volume(NULL, 64));
  CHECK_EQ_INT(MXM_ERROR_NULL_ARGUMENT, mxm_set_channel_mute(NULL, 0, 1));
  CHECK_EQ_INT(MXM_ERROR_NULL_ARGUMENT, mxm_set_channel_volume(NULL, 0, 64));
  CHECK(strcmp(mxm_format_name(NULL), "") == 0);
  CHECK(strcmp(mxm_title(NULL), "") == 0);
  CHECK_EQ_INT(0, mxm_instrument_count(NULL));
  CHECK(strcmp(mxm_instrument_name(NULL, 0), "") == 0);
  CHECK_EQ_INT(0, mxm_sample_count(NULL));
  CHECK(strcmp(mxm_sample_name(NULL, 0), "") == 0);
  mxm_close(player);
}

/* Each wrong input: its error, its message's start, and *out left NULL. */
static void check_open_fails(const void* data, size_t size, mxm_error expected,
                             const char* message_start) {
  /* The variable's own address is used as a value that is surely not NULL, so that finding NULL
     afterwards shows the call cleared it. */
  mxm_player* out = (mxm_player*)&out;
  char message[256] = "";
  CHECK_EQ_INT(expected, mxm_open_memory(data, size, &out, message, sizeof message));
  CHECK(out == NULL);
  /* Only the start is compared, so an empty message_start accepts any message. */
  if (strncmp(message, message_start, strlen(message_start)) != 0) {
    fprintf(stderr, "message \"%s\", expected it to start \"%s\"\n", message, message_start);
    exit(1);
  }
}

static void wrong_formats(void) {
  /* The four letters are enough to be recognised; the rest of the array is zero. */
  uint8_t impulse[512] = "IMPM";
  uint8_t xm[1024];
  size_t xm_size = build_small_xm(xm), size, needed = 7;
  uint8_t* song = read_bytes(SONG, &size);
  char buffer[64];
  mxm_player* out = NULL;
  check_open_fails(impulse, sizeof impulse, MXM_ERROR_UNSUPPORTED_FORMAT,
                   "an Impulse Tracker module: mxm import reads");
  check_open_fails("hello", 5, MXM_ERROR_INVALID_MODULE, "not a valid module: ");
  check_open_fails(song, 0, MXM_ERROR_INVALID_MODULE, "not a valid module: ");
  /* Both cuts of the XM, deep in and by a single byte, are import errors, unlike the MXM's, which
     are invalid modules. */
  check_open_fails(xm, 100, MXM_ERROR_IMPORT, "");
  check_open_fails(xm, xm_size - 1, MXM_ERROR_IMPORT, "");
  /* The MXM-only calls refuse what needs an import. */
  CHECK_EQ_INT(MXM_ERROR_INVALID_MODULE, mxm_buffer_size_for(xm, xm_size, &needed, NULL, 0));
  /* The 7 that needed started with must be gone after the refusal. */
  CHECK_EQ_INT(0, needed);
  CHECK_EQ_INT(MXM_ERROR_INVALID_MODULE,
               mxm_open_mxm_into(buffer, sizeof buffer, xm, xm_size, &out, NULL, 0));
  CHECK(out == NULL);
  free(song);
}

/* Every cut of the song is refused, and changed bytes give an error or a song that plays:
 * never a crash (the sanitizer builds watch the reads). */
static void truncated_and_hostile(void) {
  size_t size, cut, trial;
  uint8_t* song = read_bytes(SONG, &size);
  /* The copy has the song's size and later holds the small XM as well, so the song must not be the
     smaller of the two. */
  uint8_t* copy = (uint8_t*)malloc(size);
  uint8_t xm[1024];
  size_t xm_size = build_small_xm(xm);
  /* The seed is fixed, so a failing trial comes up again at the next run. */
  unsigned long seed = 12345;
  int16_t pcm[2 * 2000];
  CHECK(copy != NULL);
  /* Lengths from 0 to 2048 are tried one by one and later ones in steps of 97, which goes through
     the start closely without an open for every byte of the song. */
  for (cut = 0; cut < size; cut += cut < 2048 ? 1 : 97) {
    mxm_player* out = NULL;
    memcpy(copy, song, cut); /* exactly `cut` bytes, so a read past them is caught */
    CHECK_EQ_INT(MXM_ERROR_INVALID_MODULE, mxm_open_memory(copy, cut, &out, NULL, 0));
  }
  for (trial = 0; trial < 3000; ++trial) {
    int k;
    /* Every third trial damages the XM, the others the MXM, so that both the import and the direct
       open meet bad bytes. */
    int is_xm = trial % 3 == 0;
    size_t n = is_xm ? xm_size : size;
    mxm_player* out = NULL;
    mxm_error error;
    memcpy(copy, is_xm ? xm : song, n);
    for (k = 0; k < 4; ++k) {
      /* A linear congruential step; the unsigned arithmetic wraps without undefined behaviour. The
         place and the new value are taken from different bits of the seed. */
      seed = seed * 1103515245ul + 12345ul;
      /* Mostly the header, records and patterns, where the offsets and counts are. */
      copy[(seed >> 8) % (n < 16000 ? n : 16000)] = (uint8_t)(seed >> 20);
    }
    error = mxm_open_memory(copy, n, &out, NULL, 0);
    CHECK(error == MXM_OK || error == MXM_ERROR_INVALID_MODULE || error == MXM_ERROR_IMPORT ||
          error == MXM_ERROR_UNSUPPORTED_FORMAT);
    /* Success and a player go together: no error may leave a player behind, and no success may
       lack one. */
    CHECK((error == MXM_OK) == (out != NULL));
    if (out != NULL) {
      /* Opening is not enough, since bad pattern or sample data may only be met when it plays. A
         damaged song may end early, so fewer frames are accepted. */
      CHECK(mxm_render_s16(out, pcm, 2000) <= 2000);
      mxm_close(out);
    }
  }
  free(copy);
  free(song);
}

static void files_and_buffers(void) {
  size_t size, needed, offset;
  uint8_t* song = read_bytes(SONG, &size);
  unsigned char* buffer;
  mxm_player* out = NULL;
  char message[256];
  char short_message[4];
  CHECK_EQ_INT(MXM_ERROR_READ,
               mxm_open_file(REFERENCE("no such file"), &out, message, sizeof message));
  /* For a file that cannot be opened the message is the system's own text for the error. */
  CHECK(strcmp(message, strerror(ENOENT)) == 0);
  CHECK_EQ_INT(MXM_ERROR_READ, mxm_open_file(REFERENCE_DIR, &out, message, sizeof message));
  CHECK(strcmp(message, "is a directory, not a module") == 0);
  CHECK(out == NULL);
  /* A message is cut to the room given, always ended. */
  CHECK_EQ_INT(MXM_ERROR_READ,
               mxm_open_file(REFERENCE_DIR, &out, short_message, sizeof short_message));
  /* Four bytes hold three characters and the terminator: "is a directory" becomes "is ". */
  CHECK(strcmp(short_message, "is ") == 0);

  CHECK_EQ_INT(MXM_OK, mxm_buffer_size_for(song, size, &needed, NULL, 0));
  /* The loop below opens at offsets up to 63 and needs the full size after each, hence 64 bytes
     more. */
  buffer = (unsigned char*)malloc(needed + 64);
  CHECK(buffer != NULL);
  CHECK_EQ_INT(MXM_ERROR_BUFFER_TOO_SMALL,
               mxm_open_mxm_into(buffer, needed / 2, song, size, &out, message, sizeof message));
  CHECK(out == NULL);
  CHECK(strlen(message) > 0);
  /* The size reported is enough at any alignment the buffer has. */
  for (offset = 0; offset < 64; ++offset) {
    CHECK_EQ_INT(MXM_OK, mxm_open_mxm_into(buffer + offset, needed, song, size, &out, NULL, 0));
    CHECK_EQ_INT(8, mxm_channel_count(out));
    /* Closing ends the player's use of the buffer, which the next round opens into again, one byte
       further on. */
    mxm_close(out);
  }
  free(buffer);
  free(song);
}

/* A jump before the first tick is `mxm render --start`; a jump later moves the position at
 * the next tick. */
static void jump(void) {
  size_t frames;
  int16_t* expected = read_wav(REFERENCE("start2.wav"), &frames);
  int16_t* actual = (int16_t*)malloc(4 * frames + 4);
  mxm_player* player = open_song();
  /* The starting values differ from the expected zeros, so the checks show that the call wrote all
     three. */
  int order = -1, row = -1;
  uint64_t frame = 1;
  CHECK_EQ_INT(MXM_OK, mxm_position(player, &order, &row, &frame));
  CHECK_EQ_INT(0, order);
  CHECK_EQ_INT(0, row);
  CHECK_EQ_INT(0, frame);
  CHECK_EQ_INT(MXM_OK, mxm_set_loop(player, 0));
  /* Nothing has been rendered yet, so the jump decides the very first row played and no frame of
     order 0 is heard. */
  CHECK_EQ_INT(MXM_OK, mxm_jump(player, 2, 0));
  CHECK_EQ_INT(frames, render_all(player, actual, frames + 100, 512));
  check_same_frames(expected, actual, frames);
  mxm_close(player);

  player = open_song();
  /* 1000 frames end inside the second tick, which lasts until frame 1764. The 900 asked for next
     run to 1900, past that boundary, where the jump is taken. */
  CHECK_EQ_INT(1000, mxm_render_s16(player, actual, 1000));
  CHECK_EQ_INT(MXM_OK, mxm_jump(player, 5, 3));
  /* A tick lasts 882 frames at tempo 125: one more and the jump's row has been read. */
  CHECK_EQ_INT(900, mxm_render_s16(player, actual, 900));
  CHECK_EQ_INT(MXM_OK, mxm_position(player, &order, &row, &frame));
  CHECK_EQ_INT(5, order);
  CHECK_EQ_INT(3, row);
  /* The frame counts what has been rendered, 1000 + 900, and a jump does not reset it. */
  CHECK_EQ_INT(1900, frame);
  {
    /* The song has orders 0 to 9, and order 0 has rows 0 to 63, so each pair is just outside or
       far outside one of these ranges. */
    static const int bad[][2] = {{-1, 0}, {10, 0}, {0, -1}, {0, 64}, {1000, 0}};
    size_t i;
    for (i = 0; i < sizeof bad / sizeof bad[0]; ++i)
      CHECK_EQ_INT(MXM_ERROR_BAD_ARGUMENT, mxm_jump(player, bad[i][0], bad[i][1]));
  }
  /* The last row of the last order is still valid. */
  CHECK_EQ_INT(MXM_OK, mxm_jump(player, 9, 63));
  mxm_close(player);
  free(actual);
  free(expected);
}

/* The loop on plays on as `mxm render --loops 2` does; off, the render stops at the pass's end,
 * and turning it on again continues exactly where it stopped. */
static void loop(void) {
  size_t frames, pass;
  int16_t* expected = read_wav(REFERENCE("loops2.wav"), &frames);
  int16_t* actual = (int16_t*)malloc(4 * frames + 4);
  mxm_player* player = open_song();
  int order = -1;
  pass = (size_t)mxm_pass_frames(player);
  /* The reference has to reach at least 44100 frames into the second pass, or the comparison below
     would read past it. */
  CHECK(frames > pass + 44100);
  /* No call has set the loop here, so this also shows that a new player has it on. */
  CHECK_EQ_INT(pass + 44100, render_all(player, actual, pass + 44100, 700));
  check_same_frames(expected, actual, pass + 44100);
  mxm_close(player);

  player = open_song();
  CHECK_EQ_INT(MXM_OK, mxm_set_loop(player, 0));
  /* The whole reference length is asked for, but only the pass comes. */
  CHECK_EQ_INT(pass, render_all(player, actual, frames, 700));
  CHECK_EQ_INT(0, mxm_render_s16(player, actual + 2 * pass, 700));
  CHECK_EQ_INT(MXM_OK, mxm_set_loop(player, 7)); /* any value but 0 is on */
  /* The second part is written right behind the first, so one comparison over the full length also
     covers the seam between them. */
  CHECK_EQ_INT(frames - pass, render_all(player, actual + 2 * pass, frames - pass, 700));
  check_same_frames(expected, actual, frames);

  /* Stopped at the end, a jump plays again from its order. */
  CHECK_EQ_INT(MXM_OK, mxm_set_loop(player, 0));
  /* Plays out the second pass, overwriting the start of the buffer each time. It needs the loop
     off, since a looping song keeps filling its calls. */
  while (mxm_render_s16(player, actual, 700) == 700) {
  }
  CHECK_EQ_INT(0, mxm_render_s16(player, actual, 700));
  CHECK_EQ_INT(MXM_OK, mxm_jump(player, 4, 0));
  CHECK_EQ_INT(700, mxm_render_s16(player, actual, 700));
  CHECK_EQ_INT(MXM_OK, mxm_position(player, &order, NULL, NULL));
  CHECK_EQ_INT(4, order);
  mxm_close(player);
  free(actual);
  free(expected);
}

/* Muting every channel but one gives `mxm render --stems`'s file of that channel, and so
 * does turning the others' volumes to 0; muting all gives silence. */
static void mute_and_channel_volume(void) {
  static const char* const stems[] = {REFERENCE("stems/channel01.wav"),
                                      REFERENCE("stems/channel04.wav")};
  /* The files count channels from 1 and the API from 0, so channel04 is index 3. */
  static const int stem_channel[] = {0, 3};
  size_t s, frames, pass;
  int c;
  for (s = 0; s < 2; ++s) {
    int16_t* expected = read_wav(stems[s], &frames);
    int way;
    /* The first way mutes the other channels and the second sets their volumes to 0; both must
       match the same file to the sample. */
    for (way = 0; way < 2; ++way) {
      mxm_player* player = open_song();
      int16_t* actual;
      for (c = 0; c < mxm_channel_count(player); ++c) {
        if (c == stem_channel[s]) continue;
        CHECK_EQ_INT(MXM_OK, way == 0 ? mxm_set_channel_mute(player, c, 1)
                                      : mxm_set_channel_volume(player, c, 0));
      }
      actual = render_new(player, frames);
      check_same_frames(expected, actual, frames);
      free(actual);
      mxm_close(player);
    }
    free(expected);
  }
  {
    mxm_player* player = open_song();
    int16_t* full;
    int16_t* half;
    int16_t* silent;
    /* Here pass is only a length shared by the renders below, not the song's own pass. */
    pass = 200000;
    full = render_new(player, pass);
    mxm_close(player);
    player = open_song();
    /* 32 is half of the full 64. The sum is only expected near half, between 0.4 and 0.6, since
       rounding and limiting need not scale evenly. */
    for (c = 0; c < 8; ++c) CHECK_EQ_INT(MXM_OK, mxm_set_channel_volume(player, c, 32));
    half = render_new(player, pass);
    CHECK(loudness(half, pass) > 0.4 * loudness(full, pass));
    CHECK(loudness(half, pass) < 0.6 * loudness(full, pass));
    for (c = 0; c < 8; ++c) CHECK_EQ_INT(MXM_OK, mxm_set_channel_mute(player, c, 1));
    /* Channel 5 is released and muted again before any frame is rendered: the last call is the one
       that counts. */
    CHECK_EQ_INT(MXM_OK, mxm_set_channel_mute(player, 5, 0));
    CHECK_EQ_INT(MXM_OK, mxm_set_channel_mute(player, 5, 1));
    /* Taken at the next tick: after one tick's frames, nothing sounds. */
    CHECK_EQ_INT(882, mxm_render_s16(player, half, 882));
    silent = render_new(player, pass);
    CHECK(loudness(silent, pass) == 0);
    /* The song's channels are 0 to 7 and volumes run from 0 to 64, so each call is one step
       outside. */
    CHECK_EQ_INT(MXM_ERROR_BAD_ARGUMENT, mxm_set_channel_mute(player, 8, 1));
    CHECK_EQ_INT(MXM_ERROR_BAD_ARGUMENT, mxm_set_channel_mute(player, -1, 1));
    CHECK_EQ_INT(MXM_ERROR_BAD_ARGUMENT, mxm_set_channel_volume(player, 8, 10));
    CHECK_EQ_INT(MXM_ERROR_BAD_ARGUMENT, mxm_set_channel_volume(player, 0, 65));
    CHECK_EQ_INT(MXM_ERROR_BAD_ARGUMENT, mxm_set_channel_volume(player, 0, -1));
    mxm_close(player);
    free(full);
    free(half);
    free(silent);
  }
}

static void master_volume(void) {
  enum { kFrames = 200000 };
  mxm_player* player = open_song();
  int16_t* full = render_new(player, kFrames);
  int16_t* half;
  int16_t* silent;
  mxm_close(player);
  /* A new player starts from the beginning again, so both renders cover the same frames and their
     loudness can be compared. */
  player = open_song();
  CHECK_EQ_INT(MXM_OK, mxm_set_master_volume(player, 32));
  half = render_new(player, kFrames);
  CHECK(loudness(half, kFrames) > 0.4 * loudness(full, kFrames));
  CHECK(loudness(half, kFrames) < 0.6 * loudness(full, kFrames));
  CHECK_EQ_INT(MXM_OK, mxm_set_master_volume(player, 0));
  /* One tick is rendered and dropped first, as the new volume is taken at the next tick; half
     serves only as scratch space from here on. */
  CHECK_EQ_INT(882, mxm_render_s16(player, half, 882));
  silent = render_new(player, kFrames);
  CHECK(loudness(silent, kFrames) == 0);
  /* The range is 0 to 64, both ends included, as for a channel's volume. */
  CHECK_EQ_INT(MXM_ERROR_BAD_ARGUMENT, mxm_set_master_volume(player, 65));
  CHECK_EQ_INT(MXM_ERROR_BAD_ARGUMENT, mxm_set_master_volume(player, -1));
  mxm_close(player);
  free(full);
  free(half);
  free(silent);
}

/* A test runs only if it has a row here. The arguments go on to run_cases along with the table. */
int main(int argc, char** argv) {
  static const test_case cases[] = {
      {"version_and_errors", version_and_errors},
      {"one_pass_equals_mxm_render", one_pass_equals_mxm_render},
      {"opens_agree", opens_agree},
      {"float_is_the_integers_scaled", float_is_the_integers_scaled},
      {"shape_and_names", shape_and_names},
      {"import_warnings_and_names", import_warnings_and_names},
      {"null_arguments", null_arguments},
      {"wrong_formats", wrong_formats},
      {"truncated_and_hostile", truncated_and_hostile},
      {"files_and_buffers", files_and_buffers},
      {"jump", jump},
      {"loop", loop},
      {"mute_and_channel_volume", mute_and_channel_volume},
      {"master_volume", master_volume},
  };
  return run_cases(cases, sizeof cases / sizeof cases[0], argc, argv);
}
