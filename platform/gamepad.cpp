// Game controllers through SDL's game controller API (and the controller database SDL carries):
// the left stick and the d-pad as the arrows, A as Space, Start, and Back as Escape. A pad
// sends the key messages the keyboard sends, held buttons repeating as held keys do, so every
// rule of the keys holds for it.
#include "platform/message_queue.h"
#include "platform/sdl_internal.h"

namespace brackleton {
namespace {

constexpr int kMaxPads = 8;

// What a pad can hold down, each sent as one key.
enum PadKey { kLeft, kRight, kUp, kDown, kA, kStart, kBack, kPadKeyCount };
constexpr Key kKeyOf[kPadKeyCount] = {Key::Left,  Key::Right, Key::Up,    Key::Down,
                                      Key::Space, Key::Start, Key::Escape};

// The stick's dead zone: a direction is held beyond 40% of the stick's travel and let go below
// 30%, so a stick resting near the edge of the zone does not chatter.
constexpr int kStickPress = 13107;
constexpr int kStickRelease = 9830;

// A held button repeats as a held key does: after a delay, then at a steady rate (25 a second,
// as the keyboard under X11; so holding A throws as often as holding Space).
constexpr std::uint32_t kRepeatDelay = 500;
constexpr std::uint32_t kRepeatInterval = 40;
// After a long stall the repeats due are sent at once, but no more than a second's worth.
constexpr int kMostRepeatsAtOnce = 25;

struct Pad {
  SDL_GameController* controller;  // null when the slot is free
  SDL_JoystickID id;
  bool dpad[4];             // d-pad directions held: left, right, up, down
  bool stick[4];            // the left stick past the dead zone, the same directions
  bool buttons[3];          // A, Start, Back
  bool held[kPadKeyCount];  // the keys sent down and not yet up
  std::uint32_t nextRepeat[kPadKeyCount];
};

Pad pads[kMaxPads];
void (*beforeClosing)() = nullptr;  // the tools' stand-in pad, when one is attached

Pad* padWithId(SDL_JoystickID id) {
  for (Pad& pad : pads) {
    if (pad.controller != nullptr && pad.id == id) return &pad;
  }
  return nullptr;
}

bool wanted(const Pad& pad, int key) {
  return key < kA ? pad.dpad[key] || pad.stick[key] : pad.buttons[key - kA];
}

// Sends the keys whose held state changed: ups first, so that a stick swung from left to right
// ends on right, as releasing one arrow and pressing the other does.
void sendChanges(Pad& pad, std::uint32_t now) {
  for (int key = 0; key < kPadKeyCount; ++key) {
    if (pad.held[key] && !wanted(pad, key)) {
      pad.held[key] = false;
      queueWindowMessage(Message{MessageKind::KeyUp, kKeyOf[key], false});
    }
  }
  for (int key = 0; key < kPadKeyCount; ++key) {
    if (!pad.held[key] && wanted(pad, key)) {
      pad.held[key] = true;
      pad.nextRepeat[key] = now + kRepeatDelay;
      queueWindowMessage(Message{MessageKind::KeyDown, kKeyOf[key], false});
    }
  }
}

void openPad(int deviceIndex) {
  const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
  if (padWithId(id) != nullptr) return;  // already open: added again at start-up
  for (Pad& pad : pads) {
    if (pad.controller != nullptr) continue;
    pad = Pad{};
    pad.controller = SDL_GameControllerOpen(deviceIndex);
    pad.id = id;
    return;
  }
}

// A pad unplugged lets go of everything it held.
void closePad(Pad& pad, std::uint32_t now) {
  for (bool& d : pad.dpad) d = false;
  for (bool& s : pad.stick) s = false;
  for (bool& b : pad.buttons) b = false;
  sendChanges(pad, now);
  SDL_GameControllerClose(pad.controller);
  pad = Pad{};
}

void setButton(Pad& pad, Uint8 button, bool down) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      pad.dpad[kLeft] = down;
      break;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      pad.dpad[kRight] = down;
      break;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      pad.dpad[kUp] = down;
      break;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      pad.dpad[kDown] = down;
      break;
    case SDL_CONTROLLER_BUTTON_A:
      pad.buttons[kA - kA] = down;
      break;
    case SDL_CONTROLLER_BUTTON_START:
      pad.buttons[kStart - kA] = down;
      break;
    case SDL_CONTROLLER_BUTTON_BACK:
      pad.buttons[kBack - kA] = down;
      break;
    default:
      break;
  }
}

// One direction of one stick axis, with the dead zone's two thresholds.
bool pastZone(bool held, int value) {
  return held ? value > kStickRelease : value > kStickPress;
}

void setAxis(Pad& pad, Uint8 axis, int value) {
  if (axis == SDL_CONTROLLER_AXIS_LEFTX) {
    pad.stick[kLeft] = pastZone(pad.stick[kLeft], -value);
    pad.stick[kRight] = pastZone(pad.stick[kRight], value);
  } else if (axis == SDL_CONTROLLER_AXIS_LEFTY) {  // down is positive
    pad.stick[kUp] = pastZone(pad.stick[kUp], -value);
    pad.stick[kDown] = pastZone(pad.stick[kDown], value);
  }
}

}  // namespace

bool openGamepads() {
  // Pads already plugged in arrive as added events; SDL sends a pad's events only while the
  // window has the focus, as with the keyboard.
  return SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

bool gamepadEvent(const SDL_Event& event, std::uint32_t now) {
  switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:
      openPad(event.cdevice.which);
      return true;
    case SDL_CONTROLLERDEVICEREMOVED:
      if (Pad* pad = padWithId(event.cdevice.which)) closePad(*pad, now);
      return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      if (Pad* pad = padWithId(event.cbutton.which)) {
        setButton(*pad, event.cbutton.button, event.type == SDL_CONTROLLERBUTTONDOWN);
        sendChanges(*pad, now);
      }
      return true;
    case SDL_CONTROLLERAXISMOTION:
      if (Pad* pad = padWithId(event.caxis.which)) {
        setAxis(*pad, event.caxis.axis, event.caxis.value);
        sendChanges(*pad, now);
      }
      return true;
    default:
      return false;
  }
}

void repeatGamepadKeys(std::uint32_t now) {
  for (Pad& pad : pads) {
    if (pad.controller == nullptr) continue;
    for (int key = 0; key < kPadKeyCount; ++key) {
      if (!pad.held[key]) continue;
      // Signed, so that the clock's wrap does not matter.
      for (int sent = 0; static_cast<std::int32_t>(now - pad.nextRepeat[key]) >= 0; ++sent) {
        if (sent == kMostRepeatsAtOnce) {
          pad.nextRepeat[key] = now + kRepeatInterval;
          break;
        }
        queueWindowMessage(Message{MessageKind::KeyDown, kKeyOf[key], false, true});
        pad.nextRepeat[key] += kRepeatInterval;
      }
    }
  }
}

void callBeforeClosingGamepads(void (*closing)()) {
  beforeClosing = closing;
}

void closeGamepads() {
  for (Pad& pad : pads) {
    if (pad.controller != nullptr) SDL_GameControllerClose(pad.controller);
    pad = Pad{};
  }
  if (beforeClosing != nullptr) beforeClosing();
  beforeClosing = nullptr;
  if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) != 0) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

}  // namespace brackleton
