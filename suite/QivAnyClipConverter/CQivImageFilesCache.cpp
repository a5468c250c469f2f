/*
 * Decodes picture files into bottom-up BGRA frames and keeps each under its file name and
 * requested size, so that a repeated request costs only a lookup. GetImage checks the size,
 * searches the map and, on a miss, reads the file with Qt, scales it if a size was asked for, has
 * MakeFrame copy the pixels and stores the frame. One mutex guards the map for GetImage and Clear
 * alike. A picture that fails to decode or convert is not stored, so the next request tries again.
 */
#include "suite/QivAnyClipConverter/CQivImageFilesCache.h"

#include "suite/QivFrameKit3/QivFrameKit3.h"

#include "platform/com/ComRuntime.h"
#include "platform/com/ErrorInfo.h"

#include <QImage>
#include <QImageReader>
#include <QString>

#include <cstring>

namespace {

constexpr char16_t kSource[] = u"QivAnyClipConverter.QivImageFilesCache";
// Pictures above this many pixels are refused rather than decoded into an enormous frame.
constexpr qint64 kMaxPixels = 16384LL * 16384LL;

HRESULT Fail(HRESULT hr, const std::u16string& text)
{
    Com::SetErrorDescription(kSource, text);
    return hr;
}

// A BGRA frame of the media-data component holding the picture, bottom row first.
HRESULT MakeFrame(const QImage& image, IUnknown** frame)
{
    Com::ComPtr<IQivUncompressedVideoFrame> picture;
    HRESULT hr = CoCreateInstance(CLSID_CQivUncompressedVideoFrame, nullptr, CLSCTX_ALL,
                                  __uuidof(IQivUncompressedVideoFrame), picture.PutVoid());
    if (FAILED(hr)) {
        return Fail(hr, u"The media-data component is not available.");
    }
    const LONG width = image.width();
    const LONG height = image.height();
    picture->put_Width(width);
    picture->put_Height(height);
    picture->put_AspectRatioX(width);
    picture->put_AspectRatioY(height);
    picture->put_ColorSpace(QivColorSpaceBGRA | QivColorSpaceBottomUp);
    picture->SetDefaultStrides();
    hr = picture->AllocateBuffer(-1);
    BYTE* buffer = nullptr;
    LONG size = 0;
    LONG stride = 0;
    // The copy below writes width x 4 bytes into each row, so a frame with a shorter stride or a
    // smaller buffer is refused. A failed allocation keeps its own code; the other failures become
    // E_OUTOFMEMORY.
    if (FAILED(hr) || FAILED(picture->get_Buffer(&buffer)) || FAILED(picture->get_BufferSize(&size)) ||
        FAILED(picture->get_Stride(0, &stride)) || !buffer || stride < width * 4 ||
        static_cast<qint64>(size) < static_cast<qint64>(stride) * height) {
        return Fail(FAILED(hr) ? hr : E_OUTOFMEMORY, u"Couldn't make a frame for the picture.");
    }
    // QImage::Format_ARGB32 holds each pixel as a 32-bit 0xAARRGGBB value, which is the byte
    // order blue, green, red, alpha on a little-endian machine.
    const QImage bgra = image.convertToFormat(QImage::Format_ARGB32);
    // Row 0 goes to the end of the buffer: with a height of 3 it lands at 2 x stride, and row 2 at
    // offset 0.
    for (LONG y = 0; y < height; ++y) {
        std::memcpy(buffer + static_cast<size_t>(height - 1 - y) * static_cast<size_t>(stride),
                    bgra.constScanLine(static_cast<int>(y)), static_cast<size_t>(width) * 4);
    }
    *frame = picture.Detach();
    return S_OK;
}

} // namespace

HRESULT CQivImageFilesCache::GetImage(BSTR fileName, LONG width, LONG height, IUnknown** picture)
{
    if (!picture) {
        return E_POINTER;
    }
    *picture = nullptr;
    // -1 leaves a side open; a side that is given runs from 1 to 16384.
    if (width == 0 || width < -1 || height == 0 || height < -1 || width > 16384 || height > 16384) {
        return Fail(E_INVALIDARG, u"The picture size is not valid.");
    }
    const std::u16string name =
        fileName ? std::u16string(fileName, SysStringLen(fileName)) : std::u16string();
    const Key key{name, width, height};
    // Held through the decoding too, so two threads asking for the same picture decode it once;
    // other requests and Clear wait meanwhile.
    std::lock_guard lock(mutex_);
    auto found = pictures_.find(key);
    if (found != pictures_.end()) {
        *picture = Com::ComPtr<IUnknown>(found->second).Detach();
        return S_OK;
    }

    QImageReader reader(QString::fromUtf16(name.data(), static_cast<qsizetype>(name.size())));
    reader.setAutoTransform(true);
    // Asked before decoding, so an oversized picture is refused without decoding its pixels. Where
    // the reader can't tell the size, the picture is decoded without this check.
    const QSize natural = reader.size();
    if (natural.isValid() && static_cast<qint64>(natural.width()) * natural.height() > kMaxPixels) {
        return Fail(E_FAIL, u"The picture \"" + name + u"\" is too large.");
    }
    QImage image = reader.read();
    if (image.isNull()) {
        return Fail(E_FAIL,
                    u"Couldn't read the picture \"" + name + u"\": " + reader.errorString().toStdU16String());
    }
    if (width != -1 || height != -1) {
        QSize target(width, height);
        // The open side follows the picture's proportions: 400x300 at height 150 becomes 400 x 150
        // / 300 = 200 wide. For 10x1000 at height 50 the division gives 0, hence the minimum of 1.
        if (width == -1) {
            target.setWidth(
                std::max(1, static_cast<int>(static_cast<qint64>(image.width()) * height / image.height())));
        } else if (height == -1) {
            target.setHeight(
                std::max(1, static_cast<int>(static_cast<qint64>(image.height()) * width / image.width())));
        }
        image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    Com::ComPtr<IUnknown> frame;
    HRESULT hr = MakeFrame(image, frame.Put());
    if (FAILED(hr)) {
        return hr;
    }
    // The map and the caller share this one frame, so changes to its pixels show up in later
    // requests for the same key.
    pictures_[key] = frame;
    *picture = frame.Detach();
    return S_OK;
}

HRESULT CQivImageFilesCache::Clear()
{
    std::lock_guard lock(mutex_);
    pictures_.clear();
    return S_OK;
}

HRESULT CQivImageFilesCache::OnInvoke(DISPID, WORD, DISPPARAMS&, VARIANT*, UINT*)
{
    return DISP_E_MEMBERNOTFOUND;
}
