/* A program linked with libmxm.a that opens only MXM, into its own static buffer: the
 * importers must stay out of it (the test beside it reads its symbols). It also plays the
 * song a little, so the link holds the replayer. */
#include <stdio.h>

#include "mxm.h"

static unsigned char storage[1 << 18];

int main(int argc, char** argv) {
  static unsigned char module[1 << 16];
  static int16_t pcm[2 * 1024];
  mxm_player* player = NULL;
  size_t size;
  FILE* file;
  if (argc != 2 || (file = fopen(argv[1], "rb")) == NULL) return 2;
  size = fread(module, 1, sizeof module, file);
  fclose(file);
  if (mxm_open_mxm_into(storage, sizeof storage, module, size, &player, NULL, 0) != MXM_OK)
    return 1;
  if (mxm_render_s16(player, pcm, 1024) != 1024) return 1;
  mxm_close(player);
  return 0;
}
