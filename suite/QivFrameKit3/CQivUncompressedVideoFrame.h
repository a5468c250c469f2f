/*
 * Holds the layout of a picture apart from its bytes, which stay in the shared media core. The
 * setters check ranges one value at a time, and nothing is recomputed when another value changes.
 * The two protected hooks tie the layout to the buffer: one gives the size the layout needs, the
 * other drops plane pointers when the buffer is replaced.
 */
#pragma once

// An uncompressed picture: size, colour space, strides and planes over the media buffer.

#include "suite/QivFrameKit3/ColorSpaces.h"
#include "suite/QivFrameKit3/MediaDataObject.h"

class CQivUncompressedVideoFrame : public Qiv::MediaDataObject<IQivUncompressedVideoFrame>
{
public:
    // The number of slots, not of planes in use; the colour space decides how many of them count.
    static constexpr int kMaxPlanes = 4;
    // Also the limit that CQivVideoFrameTransform sets for the pictures and formats it takes.
    static constexpr LONG kMaxSide = 65535;

    HRESULT STDMETHODCALLTYPE get_Plane(LONG index, BYTE** pVal) override;
    HRESULT STDMETHODCALLTYPE put_Plane(LONG index, BYTE* newVal) override;
    HRESULT STDMETHODCALLTYPE get_Stride(LONG index, LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE put_Stride(LONG index, LONG newVal) override;
    HRESULT STDMETHODCALLTYPE get_ColorSpace(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE put_ColorSpace(LONG newVal) override;
    HRESULT STDMETHODCALLTYPE SetDefaultStrides() override;
    HRESULT STDMETHODCALLTYPE get_Width(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE put_Width(LONG newVal) override;
    HRESULT STDMETHODCALLTYPE get_Height(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE put_Height(LONG newVal) override;
    HRESULT STDMETHODCALLTYPE get_AspectRatioX(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE put_AspectRatioX(LONG newVal) override;
    HRESULT STDMETHODCALLTYPE get_AspectRatioY(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE put_AspectRatioY(LONG newVal) override;
    HRESULT STDMETHODCALLTYPE get_Interlaced(VARIANT_BOOL* pVal) override;
    HRESULT STDMETHODCALLTYPE put_Interlaced(VARIANT_BOOL newVal) override;
    HRESULT STDMETHODCALLTYPE ToSafeArray(SAFEARRAY** pVal) override;
    HRESULT STDMETHODCALLTYPE FromSafeArray(SAFEARRAY* newVal) override;
    HRESULT STDMETHODCALLTYPE ToBASE64(BSTR* pVal) override;
    HRESULT STDMETHODCALLTYPE FromBASE64(BSTR newVal) override;

protected:
    LONG MediaTypeCode() const override { return QivMediaDataUncompressedVideo; }
    HRESULT Duplicate(LONG mode, IUnknown** copy) override;
    HRESULT ImpliedBufferSize(LONG* size) override;
    void BufferReplaced() override;

private:
    const Qiv::ColorSpaceInfo& Space() const;
    // Where plane `index` starts in the default layout, in bytes from the buffer's start.
    int64_t PlaneOffset(int index) const;

    // Must stay a code FindColorSpace knows, so the default has to be one as well.
    LONG colorSpace_ = QivColorSpaceBGRA;
    LONG width_ = 0;
    LONG height_ = 0;
    // The shape of the whole picture as a ratio, such as 16 to 9; 0 means not given.
    LONG aspectX_ = 0;
    LONG aspectY_ = 0;
    bool interlaced_ = false;
    // In bytes. 0 is a stride not given; a negative one runs from the last row in memory to the
    // first.
    LONG strides_[kMaxPlanes] = {};
    BYTE* planes_[kMaxPlanes] = {}; // put by the caller; null: the default layout
};
