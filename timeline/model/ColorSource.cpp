#include "timeline/model/ColorSource.h"

#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"

#include "platform/com/ComRuntime.h"

namespace TimeLineEditing {

namespace {

bool CreateFormat(REFCLSID clsid, IUnknown** out)
{
    if (!out) {
        return false;
    }
    *out = nullptr;
    return SUCCEEDED(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, __uuidof(IUnknown),
                                      reinterpret_cast<void**>(out))) &&
           *out;
}

} // namespace

ColorSource* ColorSource::Create(int color)
{
    return new ColorSource(color);
}

Source* ColorSource::Clone()
{
    return Create(color_);
}

bool ColorSource::GetVideoFormat(IUnknown** out)
{
    return CreateFormat(CLSID_CQivVideoFormat, out);
}

bool ColorSource::GetAudioFormat(IUnknown** out)
{
    return CreateFormat(CLSID_CQivAudioFormat, out);
}

} // namespace TimeLineEditing
