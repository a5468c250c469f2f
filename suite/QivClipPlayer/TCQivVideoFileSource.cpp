/*
 * Creates the in-process video-file source once, in the constructor, and forwards each call
 * through that one interface pointer, returning its HRESULT unchanged except for the duration.
 */
#include "suite/QivClipPlayer/TCQivVideoFileSource.h"

#include "platform/com/ComBstr.h"
#include "platform/com/ComRuntime.h"
#include "platform/com/OleAuto.h"
#include "platform/vcl/SysUtils.h"

TCQivVideoFileSource::TCQivVideoFileSource(TComponent* AOwner) : TComponent(AOwner)
{
    // Throwing on failure is what lets the methods use source_ without a null check.
    if (FAILED(CoCreateInstance(CLSID_CQivVideoFileSource, nullptr, CLSCTX_INPROC_SERVER,
                                __uuidof(IQivVideoFileSource), source_.PutVoid()))) {
        throw Exception(u"The video-file source of the player component cannot be created.");
    }
}

TCQivVideoFileSource::~TCQivVideoFileSource() = default;

HRESULT TCQivVideoFileSource::OpenFile(const UnicodeString& Path)
{
    return source_->OpenFile(Com::Bstr(Path.c_str(), size_t(Path.Length())).Get());
}

HRESULT TCQivVideoFileSource::CloseFile()
{
    return source_->CloseFile();
}

double TCQivVideoFileSource::videoDuration() const
{
    DOUBLE value = 0;
    // A failed call reads as 0, so callers cannot tell an error from a zero length.
    return SUCCEEDED(source_->get_videoDuration(&value)) ? value : 0.0;
}

HRESULT TCQivVideoFileSource::Seek(double Milliseconds)
{
    return source_->Seek(Milliseconds);
}

HRESULT TCQivVideoFileSource::ReadVideo(IUnknown** Frame)
{
    return source_->ReadVideo(Frame);
}
