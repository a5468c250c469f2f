#pragma once

// A video format of the MPEG family: the video properties plus encoder threads and the
// stream's codec configuration bytes. Its defaults describe an MPEG-2 stream of planar YUV
// pictures.

#include "suite/QivEncodeProfiles3/VideoFormatObject.h"

class CQivMPEGsVideoFormat
    : public Qiv::VideoFormatObject<IQivMPEGsVideoFormat, IQivVideoFormat, IQivMediaFormat>
{
public:
    CQivMPEGsVideoFormat();

    HRESULT STDMETHODCALLTYPE SetDefaultProperties() override;
    HRESULT STDMETHODCALLTYPE get_ThreadCount(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE put_ThreadCount(LONG newVal) override;
    HRESULT STDMETHODCALLTYPE get_ExtraData(SAFEARRAY** pVal) override;
    HRESULT STDMETHODCALLTYPE put_ExtraData(SAFEARRAY* newVal) override;
};
