#include "platform/input_kinds.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "platform/sdl_internal.h"

namespace brackleton {

bool gamepadConnected() {
  if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0) return false;
  const int count = SDL_NumJoysticks();
  for (int i = 0; i < count; ++i) {
    if (SDL_IsGameController(i) == SDL_TRUE) return true;
  }
  return false;
}

bool touchControlsShown() {
#ifdef __EMSCRIPTEN__
  // The page shows its buttons, and says so on its body, from the first touch on.
  return EM_ASM_INT(return document.body.classList.contains("touch") ? 1 : 0;) != 0;
#else
  return false;
#endif
}

}  // namespace brackleton
