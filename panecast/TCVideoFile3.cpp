/*
 * Wraps one COM object, created on first use, that is reached through three interfaces: file_,
 * writer_ and template_. Apart from dataTracksCount, the public calls defined here pass through
 * Connect, directly or by File or Writer. Output settings go to writer_, the file type to file_,
 * and creating, opening, reading, seeking and closing to template_.
 */
#include "panecast/TCVideoFile3.h"

#include "platform/com/ComBstr.h"
#include "platform/com/ComCheck.h"
#include "platform/com/ComRuntime.h"
#include "platform/com/OleAuto.h"

TCVideoFile3::TCVideoFile3() = default;
TCVideoFile3::~TCVideoFile3() = default;

void TCVideoFile3::Connect()
{
    // template_ needs no test of its own, because the three pointers are filled together and
    // cleared together when one is missing.
    if (file_ && writer_) {
        return;
    }
    Com::ComPtr<IUnknown> object;
    OLE_CHECK(CoCreateInstance(CLSID_CVideoFile3, nullptr, CLSCTX_ALL, IID_IUnknown, object.PutVoid()));
    OleRun(object.Get());
    file_ = object.As<IVideoFile3>();
    writer_ = object.As<IVideoFile3Writer>();
    template_ = object.As<IQivVideoFileTemplate>();
    // A partial set is cleared before the error is raised. Otherwise the next call could take the
    // early return above with a null template_.
    if (!file_ || !writer_ || !template_) {
        file_.Reset();
        writer_.Reset();
        template_.Reset();
        OLE_CHECK(E_NOINTERFACE);
    }
}

IVideoFile3* TCVideoFile3::File()
{
    Connect();
    return file_.Get();
}

IVideoFile3Writer* TCVideoFile3::Writer()
{
    Connect();
    return writer_.Get();
}

void TCVideoFile3::videoFormat(IUnknown* format)
{
    // The object gets the format first. A refusal raises here, so videoFormat_ still holds the
    // last format that was accepted.
    OLE_CHECK(Writer()->put_videoFormat(format));
    videoFormat_ = Com::ComPtr<IUnknown>(format);
}

void TCVideoFile3::audioFormat(IUnknown* format)
{
    OLE_CHECK(Writer()->put_audioFormat(format));
    audioFormat_ = Com::ComPtr<IUnknown>(format);
}

void TCVideoFile3::VideoFileType(LONG type)
{
    OLE_CHECK(File()->put_VideoFileType(type));
}

void TCVideoFile3::SetAdditionalParam(const UnicodeString& name, const VARIANT& value)
{
    // The temporary Com::Bstr lives until the end of this full expression, so its string stays
    // valid for the whole call.
    HRESULT hr = Writer()->SetAdditionalParam(Com::Bstr(name.Std()).Get(), value);
    OLE_CHECK(hr);
}

void TCVideoFile3::videoTracksCount(LONG count)
{
    OLE_CHECK(Writer()->put_videoTracksCount(count));
}

void TCVideoFile3::videoTrackNumber(LONG number)
{
    OLE_CHECK(Writer()->put_videoTrackNumber(number));
}

void TCVideoFile3::audioTracksCount(LONG count)
{
    OLE_CHECK(Writer()->put_audioTracksCount(count));
}

void TCVideoFile3::audioTrackNumber(LONG number)
{
    OLE_CHECK(Writer()->put_audioTrackNumber(number));
}

void TCVideoFile3::dataTracksCount(LONG count)
{
    // Any count but 0 raises before the assignment, so dataTracks_ stays 0.
    OLE_CHECK(count == 0 ? S_OK : E_INVALIDARG);
    dataTracks_ = count;
}

void TCVideoFile3::CompressedVideo(bool compressed)
{
    // VARIANT_TRUE is -1, so the bool is mapped explicitly instead of being passed as 1.
    OLE_CHECK(Writer()->put_CompressedVideo(compressed ? VARIANT_TRUE : VARIANT_FALSE));
}

void TCVideoFile3::CreateVideoFile(const UnicodeString& name)
{
    Connect();
    const HRESULT hr = template_->CreateVideoFile(Com::Bstr(name.Std()).Get());
    OLE_CHECK(hr);
}

void TCVideoFile3::OpenFile(const UnicodeString& name)
{
    Connect();
    const HRESULT hr = template_->OpenFile(Com::Bstr(name.Std()).Get());
    OLE_CHECK(hr);
}

LONG TCVideoFile3::Status()
{
    Connect();
    LONG status = 0;
    OLE_CHECK(template_->get_Status(&status));
    return status;
}

double TCVideoFile3::audioDuration()
{
    Connect();
    DOUBLE duration = 0;
    OLE_CHECK(template_->get_audioDuration(&duration));
    return duration;
}

Com::ComPtr<IUnknown> TCVideoFile3::ReadAudio(double duration)
{
    Connect();
    Com::ComPtr<IUnknown> audio;
    OLE_CHECK(template_->ReadAudio(duration, audio.Put()));
    return audio;
}

Com::ComPtr<IUnknown> TCVideoFile3::audioFormat()
{
    Connect();
    Com::ComPtr<IUnknown> format;
    OLE_CHECK(template_->get_audioFormat(format.Put()));
    return format;
}

void TCVideoFile3::Seek(double time)
{
    Connect();
    OLE_CHECK(template_->Seek(time));
}

void TCVideoFile3::SeekMode(LONG mode)
{
    Connect();
    OLE_CHECK(template_->put_SeekMode(mode));
}

void TCVideoFile3::CloseFile()
{
    Connect();
    OLE_CHECK(template_->CloseFile());
}

IUnknown* TCVideoFile3::DefaultInterface()
{
    Connect();
    // The pointer is lent without an added reference; a caller that keeps it beyond this holder's
    // life needs its own reference.
    return template_.Get();
}
