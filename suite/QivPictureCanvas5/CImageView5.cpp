// The image view control.

#include "suite/QivPictureCanvas5/CImageView5.h"

#include "suite/QivFrameKit3/QivFrameKit3.h"

#include "platform/com/ComBstr.h"
#include "platform/com/DispatchParams.h"
#include "platform/gdiplus/GdiPlusGraphics.h"
#include "platform/gdiplus/GdiPlusImage.h"
#include "platform/vcl/WinUser.h"
#include "platform/vcl/WinWindows.h"
#include "platform/win/gdi/WinGdi.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

const Com::DispatchName kNames[] = {
    {u"SetMediaData", DISPID_ImageView5_SetMediaData},
    {u"ZoomToFit", DISPID_ImageView5_ZoomToFit},
    {u"BeginTracks", DISPID_ImageView5_BeginTracks},
    {u"EndTrack", DISPID_ImageView5_EndTrack},
    {u"viewZoom", DISPID_ImageView5_viewZoom},
    {u"formatShowBorder", DISPID_ImageView5_formatShowBorder},
    {u"formatWindowStyle", DISPID_ImageView5_formatWindowStyle},
    {u"formatBackColor1", DISPID_ImageView5_formatBackColor1},
    {u"trackColorScheme", DISPID_ImageView5_trackColorScheme},
    {u"Serialize", DISPID_ImageView5_Serialize},
    {u"AutoRefresh", DISPID_ImageView5_AutoRefresh},
};

// The largest picture side accepted from a frame.
constexpr LONG kMaxSide = 16384;

int ButtonOf(UINT msg, WPARAM keys)
{
    switch (msg) {
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
        return 1;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK:
        return 2;
    case WM_MOUSEMOVE:
        return (keys & MK_RBUTTON) ? 1 : (keys & MK_MBUTTON) ? 2 : 0;
    default:
        return 0;
    }
}

} // namespace

CImageView5::CImageView5() : events_(this, DIID__IImageView5Events)
{
    AddConnectionPoint(&events_);
}

CImageView5::~CImageView5()
{
    FreeBuffer();
}

std::span<const Com::DispatchName> CImageView5::DispatchNames() const
{
    return kNames;
}

HRESULT CImageView5::SetMediaData(IUnknown* frame)
{
    Com::ComPtr<IQivUncompressedVideoFrame> video;
    if (!frame || FAILED(frame->QueryInterface(__uuidof(IQivUncompressedVideoFrame), video.PutVoid()))) {
        return E_INVALIDARG;
    }
    LONG width = 0, height = 0, stride = 0, space = 0;
    BYTE* plane = nullptr;
    video->get_Width(&width);
    video->get_Height(&height);
    video->get_ColorSpace(&space);
    video->get_Stride(0, &stride);
    video->get_Plane(0, &plane);
    if ((space & ~QivColorSpaceBottomUp) != QivColorSpaceBGRA || !plane || width < 1 || height < 1 ||
        width > kMaxSide || height > kMaxSide) {
        return E_INVALIDARG;
    }
    const LONG rowBytes = width * 4;
    const LONG step = stride == 0 ? rowBytes : std::abs(stride);
    if (step < rowBytes) {
        return E_INVALIDARG;
    }
    // The rows must lie inside the frame's buffer when it tells its buffer.
    Com::ComPtr<IQivMediaData> media;
    if (SUCCEEDED(frame->QueryInterface(__uuidof(IQivMediaData), media.PutVoid()))) {
        BYTE* buffer = nullptr;
        LONG bufferSize = 0;
        media->get_Buffer(&buffer);
        media->get_BufferSize(&bufferSize);
        if (buffer && bufferSize > 0 &&
            (plane < buffer || (plane - buffer) + int64_t(step) * (height - 1) + rowBytes > bufferSize)) {
            return E_INVALIDARG;
        }
    }
    const bool bottomUp = (space & QivColorSpaceBottomUp) != 0;
    // The alpha bytes are not a mask here: pictures are shown opaque.
    QImage picture(width, height, QImage::Format_RGB32);
    for (LONG y = 0; y < height; ++y) {
        const BYTE* source = plane + size_t(step) * size_t(bottomUp ? height - 1 - y : y);
        std::memcpy(picture.scanLine(y), source, size_t(rowBytes));
    }
    picture_ = std::move(picture);
    Changed();
    return S_OK;
}

