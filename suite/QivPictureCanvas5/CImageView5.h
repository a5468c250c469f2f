#pragma once

// The image view control (QivPictureCanvas5.h tells its calls): the picture, zoom and tracks,
// painted with Qt into a back buffer that the host may draw over (ChangeBackBuffer) before the
// buffer goes to the window. Everything runs on the host's user-interface thread.

#include "suite/QivPictureCanvas5/ImageViewTracks.h"
#include "suite/QivPictureCanvas5/QivPictureCanvas5.h"

#include "platform/com/ConnectionPoint.h"
#include "platform/com/ConnectionPointContainer.h"
#include "platform/com/DispatchImpl.h"
#include "platform/vcl/OleControl.h"

#include <QImage>

#include <vector>

class CImageView5 : public Platform::OleControl<Com::DispatchImpl<IImageView5>, Com::ConnectionPointContainer>
{
public:
    CImageView5();

    HRESULT STDMETHODCALLTYPE SetMediaData(IUnknown* frame) override;
    HRESULT STDMETHODCALLTYPE ZoomToFit() override;
    HRESULT STDMETHODCALLTYPE BeginTracks(BSTR xml) override;
    HRESULT STDMETHODCALLTYPE EndTrack() override;

protected:
    ~CImageView5() override;
    const CLSID& ClassId() const override { return CLSID_ImageView5; }
    void OnDraw(HDC dc, const RECT& bounds) override;
    bool OnMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    std::span<const Com::DispatchName> DispatchNames() const override;
    HRESULT OnInvoke(DISPID member, WORD flags, DISPPARAMS& params, VARIANT* result, UINT* argError) override;

private:
    // The window's client size (the last drawn bounds without a window).
    void ViewSize(int& width, int& height) const;
    ImageViewTracks::Placement Placement() const;
    void Changed();
    void MouseEvent(DISPID event, int button, WPARAM keys, LPARAM position);
    // The back buffer: a top-down 32-bit DIB section of the size, made again when the size changes.
    bool EnsureBuffer(int width, int height);
    void FreeBuffer();

    Com::ConnectionPoint events_;
    QImage picture_; // ARGB32 premultiplied, top row first; null without a picture
    double zoom_ = 1.0;
    bool showBorder_ = true;
    LONG windowStyle_ = 0;
    COLORREF backColor_ = 0x808080;
    LONG colorScheme_ = 0;
    bool autoRefresh_ = true;
    std::vector<ImageViewTracks::Track> tracks_;
    ImageViewTracks::Drag drag_;
    RECT lastBounds_{0, 0, 0, 0};
    HDC bufferDc_ = nullptr;
    HBITMAP buffer_ = nullptr;
    HGDIOBJ oldBitmap_ = nullptr;
    void* bufferBits_ = nullptr;
    int bufferWidth_ = 0;
    int bufferHeight_ = 0;
};
