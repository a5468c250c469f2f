/*
 * Changes the size in use, keeping the bytes that remain and making added ones read 0.
 */
#include "components/hwdecode/AMFByteArray.h"

#include <cstring>

void AMFByteArray::SetSize(int32_t n)
{
    if (n < 0) {
        n = 0;
    }
    if (n == size_) {
        return;
    }
    if (n < size_) {
        std::memset(data_.get() + n, 0, static_cast<size_t>(capacity_ - n));
    } else if (n > capacity_) {
        // Rounds up past the next multiple of 1024: 1100 gives 2048, and 2048 itself gives 3072.
        int32_t capacity = (n & ~int32_t{1023}) + 1024;
        std::unique_ptr<uint8_t[]> data(new uint8_t[static_cast<size_t>(capacity)]());
        if (size_ > 0) {
            std::memcpy(data.get(), data_.get(), static_cast<size_t>(size_));
        }
        data_ = std::move(data);
        capacity_ = capacity;
    }
    size_ = n;
}
