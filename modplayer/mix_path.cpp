#include "modplayer/mix_path.h"

namespace brackleton {

bool MixPathAvailable(MixPath path) {
  switch (path) {
    case MixPath::kScalar:
      return true;
#if BRACKLETON_X86_MIX_PATHS
    case MixPath::kSse41:
      __builtin_cpu_init();  // harmless when done; needed if called before constructors run
      return __builtin_cpu_supports("sse4.1");
    case MixPath::kAvx2:
      // The AVX2 path hands what is left of a run to the SSE4.1 one.
      __builtin_cpu_init();
      return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("sse4.1");
#endif
    default:
      return false;
  }
}

MixPath WidestMixPath() {
  MixPath widest = MixPath::kScalar;
  for (MixPath path : kMixPaths) {
    if (MixPathAvailable(path)) widest = path;
  }
  return widest;
}

const char* MixPathName(MixPath path) {
  switch (path) {
    case MixPath::kSse41:
      return "SSE4.1";
    case MixPath::kAvx2:
      return "AVX2";
    default:
      return "scalar";
  }
}

}  // namespace brackleton
