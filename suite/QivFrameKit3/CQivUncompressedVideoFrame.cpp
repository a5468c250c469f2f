/*
 * Describes an uncompressed picture laid over the media buffer. A plane is either a pointer the
 * caller put or is worked out from colour space, height and strides, with the planes packed one
 * after another. ImpliedBufferSize uses the same layout to say how large a buffer must be. Colour
 * space and size should be set before the strides are made, because the defaults are derived from
 * them and do not follow later changes.
 */
#include "suite/QivFrameKit3/CQivUncompressedVideoFrame.h"

#include <cstdlib>
#include <new>

using namespace Qiv;

const ColorSpaceInfo& CQivUncompressedVideoFrame::Space() const
{
    // colorSpace_ only ever holds codes FindColorSpace knows.
    return *FindColorSpace(colorSpace_);
}

// Sums the sizes of the planes before `index`; passing the number of planes gives the size of the
// whole picture. For YUV420 at 640x480 with strides 640, 320 and 320, the planes start at 0,
// 307200 and 384000. The sign of a stride does not change the room it takes.
int64_t CQivUncompressedVideoFrame::PlaneOffset(int index) const
{
    const ColorSpaceInfo& cs = Space();
    int64_t offset = 0;
    for (int j = 0; j < index; ++j) {
        offset += int64_t{std::abs(strides_[j])} * PlaneRows(cs, j, height_);
    }
    return offset;
}

HRESULT CQivUncompressedVideoFrame::get_Plane(LONG index, BYTE** pVal)
{
    if (!pVal) {
        return E_POINTER;
    }
    *pVal = nullptr;
    if (index < 0 || index >= Space().planes) {
        return E_INVALIDARG;
    }
    // A pointer put by the caller wins over the computed layout and is returned without a check
    // against the buffer.
    if (planes_[index]) {
        *pVal = planes_[index];
        return S_OK;
    }
    const ColorSpaceInfo& cs = Space();
    BYTE* buffer = core_.Buffer();
    LONG stride = strides_[index];
    LONG rows = PlaneRows(cs, index, height_);
    int64_t offset = PlaneOffset(index);
    // The distance between the first and the last row in memory, in 64 bits because stride times
    // rows can exceed a LONG.
    int64_t last = rows > 0 ? int64_t{rows - 1} * std::abs(stride) : 0;
    // The plane's rows must lie in the buffer; a reader of a short chroma stride takes at most
    // the stride's bytes of the last row from here.
    int64_t extent = last + std::min<int64_t>(PlaneRowBytes(cs, index, width_), std::abs(stride));
    // S_FALSE with a null pointer tells that there is no buffer or that it is too small for this
    // plane.
    if (!buffer || offset + extent > core_.BufferSize() || offset >= core_.BufferSize()) {
        return S_FALSE;
    }
    *pVal = buffer + offset + (stride < 0 ? last : 0);
    return S_OK;
}

// Keeps only the pointer, so the memory must outlive its use here. Null brings the default layout
// back. All four slots can be set, whatever the colour space.
HRESULT CQivUncompressedVideoFrame::put_Plane(LONG index, BYTE* newVal)
{
    if (index < 0 || index >= kMaxPlanes) {
        return E_INVALIDARG;
    }
    planes_[index] = newVal;
    return S_OK;
}

HRESULT CQivUncompressedVideoFrame::get_Stride(LONG index, LONG* pVal)
{
    if (!pVal) {
        return E_POINTER;
    }
    if (index < 0 || index >= kMaxPlanes) {
        return E_INVALIDARG;
    }
    *pVal = strides_[index];
    return S_OK;
}

HRESULT CQivUncompressedVideoFrame::put_Stride(LONG index, LONG newVal)
{
    // The bound is 1048560 bytes either way. Negative strides are allowed, and 0 stands for a
    // stride not given.
    if (index < 0 || index >= kMaxPlanes || newVal < -kMaxSide * 16 || newVal > kMaxSide * 16) {
        return E_INVALIDARG;
    }
    strides_[index] = newVal;
    return S_OK;
}

HRESULT CQivUncompressedVideoFrame::get_ColorSpace(LONG* pVal)
{
    return Out(pVal, colorSpace_);
}

HRESULT CQivUncompressedVideoFrame::put_ColorSpace(LONG newVal)
{
    // Refusing unknown codes here is what lets Space dereference its lookup without a check.
    if (!FindColorSpace(newVal)) {
        return E_INVALIDARG;
    }
    colorSpace_ = newVal;
    return S_OK;
}

// Uses the present width and colour space, and sets the slots beyond the colour space's planes to
// 0. BGRA at a width of 640 gets 2560.
HRESULT CQivUncompressedVideoFrame::SetDefaultStrides()
{
    const ColorSpaceInfo& cs = Space();
    for (int i = 0; i < kMaxPlanes; ++i) {
        strides_[i] = i < cs.planes ? PlaneRowBytes(cs, i, width_) : 0;
    }
    return S_OK;
}

HRESULT CQivUncompressedVideoFrame::get_Width(LONG* pVal)
{
    return Out(pVal, width_);
}

