#pragma once

// Private helpers of the VideoCaptureParameters files: the engine's log line and the reads of
// the control's interfaces, each raising through the program's checked call on failure.

#include "capture/VideoCaptureBase.h"
#include "capture/XUQivUseful.h"

#include "platform/com/ComBstr.h"
#include "platform/com/ComCheck.h"
#include "platform/com/OleAuto.h"

#include <cstdint>
#include <string>

namespace Qiv_VideoCapture::ParametersSupport {

inline constexpr int32_t LongWait = 40000;

inline void Log(const UnicodeString& text)
{
    if (XUQivUseful) {
        XUQivUseful->AddLog(text);
    }
}

// A LONG property read through the getter, checked.
template <typename T, typename Getter> int32_t ReadLong(T* object, Getter getter)
{
    LONG value = 0;
    OLE_CHECK((object->*getter)(&value));
    return value;
}

template <typename T, typename Getter> UnicodeString ReadText(T* object, Getter getter)
{
    Com::Bstr value;
    OLE_CHECK((object->*getter)(value.Out()));
    return UnicodeString(value.View());
}

} // namespace Qiv_VideoCapture::ParametersSupport
