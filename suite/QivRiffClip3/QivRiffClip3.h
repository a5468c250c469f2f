#pragma once

// The AVI file component: writes uncompressed 32-bit AVI files (one raw BGRA video stream, no
// sound) from pushed video frames. Its video file interface has the layout of the suite's video
// file template.

#include "suite/QivBdVideoWriter/IQivVideoFileTemplate.h"

#include "platform/win/WinGuid.h"

inline constexpr CLSID CLSID_CQivRiffVideoFile =
    Platform::GuidLiteral("{ECF3D502-2D31-4119-AFC7-22F26C3F8535}");

struct IQivRiffVideoFile : IQivVideoFileTemplate
{
};
COM_INTERFACE_IID(IQivRiffVideoFile, "{B5E6DDFD-99D3-49C4-8A0F-36115AF4D4D9}")
