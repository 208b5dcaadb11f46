/* render_wav MODULE OUT.wav: one pass of a module (MXM, or XM converted as `mxm import` does)
 * as a 16-bit stereo 44,100 Hz WAV file: the same file `mxm render MODULE -o OUT.wav` writes.
 *   cc render_wav.c $(pkg-config --cflags --libs mxm) -o render_wav */
#include <mxm.h>
#include <stdio.h>

/* Little-endian, as WAV files are, whatever the machine. */
static void put(unsigned char* at, uint32_t value, int bytes) {
  int i;
  for (i = 0; i < bytes; ++i) at[i] = (unsigned char)(value >> (8 * i));
}

int main(int argc, char** argv) {
  static int16_t frames[2 * 4096];
  static unsigned char bytes[4 * 4096];
  unsigned char header[44] = "RIFF----WAVEfmt ";
  char message[256];
  mxm_player* player;
  uint64_t pass;
  size_t got, i;
  FILE* out;
  if (argc != 3) {
    fprintf(stderr, "usage: render_wav MODULE OUT.wav\n");
    return 2;
  }
  if (mxm_open_file(argv[1], &player, message, sizeof message) != MXM_OK) {
    fprintf(stderr, "render_wav: %s: %s\n", argv[1], message);
    return 1;
  }
  for (i = 0; i < mxm_warning_count(player); ++i)
    fprintf(stderr, "render_wav: warning: %s\n", mxm_warning(player, i));
  /* With the loop off the render stops where the pass ends: mxm_pass_frames frames. */
  pass = mxm_pass_frames(player);
  mxm_set_loop(player, 0);
  put(header + 4, (uint32_t)(36 + 4 * pass), 4);
  put(header + 16, 16, 4);                  /* fmt chunk size */
  put(header + 20, 1, 2);                   /* PCM */
  put(header + 22, 2, 2);                   /* channels */
  put(header + 24, MXM_SAMPLE_RATE, 4);     /* frames per second */
  put(header + 28, MXM_SAMPLE_RATE * 4, 4); /* bytes per second */
  put(header + 32, 4, 2);                   /* bytes per frame */
  put(header + 34, 16, 2);                  /* bits per sample */
  put(header + 36, 0x61746164, 4);          /* "data" */
  put(header + 40, (uint32_t)(4 * pass), 4);
  out = fopen(argv[2], "wb");
  if (out == NULL || fwrite(header, 1, sizeof header, out) != sizeof header) {
    perror(argv[2]);
    return 1;
  }
  while ((got = mxm_render_s16(player, frames, 4096)) > 0) {
    for (i = 0; i < 2 * got; ++i) put(bytes + 2 * i, (uint16_t)frames[i], 2);
    if (fwrite(bytes, 4, got, out) != got) break;
  }
  mxm_close(player);
  if (fclose(out) != 0 || got > 0) {
    perror(argv[2]);
    remove(argv[2]);
    return 1;
  }
  return 0;
}
