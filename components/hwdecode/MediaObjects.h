#pragma once

// Creation of the suite's media objects that the decoders hand out, and read access to a
// format's configuration bytes.

#include "platform/com/ComPtr.h"
#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"
#include "suite/QivFrameKit3/QivFrameKit3.h"

#include <cstddef>
#include <cstdint>

Com::ComPtr<IQivUncompressedVideoFrame> CreateUncompressedVideoFrame();
Com::ComPtr<IQivCompressedVideoFrame> CreateCompressedVideoFrame();
Com::ComPtr<IQivMPEGsVideoFormat> CreateMpegsVideoFormat();

// The bytes of a format's ExtraData, held for as long as this object lives. A missing array, one
// that is not one-dimensional bytes, or an empty one gives Empty(); Present() tells an array
// from none.
class ExtraDataBytes
{
public:
    explicit ExtraDataBytes(IQivMPEGsVideoFormat* format);
    ~ExtraDataBytes();
    ExtraDataBytes(const ExtraDataBytes&) = delete;
    ExtraDataBytes& operator=(const ExtraDataBytes&) = delete;

    bool Present() const { return array_ != nullptr; }
    bool Empty() const { return size_ == 0; }
    const uint8_t* Data() const { return data_; }
    size_t Size() const { return size_; }

private:
    SAFEARRAY* array_ = nullptr;
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    bool accessed_ = false;
};
