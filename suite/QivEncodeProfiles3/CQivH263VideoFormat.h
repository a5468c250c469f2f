#pragma once

// A Sorenson H.263 video format, the video of SWF movies: the video properties alone, with
// the codec's own defaults.

#include "suite/QivEncodeProfiles3/VideoFormatObject.h"

class CQivH263VideoFormat
    : public Qiv::VideoFormatObject<IQivH263VideoFormat, IQivVideoFormat, IQivMediaFormat>
{
public:
    CQivH263VideoFormat();

    HRESULT STDMETHODCALLTYPE SetDefaultProperties() override;
};
