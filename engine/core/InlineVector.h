#pragma once
// A vector whose first N elements live inside it: the short lists every
// scene object keeps (its components, its children, a renderer's materials)
// then cost no heap block of their own. Past N it moves to the heap and
// grows as std::vector does. Elements are destroyed first to last.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

#include "engine/core/Assert.h"

namespace Engine {

template <class T, size_t N>
class InlineVector {
  static_assert(N > 0, "an inline vector keeps at least one element inside");

 public:
  using value_type = T;
  using iterator = T*;
  using const_iterator = const T*;
  using size_type = size_t;

  InlineVector() = default;
  InlineVector(const InlineVector& o) : InlineVector(o.begin(), o.end()) {}
  InlineVector(InlineVector&& o) noexcept { TakeFrom(o); }
  template <class It>
  InlineVector(It first, It last) {
    Reserve(static_cast<size_t>(std::distance(first, last)));
    for (; first != last; ++first) PushBack(*first);
  }
  ~InlineVector() {
    Clear();
    FreeHeap();
  }
  InlineVector& operator=(const InlineVector& o) {
    if (this != &o) Assign(o.begin(), o.end());
    return *this;
  }
  InlineVector& operator=(InlineVector&& o) noexcept {
    if (this != &o) {
      Clear();
      FreeHeap();
      TakeFrom(o);
    }
    return *this;
  }
  template <class It>
  void Assign(It first, It last) {
    Clear();
    Reserve(static_cast<size_t>(std::distance(first, last)));
    for (; first != last; ++first) PushBack(*first);
  }

  T* begin() { return data_; }
  T* end() { return data_ + size_; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + size_; }
  T* Data() { return data_; }
  const T* Data() const { return data_; }
  size_t Size() const { return size_; }
  size_t Capacity() const { return capacity_; }
  bool Empty() const { return size_ == 0; }
  T& operator[](size_t i) {
    ENGINE_ASSERT(i < size_, "inline vector index out of range");
    return data_[i];
  }
  const T& operator[](size_t i) const {
    ENGINE_ASSERT(i < size_, "inline vector index out of range");
    return data_[i];
  }
  T& Back() { return data_[size_ - 1]; }
  const T& Back() const { return data_[size_ - 1]; }

  void PushBack(const T& v) { EmplaceBack(v); }
  void PushBack(T&& v) { EmplaceBack(std::move(v)); }
  template <class... Args>
  T& EmplaceBack(Args&&... args) {
    if (size_ == capacity_) {
      // The argument may be an element of this vector: make it before moving.
      T made(std::forward<Args>(args)...);
      Grow(capacity_ * 2);
      return *::new (static_cast<void*>(data_ + size_++)) T(std::move(made));
    }
    return *::new (static_cast<void*>(data_ + size_++)) T(std::forward<Args>(args)...);
  }
  void PopBack() { data_[--size_].~T(); }
  void Clear() {
    std::destroy(data_, data_ + size_);
    size_ = 0;
  }
  void Reserve(size_t n) {
    if (n > capacity_) Grow(n);
  }
  // Shrinks, or grows with value-initialised elements.
  void Resize(size_t n) {
    if (n < size_) {
      std::destroy(data_ + n, data_ + size_);
      size_ = static_cast<uint32_t>(n);
      return;
    }
    Reserve(n);
    while (size_ < n) ::new (static_cast<void*>(data_ + size_++)) T();
  }
  T* Erase(T* at) { return Erase(at, at + 1); }
  T* Erase(T* first, T* last) {
    T* kept = std::move(last, end(), first);
    std::destroy(kept, end());
    size_ = static_cast<uint32_t>(kept - data_);
    return first;
  }

  template <class U>
  bool operator==(const U& o) const {
    return std::equal(begin(), end(), o.begin(), o.end());
  }

 private:
  bool Inline() const { return data_ == reinterpret_cast<const T*>(inline_); }
  void Grow(size_t n) {
    T* to = std::allocator<T>().allocate(n);
    std::uninitialized_move(data_, data_ + size_, to);
    std::destroy(data_, data_ + size_);
    FreeHeap();
    data_ = to;
    capacity_ = static_cast<uint32_t>(n);
  }
  void FreeHeap() {
    if (!Inline()) std::allocator<T>().deallocate(data_, capacity_);
    data_ = reinterpret_cast<T*>(inline_);
    capacity_ = N;
  }
  // Takes o's elements, leaving it empty (its heap block, or its inline
  // elements moved one by one).
  void TakeFrom(InlineVector& o) {
    if (o.Inline()) {
      std::uninitialized_move(o.data_, o.data_ + o.size_, data_);
      size_ = o.size_;
      o.Clear();
      return;
    }
    data_ = o.data_;
    size_ = o.size_;
    capacity_ = o.capacity_;
    o.data_ = reinterpret_cast<T*>(o.inline_);
    o.size_ = 0;
    o.capacity_ = N;
  }

  T* data_ = reinterpret_cast<T*>(inline_);
  uint32_t size_ = 0;
  uint32_t capacity_ = N;
  alignas(T) unsigned char inline_[N * sizeof(T)];
};

}  // namespace Engine
