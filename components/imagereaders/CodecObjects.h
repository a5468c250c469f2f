#pragma once

// The three objects a picture reader decodes a coded picture with: the picture format it
// describes the picture in, the codec and the coded frame it hands the codec.

#include "suite/QivClipCodec3/QivClipCodec3.h"
#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"
#include "suite/QivFrameKit3/QivFrameKit3.h"

#include "platform/com/ComPtr.h"
#include "platform/com/ComRuntime.h"

#include <cstddef>
#include <cstring>
#include <limits>

struct CodecObjects
{
    Com::ComPtr<IQivVideoFormat> format;
    Com::ComPtr<IQivClipCodec3> codec;
    Com::ComPtr<IQivCompressedVideoFrame> coded;

    // Made from their registered classes; false when one of them cannot be.
    bool Make()
    {
        return SUCCEEDED(CoCreateInstance(CLSID_CQivVideoFormat, nullptr, CLSCTX_ALL, IID_IQivVideoFormat,
                                          format.PutVoid())) &&
               format &&
               SUCCEEDED(CoCreateInstance(CLSID_QivClipCodec3, nullptr, CLSCTX_INPROC_SERVER,
                                          IID_IQivClipCodec3, codec.PutVoid())) &&
               codec &&
               SUCCEEDED(CoCreateInstance(CLSID_CQivCompressedVideoFrame, nullptr, CLSCTX_ALL,
                                          IID_IQivCompressedVideoFrame, coded.PutVoid())) &&
               coded;
    }

    // The picture's format: its colour space, codec (FourCC and internal type) and size, the
    // size also its aspect ratio.
    bool Describe(LONG colorSpace, LONG fcc, LONG codecType, LONG width, LONG height)
    {
        return SUCCEEDED(format->put_ColorSpace(colorSpace)) && SUCCEEDED(format->put_fccHandler(fcc)) &&
               SUCCEEDED(format->put_InternalCodecType(codecType)) && SUCCEEDED(format->put_Width(width)) &&
               SUCCEEDED(format->put_Height(height)) && SUCCEEDED(format->put_AspectRatioX(width)) &&
               SUCCEEDED(format->put_AspectRatioY(height));
    }

    // The coded frame: the picture's `size` bytes at `data`, a key frame of the codec `fcc`.
    bool Fill(const void* data, size_t size, LONG fcc)
    {
        if (size > static_cast<size_t>(std::numeric_limits<LONG>::max())) {
            return false;
        }
        const auto length = static_cast<LONG>(size);
        BYTE* buffer = nullptr;
        LONG bufferSize = 0;
        if (coded->AllocateBuffer(length) != S_OK || FAILED(coded->get_Buffer(&buffer)) || !buffer ||
            FAILED(coded->get_BufferSize(&bufferSize)) || bufferSize < length) {
            return false;
        }
        if (size > 0) {
            std::memcpy(buffer, data, size);
        }
        coded->put_DataSize(length);
        coded->put_fccHandler(fcc);
        coded->put_FrameType(1);
        return true;
    }
};