void CImageView5::ViewSize(int& width, int& height) const
{
    RECT r = lastBounds_;
    if (HWND window = Window()) {
        GetClientRect(window, &r);
    }
    width = std::max(0, int(r.right - r.left));
    height = std::max(0, int(r.bottom - r.top));
}

HRESULT CImageView5::ZoomToFit()
{
    int w = 0, h = 0;
    ViewSize(w, h);
    if (!picture_.isNull() && w > 0 && h > 0) {
        zoom_ = std::min(double(w) / picture_.width(), double(h) / picture_.height());
    }
    Changed();
    return S_OK;
}

HRESULT CImageView5::BeginTracks(BSTR xml)
{
    std::vector<ImageViewTracks::Track> tracks;
    if (!ImageViewTracks::Parse(xml ? std::u16string(xml, SysStringLen(xml)) : std::u16string(), tracks)) {
        return E_INVALIDARG;
    }
    tracks_ = std::move(tracks);
    drag_ = {};
    Changed();
    return S_OK;
}

HRESULT CImageView5::EndTrack()
{
    if (drag_.track >= 0) {
        ReleaseCapture();
    }
    tracks_.clear();
    drag_ = {};
    Changed();
    return S_OK;
}

ImageViewTracks::Placement CImageView5::Placement() const
{
    int w = 0, h = 0;
    ViewSize(w, h);
    ImageViewTracks::Placement placement;
    placement.zoom = zoom_;
    if (!picture_.isNull()) {
        placement.offsetX = std::floor((w - picture_.width() * zoom_) / 2);
        placement.offsetY = std::floor((h - picture_.height() * zoom_) / 2);
    }
    return placement;
}

void CImageView5::Changed()
{
    if (autoRefresh_) {
        Redraw();
    }
}

