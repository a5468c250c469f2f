/*
 * Makes still-picture sources, either by decoding the file through the shared image cache or from
 * stored values, and describes them as video and audio formats. The size is fixed at construction;
 * only the back colour and the crop change later, each change bracketed by a pair of source
 * events.
 */
#include "timeline/model/ImageSource.h"

#include "timeline/model/FilesCacheLock.h"

#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"
#include "suite/QivFrameKit3/QivFrameKit3.h"

#include "platform/com/ComBstr.h"
#include "platform/com/ComCheck.h"
#include "platform/com/ComRuntime.h"

namespace TimeLineEditing {

ImageSource* ImageSource::Create(const UnicodeString& fileName, HRESULT& hr)
{
    hr = E_FAIL;
    // Declared before the picture and the frame, so on every return those two are released first,
    // while the cache is still locked.
    ImageFilesCacheLock lock(gImageFilesCache);
    IQivImageFilesCache* cache = lock.Get();
    if (!cache) {
        return nullptr;
    }
    Com::ComPtr<IUnknown> picture;
    hr = cache->GetImage(Com::Bstr(fileName.c_str()).Get(), -1, -1, picture.Put());
    if (!picture || hr != S_OK) {
        // A picture that came with a failing result is released with the scope, not kept.
        if (!picture && SUCCEEDED(hr)) {
            // S_OK without a picture becomes E_FAIL, so a null source never comes with S_OK.
            hr = E_FAIL;
        }
        return nullptr;
    }
    Com::ComPtr<IQivUncompressedVideoFrame> frame;
    if (FAILED(picture->QueryInterface(__uuidof(IQivUncompressedVideoFrame), frame.PutVoid())) || !frame) {
        hr = E_NOINTERFACE;
        return nullptr;
    }
    LONG width = 0;
    LONG height = 0;
    OLE_CHECK_REPORT(frame->get_Width(&width));
    OLE_CHECK_REPORT(frame->get_Height(&height));
    hr = S_OK;
    return new ImageSource(fileName, width, height);
}

ImageSource* ImageSource::FromValues(const UnicodeString& fileName, int width, int height)
{
    return new ImageSource(fileName, width, height);
}

Source* ImageSource::Clone()
{
    // Goes through the stored size, so the file is not decoded again. Colour and crop are written
    // straight to the copy's fields, which fires no events.
    ImageSource* copy = FromValues(fileName_, width_, height_);
    copy->backColor_ = backColor_;
    copy->rect_ = rect_;
    return copy;
}

bool ImageSource::GetVideoFormat(IUnknown** out)
{
    if (!out) {
        return false;
    }
    *out = nullptr;
    Com::ComPtr<IQivVideoFormat> format;
    if (FAILED(CoCreateInstance(CLSID_CQivVideoFormat, nullptr, CLSCTX_ALL, __uuidof(IQivVideoFormat),
                                format.PutVoid())) ||
        !format) {
        return false;
    }
    format->put_Width(width_);
    format->put_Height(height_);
    *out = format.Detach();
    return true;
}

bool ImageSource::GetAudioFormat(IUnknown** out)
{
    if (!out) {
        return false;
    }
    *out = nullptr;
    // The second test turns a success code that came with a null object into false.
    return SUCCEEDED(CoCreateInstance(CLSID_CQivAudioFormat, nullptr, CLSCTX_ALL, __uuidof(IUnknown),
                                      reinterpret_cast<void**>(out))) &&
           *out;
}

void ImageSource::GetFileName(BSTR* out) const
{
    if (!out) {
        return;
    }
    // Takes over the old string, which is freed on return, so *out must hold null or a valid BSTR
    // on entry.
    Com::Bstr old = Com::Bstr::Attach(*out);
    *out = Com::Bstr(fileName_.c_str()).Detach();
}

void ImageSource::SetBackColor(int color)
{
    FireSourceChange(true);
    backColor_ = color;
    FireSourceChange(false);
}

void ImageSource::SetRect(double left, double top, double right, double bottom)
{
    FireSourceChange(true);
    // Stored unchecked: 10, 0, 5, 20 has width -5 and so means no crop.
    rect_ = Rect{left, top, right, bottom};
    FireSourceChange(false);
}

} // namespace TimeLineEditing
