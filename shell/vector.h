#pragma once
// Vector: the array of every list of the runtime. It is the standard dynamic
// array whose element access checks the index: a bad index is written to the
// report log, WM_CLOSE is posted to the main window, and the access goes on with
// element 0, so a data error ends the run in order instead of touching stray
// memory. operator[] is checked the same way; iteration needs no check.
//
// Vector storage is counted by the meter set on the allocating thread, if any
// (`VectorMeter`): the record reader sets one while it reads a file, so that
// what a file makes the loaders allocate is held to what the file's size allows.
#include <cstddef>
#include <memory>
#include <vector>

// Reports a bad access of an array of `size` elements (any thread).
void VectorOutOfRange(int index, int size);

// Counts the Vector storage that the thread which set it holds meanwhile:
// storage allocated counts up (with a fixed charge per block for the heap's
// own bookkeeping), storage freed counts down, and the meter keeps the peak.
// Meters nest: the newest one set on a thread counts, and the one before comes
// back when it goes. A meter is set and dropped on one thread.
class VectorMeter {
 public:
  // Sets the meter for the calling thread, with the peak it may reach.
  explicit VectorMeter(size_t limit);
  ~VectorMeter();
  VectorMeter(const VectorMeter&) = delete;
  VectorMeter& operator=(const VectorMeter&) = delete;

  size_t Held() const { return held_; }
  size_t Peak() const { return peak_; }
  size_t Limit() const { return limit_; }
  // True once the peak has gone beyond the limit.
  bool Exceeded() const { return peak_ > limit_; }
  // True when `bytes` more would still be within the limit.
  bool Affords(size_t bytes) const { return bytes <= limit_ && held_ <= limit_ - bytes; }

  // The allocator's side: no-ops when the thread has no meter. `blocks` is
  // the number of heap blocks the bytes lie in.
  static void Allocated(size_t bytes, size_t blocks = 1);
  static void Freed(size_t bytes, size_t blocks = 1);

 private:
  static VectorMeter*& Current();
  size_t limit_;
  size_t held_ = 0;
  size_t peak_ = 0;
  VectorMeter* previous_;
};

// The standard allocator, reporting to the thread's meter.
template <class T>
struct VectorAllocator {
  using value_type = T;
  VectorAllocator() = default;
  template <class U>
  VectorAllocator(const VectorAllocator<U>&) noexcept {}
  T* allocate(size_t n) {
    T* p = std::allocator<T>{}.allocate(n);
    VectorMeter::Allocated(n * sizeof(T));
    return p;
  }
  void deallocate(T* p, size_t n) noexcept {
    VectorMeter::Freed(n * sizeof(T));
    std::allocator<T>{}.deallocate(p, n);
  }
  template <class U>
  bool operator==(const VectorAllocator<U>&) const noexcept {
    return true;
  }
};

template <class T>
class Vector : public std::vector<T, VectorAllocator<T>> {
  using Base = std::vector<T, VectorAllocator<T>>;

 public:
  using Base::Base;

  T& at(int index) {
    if (index >= 0 && index < count()) return Base::operator[](static_cast<size_t>(index));
    return Fallback(index);
  }
  const T& at(int index) const { return const_cast<Vector*>(this)->at(index); }
  T& operator[](int index) { return at(index); }
  const T& operator[](int index) const { return at(index); }

  int count() const { return static_cast<int>(this->size()); }

 private:
  T& Fallback(int index) {
    VectorOutOfRange(index, count());
    if (!this->empty()) return Base::operator[](0);
    // An empty array has no element to go on with: hand out a fresh default
    // element of this thread, so the caller never touches element storage and no
    // two threads share the stand-in.
    thread_local T standIn{};
    standIn = T{};
    return standIn;
  }
};