bool CImageView5::EnsureBuffer(int width, int height)
{
    if (buffer_ && width == bufferWidth_ && height == bufferHeight_) {
        return true;
    }
    FreeBuffer();
    bufferDc_ = CreateCompatibleDC(nullptr);
    if (!bufferDc_) {
        return false;
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    buffer_ = CreateDIBSection(bufferDc_, &info, DIB_RGB_COLORS, &bufferBits_, nullptr, 0);
    if (!buffer_ || !bufferBits_) {
        FreeBuffer();
        return false;
    }
    oldBitmap_ = SelectObject(bufferDc_, buffer_);
    bufferWidth_ = width;
    bufferHeight_ = height;
    return true;
}

void CImageView5::FreeBuffer()
{
    if (bufferDc_ && oldBitmap_) {
        SelectObject(bufferDc_, oldBitmap_);
    }
    if (buffer_) {
        DeleteObject(buffer_);
    }
    if (bufferDc_) {
        DeleteDC(bufferDc_);
    }
    bufferDc_ = nullptr;
    buffer_ = nullptr;
    oldBitmap_ = nullptr;
    bufferBits_ = nullptr;
    bufferWidth_ = bufferHeight_ = 0;
}

void CImageView5::OnDraw(HDC dc, const RECT& bounds)
{
    const int w = bounds.right - bounds.left;
    const int h = bounds.bottom - bounds.top;
    if (!dc || w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) {
        return;
    }
    if (!Window()) {
        lastBounds_ = RECT{0, 0, w, h};
    }
    if (!EnsureBuffer(w, h)) {
        return;
    }
    {
        QImage target(static_cast<uchar*>(bufferBits_), w, h, w * 4, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&target);
        painter.fillRect(0, 0, w, h,
                         QColor(GetRValue(backColor_), GetGValue(backColor_), GetBValue(backColor_)));
        const ImageViewTracks::Placement placement = Placement();
        if (!picture_.isNull()) {
            const QRectF area(placement.offsetX, placement.offsetY, picture_.width() * zoom_,
                              picture_.height() * zoom_);
            if (zoom_ != 1.0) {
                painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
            }
            painter.drawImage(area, picture_);
            if (showBorder_) {
                painter.setPen(QPen(QColor(0, 0, 0), 1));
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(area.adjusted(-1, -1, 0, 0));
            }
        }
        ImageViewTracks::Paint(painter, tracks_, placement, colorScheme_);
    }
    // The host draws over the finished picture before it is shown.
    events_.Fire(DISPID_ImageView5Events_ChangeBackBuffer, LONGLONG(reinterpret_cast<intptr_t>(bufferDc_)));
    // The finished buffer goes to the target through GDI+, which draws it on the target's own
    // surface in one pass (the window's painter, or a bitmap selected into a memory DC).
    Gdiplus::Bitmap finished(w, h, w * 4, Gdiplus::PixelFormat32bppRGB, static_cast<BYTE*>(bufferBits_));
    Gdiplus::Graphics target(dc);
    target.DrawImage(&finished, INT(bounds.left), INT(bounds.top), INT(w), INT(h));
}

void CImageView5::MouseEvent(DISPID event, int button, WPARAM keys, LPARAM position)
{
    double x = GET_X_LPARAM(position);
    double y = GET_Y_LPARAM(position);
    Placement().ToPicture(x, y);
    events_.Fire(event, LONG(button), LONG(keys & (MK_SHIFT | MK_CONTROL)), x, y);
}

bool CImageView5::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    result = 0;
    const double wx = GET_X_LPARAM(lParam);
    const double wy = GET_Y_LPARAM(lParam);
    switch (msg) {
    case WM_LBUTTONDOWN: {
        MouseEvent(DISPID_ImageView5Events_MouseDown, 0, wParam, lParam);
        const ImageViewTracks::Placement placement = Placement();
        // The track drawn last is on top.
        for (int i = int(tracks_.size()) - 1; i >= 0; --i) {
            const int part = ImageViewTracks::HitTest(tracks_[size_t(i)], placement, wx, wy);
            if (part == ImageViewTracks::kNone) {
                continue;
            }
            drag_ = {};
            drag_.track = i;
            drag_.part = part;
            drag_.startX = wx;
            drag_.startY = wy;
            placement.ToPicture(drag_.startX, drag_.startY);
            drag_.original = tracks_[size_t(i)];
            if (HWND window = Window()) {
                SetCapture(window);
            }
            events_.Fire(DISPID_ImageView5Events_TrackChange, LONG(i), QivTrackDragBegin);
            break;
        }
        return true;
    }
    case WM_MOUSEMOVE:
        if (drag_.track >= 0 && size_t(drag_.track) < tracks_.size()) {
            double x = wx, y = wy;
            Placement().ToPicture(x, y);
            const ImageViewTracks::Track moved = ImageViewTracks::Dragged(drag_, x, y);
            ImageViewTracks::Track& track = tracks_[size_t(drag_.track)];
            if (moved.left != track.left || moved.top != track.top || moved.right != track.right ||
                moved.bottom != track.bottom) {
                track = moved;
                drag_.changed = true;
                Changed();
            }
        }
        MouseEvent(DISPID_ImageView5Events_MouseMove, ButtonOf(msg, wParam), wParam, lParam);
        return true;
    case WM_LBUTTONUP:
        if (drag_.track >= 0) {
            const ImageViewTracks::Drag ended = drag_;
            drag_ = {};
            ReleaseCapture();
            if (ended.changed) {
                events_.Fire(DISPID_ImageView5Events_TrackChange, LONG(ended.track), QivTrackChanged);
            }
            events_.Fire(DISPID_ImageView5Events_TrackChange, LONG(ended.track), QivTrackDragEnd);
        }
        MouseEvent(DISPID_ImageView5Events_MouseUp, 0, wParam, lParam);
        return true;
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        MouseEvent(DISPID_ImageView5Events_MouseDown, ButtonOf(msg, wParam), wParam, lParam);
        return true;
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
        MouseEvent(DISPID_ImageView5Events_MouseUp, ButtonOf(msg, wParam), wParam, lParam);
        return true;
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
        MouseEvent(DISPID_ImageView5Events_MouseDblClick, ButtonOf(msg, wParam), wParam, lParam);
        return true;
    default:
        return false;
    }
}

