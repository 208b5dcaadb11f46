// The stand-in gamepad of the tests: SDL's virtual joystick, as a game controller.
#include "platform/sdl_internal.h"
#include "platform/tool_hooks.h"

namespace brackleton {
namespace {

SDL_Joystick* virtualPad = nullptr;

}  // namespace

// Needs the game controller subsystem already running, and does nothing more when a pad is
// attached. Detaching is registered with closeGamepads, so the pad goes while the subsystem is
// still up.
bool attachVirtualGamepad() {
  if (virtualPad != nullptr) return true;
  if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0) return false;
  const int index = SDL_JoystickAttachVirtual(
      SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
  if (index < 0) return false;
  virtualPad = SDL_JoystickOpen(index);
  if (virtualPad != nullptr) callBeforeClosingGamepads(detachVirtualGamepad);
  return virtualPad != nullptr;
}

bool setVirtualGamepadButton(GamepadButton button, bool down) {
  // In the order of GamepadButton, whose value is the index: Left is 4 and picks DPAD_LEFT. A
  // change to either list must be made in both.
  static constexpr SDL_GameControllerButton kButtons[] = {
      SDL_CONTROLLER_BUTTON_A,         SDL_CONTROLLER_BUTTON_B,
      SDL_CONTROLLER_BUTTON_START,     SDL_CONTROLLER_BUTTON_BACK,
      SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_CONTROLLER_BUTTON_DPAD_RIGHT,
      SDL_CONTROLLER_BUTTON_DPAD_UP,   SDL_CONTROLLER_BUTTON_DPAD_DOWN,
  };
  return virtualPad != nullptr &&
         SDL_JoystickSetVirtualButton(virtualPad, kButtons[static_cast<int>(button)],
                                      down ? SDL_PRESSED : SDL_RELEASED) == 0;
}

// Sets x first; if that fails, y is left as it was.
bool setVirtualGamepadStick(int x, int y) {
  return virtualPad != nullptr &&
         SDL_JoystickSetVirtualAxis(virtualPad, SDL_CONTROLLER_AXIS_LEFTX,
                                    static_cast<Sint16>(x)) == 0 &&
         SDL_JoystickSetVirtualAxis(virtualPad, SDL_CONTROLLER_AXIS_LEFTY,
                                    static_cast<Sint16>(y)) == 0;
}

void detachVirtualGamepad() {
  if (virtualPad == nullptr) return;
  // The instance id is taken while the joystick is still open. Detaching wants a device index,
  // which can shift as other pads come and go, so the loop finds the current one by the id.
  const SDL_JoystickID id = SDL_JoystickInstanceID(virtualPad);
  SDL_JoystickClose(virtualPad);
  virtualPad = nullptr;
  for (int i = 0; i < SDL_NumJoysticks(); ++i) {
    if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
  }
}

}  // namespace brackleton