HRESULT CQivUncompressedVideoFrame::put_Width(LONG newVal)
{
    // 0 is accepted as a size not yet set; ImpliedBufferSize refuses it later.
    if (newVal < 0 || newVal > kMaxSide) {
        return E_INVALIDARG;
    }
    width_ = newVal;
    return S_OK;
}

HRESULT CQivUncompressedVideoFrame::get_Height(LONG* pVal)
{
    return Out(pVal, height_);
}

HRESULT CQivUncompressedVideoFrame::put_Height(LONG newVal)
{
    if (newVal < 0 || newVal > kMaxSide) {
        return E_INVALIDARG;
    }
    height_ = newVal;
    return S_OK;
}

HRESULT CQivUncompressedVideoFrame::get_AspectRatioX(LONG* pVal)
{
    return Out(pVal, aspectX_);
}

HRESULT CQivUncompressedVideoFrame::put_AspectRatioX(LONG newVal)
{
    if (newVal < 0) {
        return E_INVALIDARG;
    }
    aspectX_ = newVal;
    return S_OK;
}

HRESULT CQivUncompressedVideoFrame::get_AspectRatioY(LONG* pVal)
{
    return Out(pVal, aspectY_);
}

HRESULT CQivUncompressedVideoFrame::put_AspectRatioY(LONG newVal)
{
    if (newVal < 0) {
        return E_INVALIDARG;
    }
    aspectY_ = newVal;
    return S_OK;
}

HRESULT CQivUncompressedVideoFrame::get_Interlaced(VARIANT_BOOL* pVal)
{
    return OutBool(pVal, interlaced_);
}

HRESULT CQivUncompressedVideoFrame::put_Interlaced(VARIANT_BOOL newVal)
{
    interlaced_ = newVal != VARIANT_FALSE;
    return S_OK;
}

HRESULT CQivUncompressedVideoFrame::ToSafeArray(SAFEARRAY** pVal)
{
    if (pVal) {
        *pVal = nullptr;
    }
    return E_NOTIMPL;
}

HRESULT CQivUncompressedVideoFrame::FromSafeArray(SAFEARRAY*)
{
    return E_NOTIMPL;
}

HRESULT CQivUncompressedVideoFrame::ToBASE64(BSTR* pVal)
{
    if (pVal) {
        *pVal = nullptr;
    }
    return E_NOTIMPL;
}

HRESULT CQivUncompressedVideoFrame::FromBASE64(BSTR)
{
    return E_NOTIMPL;
}

// Changes the object as well as measuring it: strides that are 0 are filled in. Strides already
// set stay, even if the width has changed since. YUV420 at 640x480 with default strides needs
// 460800 bytes.
HRESULT CQivUncompressedVideoFrame::ImpliedBufferSize(LONG* size)
{
    const ColorSpaceInfo& cs = Space();
    if (width_ < 1 || height_ < 1) {
        return E_INVALIDARG;
    }
    // Planes whose stride was never given get the default one.
    for (int i = 0; i < cs.planes; ++i) {
        if (strides_[i] == 0) {
            strides_[i] = PlaneRowBytes(cs, i, width_);
        }
    }
    int64_t total = PlaneOffset(cs.planes);
    if (total <= 0 || total > MediaDataCore::kMaxBufferSize) {
        return E_OUTOFMEMORY;
    }
    *size = static_cast<LONG>(total);
    return S_OK;
}

// Clears every slot, also those pointing to memory outside the buffer, so get_Plane works from the
// default layout again.
void CQivUncompressedVideoFrame::BufferReplaced()
{
    // Planes put by the caller may have pointed into the old buffer.
    for (BYTE*& plane : planes_) {
        plane = nullptr;
    }
}

HRESULT CQivUncompressedVideoFrame::Duplicate(LONG mode, IUnknown** copy)
{
    auto* frame = new (std::nothrow) CQivUncompressedVideoFrame();
    if (!frame) {
        return E_OUTOFMEMORY;
    }
    HRESULT hr = S_OK;
    if (mode == QivDuplicateAll) {
        hr = frame->core_.CopyAllFrom(core_);
    } else {
        frame->core_.CopyPropertiesFrom(core_);
    }
    if (FAILED(hr)) {
        frame->Release();
        return hr;
    }
    frame->colorSpace_ = colorSpace_;
    frame->width_ = width_;
    frame->height_ = height_;
    frame->aspectX_ = aspectX_;
    frame->aspectY_ = aspectY_;
    frame->interlaced_ = interlaced_;
    // The whole buffer counts, not just the bytes in use, when deciding whether a plane belongs to
    // it.
    const BYTE* begin = core_.Buffer();
    const BYTE* end = begin ? begin + core_.BufferSize() : nullptr;
    for (int i = 0; i < kMaxPlanes; ++i) {
        frame->strides_[i] = strides_[i];
        BYTE* plane = planes_[i];
        if (plane && begin && plane >= begin && plane < end) {
            // A plane inside the buffer points into the copy's buffer (or to the default layout
            // when the copy has none).
            frame->planes_[i] = mode == QivDuplicateAll ? frame->core_.Buffer() + (plane - begin) : nullptr;
        } else {
            // A plane outside the buffer is shared, not copied: both frames then point to the same
            // caller's memory.
            frame->planes_[i] = plane;
        }
    }
    *copy = static_cast<IQivUncompressedVideoFrame*>(frame);
    return S_OK;
}
