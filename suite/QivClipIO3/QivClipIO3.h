#pragma once

// The video-file component: an object that names the output file type a program writes and
// offers the default video and audio formats of that type (objects of the format-settings
// component). Its interface IVideoFile3 is shared with the file objects of the video files cache.

#include "suite/QivAnyClipConverter/QivAnyClipConverter.h"

#include "platform/win/WinGuid.h"

// Ours: no identifier is given for this class.
inline constexpr CLSID CLSID_CVideoFile3 = Platform::GuidLiteral("{0E5BBF93-7A75-4FAB-AD30-8B674F223981}");
