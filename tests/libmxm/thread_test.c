/* The setters from a second thread while the first renders (run again under
 * ThreadSanitizer): every render gives all its frames, and what the other thread asked for
 * last holds from the tick after it finished. */
#include <pthread.h>
#include <string.h>

#include "check.h"
#include "mxm.h"

static mxm_player* player;
/* Set by the steering thread when it has done; the renders go on until then. */
static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
static int steered;

static int steering(void) {
  int done;
  CHECK(pthread_mutex_lock(&lock) == 0);
  done = steered;
  CHECK(pthread_mutex_unlock(&lock) == 0);
  return !done;
}

static void* steer(void* unused) {
  int i, c, order = 0, row = 0;
  uint64_t frame = 0, last = 0;
  (void)unused;
  for (i = 0; i < 20000; ++i) {
    c = i % mxm_channel_count(player);
    CHECK_EQ_INT(MXM_OK, mxm_set_channel_mute(player, c, i & 1));
    CHECK_EQ_INT(MXM_OK, mxm_set_channel_volume(player, c, i % 65));
    CHECK_EQ_INT(MXM_OK, mxm_set_master_volume(player, (i * 7) % 65));
    CHECK_EQ_INT(MXM_OK, mxm_set_loop(player, i % 3 != 0));
    if (i % 100 == 0) CHECK_EQ_INT(MXM_OK, mxm_jump(player, i / 100 % mxm_order_count(player), 0));
    CHECK_EQ_INT(MXM_OK, mxm_position(player, &order, &row, &frame));
    CHECK(order >= 0 && order < mxm_order_count(player) && row >= 0 && row < 64);
    CHECK(frame >= last);
    last = frame;
  }
  /* Last: everything muted, the loop on so the render cannot stop. */
  CHECK_EQ_INT(MXM_OK, mxm_set_loop(player, 1));
  for (c = 0; c < mxm_channel_count(player); ++c)
    CHECK_EQ_INT(MXM_OK, mxm_set_channel_mute(player, c, 1));
  CHECK(pthread_mutex_lock(&lock) == 0);
  steered = 1;
  CHECK(pthread_mutex_unlock(&lock) == 0);
  return NULL;
}

int main(void) {
  static int16_t pcm[2 * 4096];
  pthread_t thread;
  int i;
  size_t got;
  char message[256];
  CHECK_EQ_INT(MXM_OK, mxm_open_file(SONG, &player, message, sizeof message));
  CHECK(pthread_create(&thread, NULL, steer, NULL) == 0);
  /* The steering thread may have turned the loop off: a render stopped at the end gives
   * fewer frames, and a jump starts it again. */
  for (i = 0; i < 4000 || steering(); ++i) CHECK(mxm_render_s16(player, pcm, 256) <= 256);
  CHECK(pthread_join(thread, NULL) == 0);
  /* The next tick takes the mutes: a tick is at most 2.5 seconds / 32 (tempo 32 and up). */
  while (mxm_render_s16(player, pcm, 4096) == 0) CHECK_EQ_INT(MXM_OK, mxm_jump(player, 0, 0));
  got = mxm_render_s16(player, pcm, 4096);
  CHECK_EQ_INT(4096, got);
  for (i = 0; i < 2 * 4096; ++i) CHECK_EQ_INT(0, pcm[i]);
  mxm_close(player);
  return 0;
}
