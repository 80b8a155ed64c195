// ZeroedArray: an owned array of plain records (numbers, flags, arrays of
// them: any type whose all-zero bytes are a value), all zero when made.
//
// It stands in for a fixed array sized for a capacity: made for the count
// a value needs (allocate), it is indexed, passed and added to as a pointer
// to its first element, and handed over by moving, never copied. The
// storage comes from calloc, whose large blocks are pages the system gives
// zeroed and maps only when first touched, so what a value never uses costs
// no memory either. Empty (null) until allocated.
#ifndef COMMON_ZEROED_ARRAY_H
#define COMMON_ZEROED_ARRAY_H

#include <cstddef>
#include <cstdlib>
#include <type_traits>

template <typename T>
class ZeroedArray {
    static_assert(std::is_trivially_copyable<T>::value, "a ZeroedArray holds plain records");

public:
    ZeroedArray() = default;
    ~ZeroedArray() { free(data_); }
    ZeroedArray(const ZeroedArray&) = delete;
    ZeroedArray& operator=(const ZeroedArray&) = delete;
    ZeroedArray(ZeroedArray&& other) noexcept : data_(other.data_), count_(other.count_)
    {
        other.data_ = nullptr;
        other.count_ = 0;
    }
    ZeroedArray& operator=(ZeroedArray&& other) noexcept
    {
        if (this != &other) {
            free(data_);
            data_ = other.data_;
            count_ = other.count_;
            other.data_ = nullptr;
            other.count_ = 0;
        }
        return *this;
    }

    // Replaces the array with count zero elements (none for 0); false, and
    // the array as it was, when the memory cannot be had.
    bool allocate(size_t count)
    {
        T* made = nullptr;
        if (count > 0) {
            made = static_cast<T*>(calloc(count, sizeof(T)));
            if (made == nullptr) {
                return false;
            }
        }
        free(data_);
        data_ = made;
        count_ = count;
        return true;
    }

    size_t size() const { return count_; }

    // The first element, as a fixed array decays to it: a const array's
    // elements are not const, as a pointer member's would not be.
    operator T*() const { return data_; }

private:
    T* data_ = nullptr;
    size_t count_ = 0;
};

#endif
