#include "platform/frame_driver.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include "platform/output_recording.h"
#endif

namespace brackleton {

#ifdef __EMSCRIPTEN__

namespace {

struct Driver {
  FrameFunction frame;
  FinishFunction finish;
  void* context;
};

Driver driver;

void animationFrame() {
  if (driver.frame(driver.context)) return;
  emscripten_cancel_main_loop();
  driver.finish(driver.context);
  EM_ASM(document.dispatchEvent(new Event("brackleton-ended")));
}

}  // namespace

void runFrames(FrameFunction frame, FinishFunction finish, void* context) {
  driver = Driver{frame, finish, context};
  // No refill has run yet: the audio only plays once the page has control again. Only a page
  // opened as index.html?record (the browser test) records what it plays.
  if (EM_ASM_INT({ return new URLSearchParams(location.search).has("record") ? 1 : 0; }))
    startOutputRecording();
  // 0 frames per second: the browser's animation frames pace the loop.
  emscripten_set_main_loop(animationFrame, 0, false);
}

#else

void runFrames(FrameFunction frame, FinishFunction finish, void* context) {
  while (frame(context)) {
  }
  finish(context);
}

#endif

}  // namespace brackleton
