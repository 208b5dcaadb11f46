/* mxm.h: the MXM replayer as a C library (libmxm). C99 and C++.
 *
 * Opens a tracker module (MXM as it is; XM, and the other formats `mxm import` reads,
 * converted in memory), renders it as interleaved stereo frames at 44,100 Hz, and lets a
 * program steer it while it plays: jump, loop or stop at the end, master volume, per-channel
 * mute and volume.
 *
 * Memory: mxm_open_memory and mxm_open_file copy the module into one block the library
 * allocates at open (the player record, the decoded module image, the warnings and names)
 * and mxm_close frees it. mxm_open_mxm_into places the same block in a buffer the caller
 * owns (mxm_buffer_size_for says how large) and allocates nothing: for programs that keep
 * their memory static. Nothing else allocates; rendering never allocates, locks or blocks.
 *
 * Threads: one thread at a time opens, renders and closes a player (the render thread, say
 * an audio callback). The setters (mxm_jump, mxm_set_loop, mxm_set_master_volume,
 * mxm_set_channel_mute, mxm_set_channel_volume) and mxm_position may be called from any
 * thread at any time while it renders: each request takes effect at the next tick boundary
 * of the render, the same in every run. The other queries read what the open fixed and may
 * be called from any thread. No call may overlap mxm_close of its player.
 *
 * Output: at master volume 64 with every channel at volume 64 and none muted, the 16-bit
 * frames are byte for byte what `mxm render` writes; the float frames are the same values
 * divided by 32768. No C++ exception leaves the library: a failure is an mxm_error and, where
 * the call takes one, a message.
 */
#ifndef MXM_H
#define MXM_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32) && defined(MXM_BUILDING_SHARED)
#define MXM_API __declspec(dllexport)
#elif defined(_WIN32) && defined(MXM_SHARED)
#define MXM_API __declspec(dllimport)
#elif defined(__GNUC__)
#define MXM_API __attribute__((visibility("default")))
#else
#define MXM_API
#endif

/* The library's version, as this header knows it; mxm_version() says what is linked. */
#define MXM_VERSION_MAJOR 0
#define MXM_VERSION_MINOR 1
#define MXM_VERSION_PATCH 0
#define MXM_VERSION_STRING "0.1.0"
#define MXM_VERSION_NUMBER (MXM_VERSION_MAJOR * 10000 + MXM_VERSION_MINOR * 100 + MXM_VERSION_PATCH)

/* Frames per second of every render; a frame is two samples, left then right. */
#define MXM_SAMPLE_RATE 44100

/* Master and channel volumes run 0 (silent) .. MXM_UNITY_VOLUME (as the module plays). */
#define MXM_UNITY_VOLUME 64

/* A player: one open module and its place in it. Opaque; made by an open, ended by
 * mxm_close. */
typedef struct mxm_player mxm_player;

/* What went wrong. 0 is success. */
typedef enum mxm_error {
  MXM_OK = 0,
  MXM_ERROR_NULL_ARGUMENT,      /* a pointer the call needs was NULL */
  MXM_ERROR_BAD_ARGUMENT,       /* a number out of its range (order, row, channel, volume) */
  MXM_ERROR_READ,               /* the file could not be read (the message says why) */
  MXM_ERROR_UNSUPPORTED_FORMAT, /* a module format this open does not read */
  MXM_ERROR_IMPORT,             /* a format it reads, but the file could not be converted */
  MXM_ERROR_INVALID_MODULE,     /* not a module the replayer can play (the loader's reason) */
  MXM_ERROR_BUFFER_TOO_SMALL,   /* the caller's buffer is smaller than mxm_buffer_size_for */
  MXM_ERROR_OUT_OF_MEMORY,      /* an allocation failed */
  MXM_ERROR_INTERNAL            /* a fault of the library's own; please report it */
} mxm_error;

/* The library's version as text, "MAJOR.MINOR.PATCH": a static string. Any thread. */
MXM_API const char* mxm_version(void);

/* The same as MAJOR * 10000 + MINOR * 100 + PATCH (MXM_VERSION_NUMBER). Any thread. */
MXM_API uint32_t mxm_version_number(void);

/* What `error` means, one short line: a static string ("unknown error" for a value not in
 * mxm_error). Any thread. */
MXM_API const char* mxm_error_string(mxm_error error);

/* Opens the module in `data` (`size` bytes; read only, and not needed after the call): MXM
 * as it is, any other format `mxm import` reads converted exactly as it converts it, with
 * its warnings kept (mxm_warning). On success *out is a new player positioned at order 0,
 * looping, at unity volume; free it with mxm_close. On failure *out is NULL and, when
 * `message` is not NULL, up to `message_size` bytes of it receive a NUL-terminated line
 * saying why (a format we do not read names itself: "an Impulse Tracker module: mxm import
 * reads XM, MOD and S3M"). One allocation, made here. Any thread. */
MXM_API mxm_error mxm_open_memory(const void* data, size_t size, mxm_player** out, char* message,
                                  size_t message_size);

/* mxm_open_memory of the bytes of the file at `path` (at most 256 MiB); MXM_ERROR_READ with
 * the system's reason when the file cannot be read. Any thread. */
MXM_API mxm_error mxm_open_file(const char* path, mxm_player** out, char* message,
                                size_t message_size);

/* Into *size, the bytes a buffer for mxm_open_mxm_into needs for the MXM module in `data`
 * (`size_of_data` bytes). Checks the module as the open does and fails as it would. Reads
 * only. Any thread. */
