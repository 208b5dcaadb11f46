#pragma once
// Which per-frame loop the mixer runs: the scalar reference, or a vector path the processor
// offers. Every path gives the same bits.
#include <cstdint>

// The vector paths are x86 code, built with GCC's or Clang's target attribute; anywhere else
// (a WebAssembly build, another processor) only the scalar loop exists.
#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#define BRACKLETON_X86_MIX_PATHS 1
#else
#define BRACKLETON_X86_MIX_PATHS 0
#endif

namespace brackleton {

enum class MixPath : std::uint8_t {
  kScalar,  // the reference; a zeroed player mixes with it
  kSse41,   // four frames at a time
  kAvx2,    // eight frames at a time
};

inline constexpr MixPath kMixPaths[] = {MixPath::kScalar, MixPath::kSse41, MixPath::kAvx2};

// Whether this processor (and this build) offers `path`. Any thread.
bool MixPathAvailable(MixPath path);

// The widest path available; LoadModule gives it to every player. Any thread.
MixPath WidestMixPath();

// "scalar", "SSE4.1" or "AVX2".
const char* MixPathName(MixPath path);

}  // namespace brackleton
