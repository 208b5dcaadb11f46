#include "platform/message_queue.h"
#include "platform/messages.h"
#include "platform/sdl_internal.h"
#include "platform/window.h"

namespace brackleton {
namespace {

bool hidden = false;     // minimised or hidden, as the window's last events said
bool returned = false;   // shown again since the last waitWhileHidden
bool focusLost = false;  // the last focus event took the focus away

}  // namespace

void windowShownOrHidden(Uint8 windowEvent) {
  switch (windowEvent) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      focusLost = false;
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      focusLost = true;
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN:
      if (!hidden) queueOwnMessage(Message{MessageKind::Activate, Key::Other, false});
      hidden = true;
      break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_MAXIMIZED:
      if (hidden) {
        returned = true;
        // A page that never had a focus event is active: do not leave it paused.
        if (!focusLost) queueOwnMessage(Message{MessageKind::Activate, Key::Other, true});
      }
      hidden = false;
      break;
    default:
      break;
  }
}

bool waitWhileHidden() {
  if (SDL_WasInit(SDL_INIT_EVENTS) == 0 || windowIsHeadless()) return false;
  pumpWindowEvents(true, clockMilliseconds());
#ifndef __EMSCRIPTEN__
  // A page cannot block, and its frames stop by themselves while its tab is hidden.
  while (hidden && !SDL_HasEvent(SDL_QUIT)) {
    SDL_WaitEventTimeout(nullptr, 1000);
    // A close is left for the frame to take; the pump would move it into the queue.
    if (SDL_HasEvent(SDL_QUIT)) break;
    pumpWindowEvents(true, clockMilliseconds());
  }
#endif
  const bool back = returned;
  returned = false;
  return back;
}

}  // namespace brackleton
