/* play_sdl MODULE: plays a module through SDL2's audio callback, looping. Keys 1 to 9 mute and
 * unmute channels 1 to 9 while it plays; Escape or closing the window quits.
 *   cc play_sdl.c $(pkg-config --cflags --libs mxm sdl2) -o play_sdl */
#include <SDL.h>
#include <mxm.h>
#include <stdio.h>

/* SDL's audio thread asks for the next frames; the library renders them without locking, and
 * the main thread's mutes reach it at the next tick. */
static void fill(void* player, Uint8* stream, int bytes) {
  mxm_render_s16((mxm_player*)player, (int16_t*)stream, (size_t)bytes / 4);
}

int main(int argc, char* argv[]) {
  SDL_AudioSpec want, have;
  SDL_AudioDeviceID device;
  SDL_Window* window;
  SDL_Event event;
  mxm_player* player;
  char message[256], title[128];
  int muted[9] = {0}, running = 1;
  if (argc != 2) {
    fprintf(stderr, "usage: play_sdl MODULE\n");
    return 2;
  }
  if (mxm_open_file(argv[1], &player, message, sizeof message) != MXM_OK) {
    fprintf(stderr, "play_sdl: %s: %s\n", argv[1], message);
    return 1;
  }
  if (SDL_Init(SDL_INIT_AUDIO | SDL_INIT_VIDEO) != 0) {
    fprintf(stderr, "play_sdl: %s\n", SDL_GetError());
    return 1;
  }
  SDL_zero(want);
  want.freq = MXM_SAMPLE_RATE;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = fill;
  want.userdata = player;
  device = SDL_OpenAudioDevice(NULL, 0, &want, &have, 0); /* no changes allowed: SDL converts */
  SDL_snprintf(title, sizeof title, "%s: %d channels, keys 1-9 mute",
               *mxm_title(player) ? mxm_title(player) : argv[1], mxm_channel_count(player));
  window = SDL_CreateWindow(title, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 480, 64, 0);
  if (device == 0 || window == NULL) {
    fprintf(stderr, "play_sdl: %s\n", SDL_GetError());
    return 1;
  }
  SDL_PauseAudioDevice(device, 0);
  while (running && SDL_WaitEvent(&event)) {
    if (event.type == SDL_QUIT) running = 0;
    if (event.type != SDL_KEYDOWN) continue;
    if (event.key.keysym.sym == SDLK_ESCAPE) running = 0;
    if (event.key.keysym.sym >= SDLK_1 && event.key.keysym.sym <= SDLK_9) {
      int c = event.key.keysym.sym - SDLK_1;
      if (mxm_set_channel_mute(player, c, !muted[c]) == MXM_OK) muted[c] = !muted[c];
    }
  }
  SDL_CloseAudioDevice(device); /* the callback has returned for good: the player is ours */
  SDL_DestroyWindow(window);
  mxm_close(player);
  SDL_Quit();
  return 0;
}
