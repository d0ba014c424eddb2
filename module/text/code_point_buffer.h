// Growable arrays of code points and of bytes for the text preparation:
// they start at 256 elements, double when full and are never shrunk, so a
// buffer reused from call to call allocates only for a text longer than
// every earlier one. Lack of memory is an answer (false), never an
// exception.
//
// Threads: no lock; the owner serialises.
#pragma once

#include <cstddef>

namespace lorvana {

template <typename T>
class GrowableBuffer {
public:
    GrowableBuffer() = default;
    ~GrowableBuffer();
    GrowableBuffer(const GrowableBuffer&) = delete;
    GrowableBuffer& operator=(const GrowableBuffer&) = delete;

    // Makes room for at least n elements; false when memory ran out (the
    // contents stay as they were).
    bool reserve(std::size_t n);
    // Appends one element, or n; false when memory ran out.
    bool push(T value) {
        if (size_ == capacity_ && !reserve(size_ + 1)) return false;
        data_[size_++] = value;
        return true;
    }
    bool append(const T* values, std::size_t n);
    void clear() { size_ = 0; }
    // Drops elements beyond n (n <= size()).
    void truncate(std::size_t n) { size_ = n; }

    T* data() { return data_; }
    const T* data() const { return data_; }
    std::size_t size() const { return size_; }
    std::size_t capacity() const { return capacity_; }
    T& operator[](std::size_t i) { return data_[i]; }
    const T& operator[](std::size_t i) const { return data_[i]; }

private:
    T* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

using CodePointBuffer = GrowableBuffer<char32_t>;
using ByteBuffer = GrowableBuffer<char>;

extern template class GrowableBuffer<char32_t>;
extern template class GrowableBuffer<char>;

}  // namespace lorvana
