#include "suite/QivOverlayPainter/CQivOverlayPainter.h"

#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/DispatchParams.h"
#include "suite/QivFrameKit3/QivFrameKit3.h"

#include <QImage>
#include <QPainter>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstdlib>

namespace {

enum : DISPID
{
    kConfigure = 1,
    kSetTime,
    kDraw,
};

constexpr Com::DispatchName kNames[] = {
    {u"Configure", kConfigure},
    {u"SetTime", kSetTime},
    {u"Draw", kDraw},
};

// A frame's pixels as an image over its buffer, after the buffer was checked to hold them.
bool FrameImage(IUnknown* object, QImage& image)
{
    Com::ComPtr<IQivUncompressedVideoFrame> frame;
    if (!object || FAILED(object->QueryInterface(IID_IQivUncompressedVideoFrame, frame.PutVoid())) ||
        !frame) {
        return false;
    }
    LONG width = 0;
    LONG height = 0;
    LONG size = 0;
    LONG colorSpace = 0;
    BYTE* buffer = nullptr;
    if (FAILED(frame->get_Width(&width)) || FAILED(frame->get_Height(&height)) ||
        FAILED(frame->get_BufferSize(&size)) || FAILED(frame->get_Buffer(&buffer)) || !buffer || width <= 0 ||
        height <= 0 || int64_t(size) < int64_t(width) * height * 4) {
        return false;
    }
    frame->get_ColorSpace(&colorSpace);
    const qsizetype stride = qsizetype(width) * 4;
    if (colorSpace < 0) {
        // Bottom-up rows: the image starts at the last row and walks backwards.
        image =
            QImage(buffer + stride * (height - 1), int(width), int(height), -stride, QImage::Format_ARGB32);
    } else {
        image = QImage(buffer, int(width), int(height), stride, QImage::Format_ARGB32);
    }
    return true;
}

} // namespace

HRESULT CQivOverlayPainter::Configure(BSTR xml)
{
    const QString text = xml ? QString::fromUtf16(xml, SysStringLen(xml)) : QString();
    QXmlStreamReader reader(text);
    if (!reader.readNextStartElement()) {
        return E_INVALIDARG;
    }
    if (reader.name() == u"bgra") {
        bgra_ = true;
        return S_OK;
    }
    if (reader.name() != u"OverlaySetting") {
        return E_INVALIDARG;
    }
    x_ = 0;
    y_ = 0;
    width_ = 0;
    height_ = 0;
    opacity_ = 100;
    auto apply = [this](QStringView name, const QString& value) {
        if (name == u"X") {
            x_ = value.toInt();
        } else if (name == u"Y") {
            y_ = value.toInt();
        } else if (name == u"Width") {
            width_ = value.toInt();
        } else if (name == u"Height") {
            height_ = value.toInt();
        } else if (name == u"Opacity") {
            opacity_ = std::clamp(value.toDouble(), 0.0, 100.0);
        }
    };
    for (const QXmlStreamAttribute& attribute : reader.attributes()) {
        apply(attribute.name(), attribute.value().toString());
    }
    while (reader.readNextStartElement()) {
        const QString name = reader.name().toString();
        apply(name, reader.readElementText(QXmlStreamReader::IncludeChildElements));
    }
    return S_OK;
}

HRESULT CQivOverlayPainter::SetTime(DOUBLE time)
{
    time_ = time;
    return S_OK;
}

HRESULT CQivOverlayPainter::Draw(IUnknown* destination, IUnknown* overlay)
{
    QImage target;
    QImage picture;
    if (!FrameImage(destination, target) || !FrameImage(overlay, picture)) {
        return E_INVALIDARG;
    }
    const int width = width_ > 0 ? width_ : picture.width();
    const int height = height_ > 0 ? height_ : picture.height();
    QPainter painter(&target);
    painter.setOpacity(opacity_ / 100.0);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(QRect(x_, y_, width, height), picture);
    return S_OK;
}

std::span<const Com::DispatchName> CQivOverlayPainter::DispatchNames() const
{
    return kNames;
}

HRESULT CQivOverlayPainter::OnInvoke(DISPID member, WORD, DISPPARAMS& params, VARIANT*, UINT*)
{
    Com::DispatchParams args(&params);
    switch (member) {
    case kConfigure: {
        std::u16string text;
        HRESULT hr = args.GetText(0, &text);
        if (FAILED(hr)) {
            return hr;
        }
        return Configure(Com::Bstr(text).Get());
    }
    case kSetTime: {
        double time = 0;
        HRESULT hr = args.GetDouble(0, &time);
        return FAILED(hr) ? hr : SetTime(time);
    }
    case kDraw: {
        Com::ComPtr<IUnknown> destination;
        Com::ComPtr<IUnknown> overlay;
        HRESULT hr = args.GetUnknown(0, destination.Put());
        if (SUCCEEDED(hr)) {
            hr = args.GetUnknown(1, overlay.Put());
        }
        return FAILED(hr) ? hr : Draw(destination.Get(), overlay.Get());
    }
    default:
        return DISP_E_MEMBERNOTFOUND;
    }
}
