/*
 * Drains SDL's event queue and posts key, focus and close events as the game's messages.
 * takeMessage runs it before looking at its own queue, so input is read on the thread that takes
 * messages.
 */
#include "platform/messages.h"
#include "platform/sdl_internal.h"
#include "platform/tool_hooks.h"

namespace brackleton {
namespace {

Key keyOf(SDL_Keycode code) {
  switch (code) {
    case SDLK_LEFT:
      return Key::Left;
    case SDLK_RIGHT:
      return Key::Right;
    case SDLK_UP:
      return Key::Up;
    case SDLK_DOWN:
      return Key::Down;
    case SDLK_SPACE:
      return Key::Space;
    case SDLK_ESCAPE:
      return Key::Escape;
    default:
      return Key::Other;
  }
}

}  // namespace

void pumpWindowEvents(bool keep) {
  // Nothing can be polled until SDL's event subsystem runs; messages posted by other means can
  // still be taken.
  if (SDL_WasInit(SDL_INIT_EVENTS) == 0) return;
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) {
    // Unwanted events are still polled and dropped here, so they do not pile up in SDL and arrive
    // later, when events are kept again.
    if (!keep) continue;
    switch (event.type) {
      case SDL_KEYDOWN:
        // SDL reports a held key's repeats as the same event, so one press can post several
        // KeyDown messages.
        postMessage(Message{MessageKind::KeyDown, keyOf(event.key.keysym.sym), false});
        break;
      case SDL_KEYUP:
        postMessage(Message{MessageKind::KeyUp, keyOf(event.key.keysym.sym), false});
        break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
          postMessage(Message{MessageKind::Activate, Key::Other, true});
        } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
          postMessage(Message{MessageKind::Activate, Key::Other, false});
        }
        break;
      case SDL_QUIT:  // the close box, Alt+F4, or a termination signal
        postMessage(Message{MessageKind::Close, Key::Other, false});
        break;
      default:
        break;
    }
  }
}

}  // namespace brackleton
