#pragma once
// No C++ exception leaves the library: each entry point that can meet one runs its body
// through Guarded. Internal to the library.
#include <cstddef>
#include <exception>
#include <new>

#include "libmxm/internal/player_record.h"

namespace brackleton::libmxm {

// `body()`'s mxm_error, or the error an exception from it stands for, with its message.
template <typename Body>
mxm_error Guarded(char* message, std::size_t messageSize, Body body) noexcept {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return Fail(MXM_ERROR_OUT_OF_MEMORY, "out of memory", message, messageSize);
  } catch (const std::exception& e) {
    return Fail(MXM_ERROR_INTERNAL, e.what(), message, messageSize);
  } catch (...) {
    return Fail(MXM_ERROR_INTERNAL, "unexpected failure", message, messageSize);
  }
}

}  // namespace brackleton::libmxm
