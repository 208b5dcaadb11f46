/*
 * Drains SDL's event queue and turns key, focus and quit events into window messages, queued in
 * the order SDL delivers them. Each event kept is offered to gamepadEvent first, and one it claims
 * goes no further. Keys pass through keyOf, and those without a meaning here still arrive, as
 * Key::Other.
 */
#include "platform/message_queue.h"
#include "platform/messages.h"
#include "platform/sdl_internal.h"

namespace brackleton {
namespace {

// Position is tried before the layout's symbol, so a key matched by scancode never reaches the
// second switch.
Key keyOf(const SDL_Keysym& key) {
  // The sound keys by their place, so that every layout has them where the player looks.
  switch (key.scancode) {
    case SDL_SCANCODE_MINUS:
      return Key::MusicDown;
    case SDL_SCANCODE_EQUALS:
      return Key::MusicUp;
    case SDL_SCANCODE_LEFTBRACKET:
      return Key::EffectsDown;
    case SDL_SCANCODE_RIGHTBRACKET:
      return Key::EffectsUp;
    case SDL_SCANCODE_KP_MINUS:
      return Key::VolumeDown;
    case SDL_SCANCODE_KP_PLUS:
      return Key::VolumeUp;
    case SDL_SCANCODE_F11:
      return Key::FullScreen;
    // Alt+Enter gives FullScreen; Enter alone returns Other here.
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
      return (key.mod & KMOD_ALT) != 0 ? Key::FullScreen : Key::Other;
    default:
      break;
  }
  // These follow the layout: Mute is wherever the layout puts M.
  switch (key.sym) {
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
    case SDLK_m:
      return Key::Mute;
    default:
      return Key::Other;
  }
}

}  // namespace

void pumpWindowEvents(bool keep, std::uint32_t now) {
  if (SDL_WasInit(SDL_INIT_EVENTS) == 0) return;
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) {
    // With keep false the events are still taken off SDL's queue, then dropped, so none turn up in
    // a later call.
    if (!keep) continue;
    if (gamepadEvent(event, now)) continue;
    switch (event.type) {
      case SDL_KEYDOWN:
        queueWindowMessage(
            Message{MessageKind::KeyDown, keyOf(event.key.keysym), false, event.key.repeat != 0});
        break;
      case SDL_KEYUP:
        queueWindowMessage(Message{MessageKind::KeyUp, keyOf(event.key.keysym), false});
        break;
      case SDL_WINDOWEVENT:
        windowShownOrHidden(event.window.event);
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
          queueWindowMessage(Message{MessageKind::Activate, Key::Other, true});
        } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
          queueWindowMessage(Message{MessageKind::Activate, Key::Other, false});
        }
        break;
      case SDL_QUIT:  // the close box, Alt+F4, or a termination signal
        queueWindowMessage(Message{MessageKind::Close, Key::Other, false});
        break;
      default:
        break;
    }
  }
  // Runs once per call after the queue is empty, even when no event came.
  if (keep) repeatGamepadKeys(now);
}

}  // namespace brackleton
