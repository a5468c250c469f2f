/*
 * Turns a COM picture object into plain bytes that a test can compare. A test starts COM first,
 * since reading may create transform and format objects. The reader then asks the object for its
 * frame interface, notes its size and colour space, converts it only if it is not BGRA yet, and
 * copies the pixels out. The copy belongs to the caller's Picture, so it stays valid after the
 * frame is released.
 */
#pragma once

// COM helpers of the reader tests: COM start-up once per process, and reading a handed-out picture
// back as BGRA bytes through the media-data component.

#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"
#include "suite/QivFrameKit3/QivFrameKit3.h"

#include "platform/com/Com.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace ComTestSupport {

inline void StartCom()
{
    // A function-local static is initialised once, so a second call skips the lambda and every
    // suite may call this without asking whether another did.
    static const bool started = [] {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        return true;
    }();
    (void)started;
}

struct Picture
{
    LONG width = 0;
    LONG height = 0;
    // The colour space the picture was handed out in, noted before any conversion, so a test can
    // still check that a reader gave BGRA itself.
    LONG colorSpace = 0;
    std::vector<uint8_t> bgra; // top row first
};

// The picture's size and colour space, and its pixels as BGRA (converted from YUV when needed).
inline bool ReadPicture(IUnknown* object, Picture& out)
{
    Com::ComPtr<IQivUncompressedVideoFrame> frame;
    if (!object || FAILED(object->QueryInterface(IID_IQivUncompressedVideoFrame, frame.PutVoid()))) {
        return false;
    }
    frame->get_Width(&out.width);
    frame->get_Height(&out.height);
    frame->get_ColorSpace(&out.colorSpace);
    // Starts as the same frame; only the conversion below replaces it, so the copy at the end
    // serves both cases.
    Com::ComPtr<IQivUncompressedVideoFrame> bgra = frame;
    if (out.colorSpace != QivColorSpaceBGRA) {
        Com::ComPtr<IQivVideoFrameTransform> transform;
        Com::ComPtr<IQivVideoFormat> format;
        if (FAILED(CoCreateInstance(CLSID_CQivVideoFrameTransform, nullptr, CLSCTX_ALL,
                                    IID_IQivVideoFrameTransform, transform.PutVoid())) ||
            FAILED(CoCreateInstance(CLSID_CQivVideoFormat, nullptr, CLSCTX_ALL, IID_IQivVideoFormat,
                                    format.PutVoid()))) {
            return false;
        }
        format->SetDefaultProperties();
        format->put_Width(out.width);
        format->put_Height(out.height);
        format->put_ColorSpace(QivColorSpaceBGRA);
        Com::ComPtr<IUnknown> converted;
        // TransformFrame is compared with S_OK because FAILED lets S_FALSE through, and the next
        // condition already dereferences the converted picture.
        if (FAILED(transform->SetVideoFormat(format.Get())) ||
            transform->TransformFrame(frame.Get(), converted.Put()) != S_OK ||
            FAILED(converted->QueryInterface(IID_IQivUncompressedVideoFrame, bgra.PutVoid()))) {
            return false;
        }
    }
    BYTE* buffer = nullptr;
    LONG size = 0;
    bgra->get_Buffer(&buffer);
    bgra->get_BufferSize(&size);
    // Widening first keeps the product out of 32-bit arithmetic. A 96 x 64 picture needs 24576
    // bytes; a larger buffer is accepted and its tail ignored.
    size_t bytes = static_cast<size_t>(out.width) * out.height * 4;
    if (!buffer || static_cast<size_t>(size) < bytes) {
        return false;
    }
    out.bgra.assign(buffer, buffer + bytes);
    return true;
}

} // namespace ComTestSupport
