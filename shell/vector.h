#pragma once
// Vector: the array of every list of the runtime. It is the standard dynamic
// array whose element access checks the index: a bad index is written to the
// report log, WM_CLOSE is posted to the main window, and the access goes on with
// element 0, so a data error ends the run in order instead of touching stray
// memory. operator[] is checked the same way; iteration needs no check.
#include <cstddef>
#include <vector>

// Reports a bad access of an array of `size` elements (any thread).
void VectorOutOfRange(int index, int size);

template <class T>
class Vector : public std::vector<T> {
 public:
  using std::vector<T>::vector;

  T& at(int index) {
    if (index >= 0 && index < count()) return std::vector<T>::operator[](static_cast<size_t>(index));
    return Fallback(index);
  }
  const T& at(int index) const { return const_cast<Vector*>(this)->at(index); }
  T& operator[](int index) { return at(index); }
  const T& operator[](int index) const { return at(index); }

  int count() const { return static_cast<int>(this->size()); }

 private:
  T& Fallback(int index) {
    VectorOutOfRange(index, count());
    if (!this->empty()) return std::vector<T>::operator[](0);
    // An empty array has no element to go on with: hand out a fresh default
    // element of this thread, so the caller never touches element storage and no
    // two threads share the stand-in.
    thread_local T standIn{};
    standIn = T{};
    return standIn;
  }
};