HRESULT CImageView5::OnInvoke(DISPID member, WORD flags, DISPPARAMS& params, VARIANT* result, UINT*)
{
    Com::DispatchParams args(&params);
    const bool put = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
    auto answer = [&](auto value) {
        if (result) {
            VariantClear(result);
            return Com::SetVariant(*result, value);
        }
        return S_OK;
    };
    // A property put carries its value as the named argument DISPID_PROPERTYPUT; hosts that pass
    // it positionally are served too.
    const UINT value = put && params.cNamedArgs > 0 ? UINT(DISPID_PROPERTYPUT) : 0;
    HRESULT hr = S_OK;
    switch (member) {
    case DISPID_ImageView5_SetMediaData: {
        Com::ComPtr<IUnknown> frame;
        if (FAILED(hr = args.GetUnknown(0, frame.Put()))) {
            return hr;
        }
        return SetMediaData(frame.Get());
    }
    case DISPID_ImageView5_ZoomToFit:
        return ZoomToFit();
    case DISPID_ImageView5_BeginTracks: {
        std::u16string xml;
        if (FAILED(hr = args.GetText(0, &xml))) {
            return hr;
        }
        return BeginTracks(Com::Bstr(xml).Get());
    }
    case DISPID_ImageView5_EndTrack:
        return EndTrack();
    case DISPID_ImageView5_viewZoom:
        if (put) {
            double zoom = 0;
            if (FAILED(hr = args.GetDouble(value, &zoom))) {
                return hr;
            }
            if (!(zoom > 0) || !std::isfinite(zoom)) {
                return E_INVALIDARG;
            }
            zoom_ = zoom;
            Changed();
            return S_OK;
        }
        return answer(zoom_);
    case DISPID_ImageView5_formatShowBorder:
        if (put) {
            bool on = false;
            if (FAILED(hr = args.GetBool(value, &on))) {
                return hr;
            }
            showBorder_ = on;
            Changed();
            return S_OK;
        }
        return answer(showBorder_);
    case DISPID_ImageView5_formatWindowStyle:
        if (put) {
            return args.GetLong(value, &windowStyle_);
        }
        return answer(windowStyle_);
    case DISPID_ImageView5_formatBackColor1:
        if (put) {
            LONG color = 0;
            if (FAILED(hr = args.GetLong(value, &color))) {
                return hr;
            }
            backColor_ = COLORREF(color) & 0xFFFFFFu;
            Changed();
            return S_OK;
        }
        return answer(LONG(backColor_));
    case DISPID_ImageView5_trackColorScheme:
        if (put) {
            if (FAILED(hr = args.GetLong(value, &colorScheme_))) {
                return hr;
            }
            Changed();
            return S_OK;
        }
        return answer(colorScheme_);
    case DISPID_ImageView5_Serialize:
        if (put) {
            return DISP_E_MEMBERNOTFOUND;
        }
        return answer(ImageViewTracks::Serialize(tracks_));
    case DISPID_ImageView5_AutoRefresh:
        if (put) {
            bool on = false;
            if (FAILED(hr = args.GetBool(value, &on))) {
                return hr;
            }
            const bool switchedOn = on && !autoRefresh_;
            autoRefresh_ = on;
            if (switchedOn) {
                Redraw();
            }
            return S_OK;
        }
        return answer(autoRefresh_);
    default:
        return DISP_E_MEMBERNOTFOUND;
    }
}
