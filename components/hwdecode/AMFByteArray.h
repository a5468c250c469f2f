#pragma once

// A growable byte buffer in which the AMD component passes configuration bytes to its engine.
// Bytes between the size in use and the capacity are always 0; growth allocates in steps of
// 1024 bytes.

#include <cstdint>
#include <memory>

class AMFByteArray
{
public:
    AMFByteArray() = default;
    virtual ~AMFByteArray() = default;
    AMFByteArray(const AMFByteArray&) = delete;
    AMFByteArray& operator=(const AMFByteArray&) = delete;

    // Negative sizes count as 0.
    void SetSize(int32_t n);
    int32_t GetSize() const { return size_; }
    int32_t GetCapacity() const { return capacity_; }
    uint8_t* GetData() { return data_.get(); }
    const uint8_t* GetData() const { return data_.get(); }

private:
    std::unique_ptr<uint8_t[]> data_;
    int32_t size_ = 0;
    int32_t capacity_ = 0;
};
