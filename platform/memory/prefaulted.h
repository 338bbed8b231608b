// Memory whose pages are all faulted in when it is made: one system call instead of a page fault
// at each page's first touch, which on a run of a few milliseconds costs more than the work done
// in the memory (a screen's pixels, zlib's window).
#pragma once

#include <cstddef>
#include <new>
#include <utility>

namespace dampplot {

// `bytes` of zeroed memory, faulted in where the system can do that; Data() is null when memory
// is short.
class PrefaultedMemory {
 public:
  explicit PrefaultedMemory(std::size_t bytes);
  ~PrefaultedMemory();
  PrefaultedMemory(const PrefaultedMemory&) = delete;
  PrefaultedMemory& operator=(const PrefaultedMemory&) = delete;

  void* Data() const { return data_; }
  std::size_t Size() const { return size_; }

 private:
  void* data_ = nullptr;
  std::size_t size_ = 0;
  bool mapped_ = false;  // a mapping of its own, else from calloc
};

// A T made in prefaulted memory, and destroyed with it; std::bad_alloc when memory is short.
template <typename T>
class Prefaulted {
 public:
  template <typename... Args>
  explicit Prefaulted(Args&&... args) : memory_(sizeof(T)) {
    static_assert(alignof(T) <= alignof(std::max_align_t));
    if (memory_.Data() == nullptr) throw std::bad_alloc();
    object_ = new (memory_.Data()) T(std::forward<Args>(args)...);
  }
  ~Prefaulted() { object_->~T(); }
  Prefaulted(const Prefaulted&) = delete;
  Prefaulted& operator=(const Prefaulted&) = delete;

  T& operator*() const { return *object_; }
  T* operator->() const { return object_; }

 private:
  PrefaultedMemory memory_;
  T* object_ = nullptr;
};

}  // namespace dampplot
