#include "platform/saved_files.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace brackleton {

void savedFileWritten() {
#ifdef __EMSCRIPTEN__
  // The page mounted the folder (see platform/web/index.html).
  EM_ASM(FS.syncfs(
      false, function(error) {
        if (error) console.warn("brackleton: the saved files could not be stored: " + error);
      }););
#endif
}

}  // namespace brackleton
