#pragma once

// The three objects a picture reader decodes a coded picture with: the picture format it
// describes the picture in, the codec and the coded frame it hands the codec.

#include "suite/QivClipCodec3/QivClipCodec3.h"
#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"
#include "suite/QivFrameKit3/QivFrameKit3.h"

#include "platform/com/ComPtr.h"
#include "platform/com/ComRuntime.h"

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
};
