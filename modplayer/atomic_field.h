#pragma once
// The fields of ModulePlayer that both threads touch are plain fields, reached atomically
// through AtomicField: std::atomic_ref where the standard library has it, and where it does
// not yet (emscripten's libc++, for the web build) the same loads and stores on the compiler's
// atomic built-ins, which GCC and Clang give for every such field.
#include <atomic>

namespace brackleton {

#if defined(__cpp_lib_atomic_ref)

template <typename T>
using AtomicField = std::atomic_ref<T>;

#else

template <typename T>
class AtomicField {
 public:
  explicit AtomicField(T& field) : field_(field) {}
  T load(std::memory_order order = std::memory_order_seq_cst) const {
    return __atomic_load_n(&field_, static_cast<int>(order));
  }
  void store(T value, std::memory_order order = std::memory_order_seq_cst) const {
    __atomic_store_n(&field_, value, static_cast<int>(order));
  }

 private:
  T& field_;
};

#endif

}  // namespace brackleton
