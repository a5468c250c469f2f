#pragma once

// The video format: picture size, colour space, aspect, frame rate, bit rate and codec.

#include "suite/QivEncodeProfiles3/VideoFormatObject.h"

class CQivVideoFormat : public Qiv::VideoFormatObject<IQivVideoFormat, IQivMediaFormat>
{
public:
    CQivVideoFormat();
};
