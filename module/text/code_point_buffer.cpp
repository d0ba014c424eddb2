/*
 * Grows raw storage with realloc and memcpy, so element types must be trivially copyable.
 */
#include "module/text/code_point_buffer.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace lorvana {

inline constexpr std::size_t kFirstCapacity = 256;

template <typename T>
GrowableBuffer<T>::~GrowableBuffer() {
    std::free(data_);
}

template <typename T>
bool GrowableBuffer<T>::reserve(std::size_t n) {
    if (n <= capacity_) return true;
    std::size_t capacity = capacity_ ? capacity_ : kFirstCapacity;
    while (capacity < n) {
        // Checked before doubling, so that neither the capacity nor its size in bytes can wrap. A
        // first request for 600 elements goes 256, 512, 1024.
        if (capacity > std::numeric_limits<std::size_t>::max() / 2 / sizeof(T)) return false;
        capacity *= 2;
    }
    void* grown = std::realloc(data_, capacity * sizeof(T));
    if (grown == nullptr) return false;
    data_ = static_cast<T*>(grown);
    capacity_ = capacity;
    return true;
}

template <typename T>
bool GrowableBuffer<T>::append(const T* values, std::size_t n) {
    if (n == 0) return true;
    // values must not point into this buffer, since reserve may move the storage before the copy.
    if (n > std::numeric_limits<std::size_t>::max() - size_ || !reserve(size_ + n)) return false;
    std::memcpy(data_ + size_, values, n * sizeof(T));
    size_ += n;
    return true;
}

template class GrowableBuffer<char32_t>;
template class GrowableBuffer<char>;

}  // namespace lorvana