MXM_API mxm_error mxm_buffer_size_for(const void* data, size_t size_of_data, size_t* size,
                                      char* message, size_t message_size);

/* Opens the MXM module in `data` (`size` bytes, copied; not needed after the call) inside
 * `buffer` (`buffer_size` bytes, any alignment), which then holds the whole player: keep it
 * unchanged and in place until mxm_close, then reuse or free it as you like. Reads MXM only
 * and links no importer (other formats give MXM_ERROR_INVALID_MODULE with the loader's
 * reason). Allocates nothing. Errors and *out as mxm_open_memory; MXM_ERROR_BUFFER_TOO_SMALL
 * when buffer_size is below mxm_buffer_size_for. Any thread. */
MXM_API mxm_error mxm_open_mxm_into(void* buffer, size_t buffer_size, const void* data, size_t size,
                                    mxm_player** out, char* message, size_t message_size);

/* Ends `player`: frees what mxm_open_memory or mxm_open_file allocated; a player opened into
 * a caller's buffer leaves the buffer to the caller. NULL does nothing. The thread that
 * renders, once no other thread calls into the player. */
MXM_API void mxm_close(mxm_player* player);

/* The import's warnings, what `mxm import` would print for the file (without its "mxm:
 * warning: " prefix): how many, and warning i (0 .. count - 1) as a NUL-terminated string
 * the player owns, NULL past the last. None for an MXM module. Any thread. */
MXM_API size_t mxm_warning_count(const mxm_player* player);
MXM_API const char* mxm_warning(const mxm_player* player, size_t i);

/* Renders the next `frames` frames into `out` (2 x frames values, left then right) and
 * returns how many it wrote: `frames`, or fewer only when the loop is off and the song came
 * to its end (then 0 until a jump or mxm_set_loop(player, 1)). Any count per call. 0 for a
 * NULL player or out. The render thread; never allocates, locks or blocks. */
MXM_API size_t mxm_render_s16(mxm_player* player, int16_t* out, size_t frames);

/* mxm_render_s16, each value divided by 32768.0f (so -0.9918 .. 0.9918). The render
 * thread. */
MXM_API size_t mxm_render_f32(mxm_player* player, float* out, size_t frames);

/* The song's shape, fixed at open: the channels its patterns use (1..32) and its order
 * list's length (1..256). 0 for NULL. Any thread. */
MXM_API int mxm_channel_count(const mxm_player* player);
MXM_API int mxm_order_count(const mxm_player* player);

/* The frames of one pass from order 0: up to the tick that enters an order already played
 * (the restart, a jump back), as `mxm render` renders by default; a song that never comes
 * back is counted for an hour at most. Computed at open. 0 for NULL. Any thread. */
MXM_API uint64_t mxm_pass_frames(const mxm_player* player);

/* Where the render is: into each pointer that is not NULL, the order list entry and the row
 * of the row read last, and the frames rendered since the open. Any thread. */
MXM_API mxm_error mxm_position(const mxm_player* player, int* order, int* row, uint64_t* frame);

/* Continues the song at `order` (0 .. mxm_order_count - 1), `row` (0 .. that pattern's rows
 * - 1) from the next tick on, as a pattern jump does: sounding notes play on. Restarts a
 * render that stopped at the end. Any thread. */
MXM_API mxm_error mxm_jump(mxm_player* player, int order, int row);

/* `loop` not 0 (the default): play on past the end of the order list as the song says.
 * 0: stop at the tick that enters an order this pass already played (the pass begins at the
 * open or at the last jump), so one pass rendered so from the open is exactly mxm_pass_frames
 * frames, the same as `mxm render`. From the next tick on. Any thread. */
MXM_API mxm_error mxm_set_loop(mxm_player* player, int loop);

/* Master volume 0..64 (64: as the module plays), scaling every channel from the next tick
 * on. Any thread. */
MXM_API mxm_error mxm_set_master_volume(mxm_player* player, int volume);

/* Mutes (`muted` not 0) or unmutes channel `channel` (0 .. mxm_channel_count - 1) from the
 * next tick on; the song plays on in it unheard. Any thread. */
MXM_API mxm_error mxm_set_channel_mute(mxm_player* player, int channel, int muted);

/* Channel `channel`'s volume 0..64 (64: as the module plays), scaling its final volume from
 * the next tick on, so changes glide as the module's own do. Any thread. */
MXM_API mxm_error mxm_set_channel_volume(mxm_player* player, int channel, int volume);

/* What was opened, as a person names it: "MXM", "XM", "MOD", "S3M". A static string; "" for
 * NULL. Any thread. */
MXM_API const char* mxm_format_name(const mxm_player* player);

/* The names the module carries (UTF-8, NUL-terminated, owned by the player; "" when it has
 * none, for NULL, or for an index past the last): the song's title; the instruments
 * (0 .. mxm_instrument_count - 1); and the samples, numbered across the instruments in their
 * order (0 .. mxm_sample_count - 1). Any thread. */
MXM_API const char* mxm_title(const mxm_player* player);
MXM_API int mxm_instrument_count(const mxm_player* player);
MXM_API const char* mxm_instrument_name(const mxm_player* player, int instrument);
MXM_API int mxm_sample_count(const mxm_player* player);
MXM_API const char* mxm_sample_name(const mxm_player* player, int sample);

#ifdef __cplusplus
}
#endif

#endif /* MXM_H */
