/*
 * Copies the screen or a rectangle into a DIB section, turns that into an uncompressed picture and
 * has GDI+ encode it to a file. Script calls enter through OnInvoke, which unpacks the arguments
 * and calls the same CaptureEx or Capture that direct callers use; both build a grabber on the
 * stack and pass it to GrabAndSave, which ends in SaveFrameAsImage. No grab state survives a call:
 * the object holds only its GDI+ initialisation, which the two free functions rely on but do not
 * perform.
 */
#include "components/grabber/ScreenGrabber.h"

#include "components/grabber/ScreenFrameCapture.h"
#include "components/grabber/SnapwellTypeLibrary.h"

#include "suite/QivFrameKit3/QivFrameKit3.h"

#include "platform/com/ClassInfo.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/DispatchParams.h"
#include "platform/gdiplus/GdiPlusFlat.h"
#include "platform/win/WinInput.h"
#include "platform/win/gdi/WinGdi.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// These names and DISPIDs repeat the rows of kGrabberMembers in the type library, so a change to
// either table belongs in both.
const Com::DispatchName kNames[] = {
    {u"CaptureEx", DISPID_SG_CaptureEx},
    {u"Capture", DISPID_SG_Capture},
};

// Encoder of each image format (1 to 5).
const WCHAR* MimeTypeOf(LONG format)
{
    switch (format) {
    case ScreenImageBmp:
        return u"image/bmp";
    case ScreenImageGif:
        return u"image/gif";
    case ScreenImageJpeg:
        return u"image/jpeg";
    case ScreenImagePng:
        return u"image/png";
    case ScreenImageTiff:
        return u"image/tiff";
    default:
        return nullptr;
    }
}

// EncoderQuality.
constexpr GUID kEncoderQuality = Platform::GuidLiteral("{1D5BE4B5-FA4A-452D-9CDD-5DB35105E7EB}");

// Runs one grab from screen to file; whole selects the desktop and leaves the grabber's rectangle
// unused. The format is not looked at until SaveFrameAsImage, so an unknown one, such as 6, fails
// only after the screen has been read.
bool GrabAndSave(Grabber::CScreenShotGrabber& grabber, bool whole, LONG format, BSTR path)
{
    if (!GetDesktopWindow()) {
        return false;
    }
    HBITMAP bitmap = whole ? grabber.GrabScreen() : grabber.GrabRect();
    if (!bitmap) {
        return false;
    }
    Com::ComPtr<IUnknown> picture;
    const bool made = Grabber::MakeFrameFromBitmap(bitmap, picture.Put());
    // The picture has its own copy of the pixels, so the bitmap can go now; deleting it before the
    // test of made keeps it from leaking when no picture could be made.
    DeleteObject(bitmap);
    if (!made) {
        return false;
    }
    // A null BSTR is a valid empty string, so it becomes an empty path here instead of being
    // dereferenced.
    const std::u16string file = path ? std::u16string(path, SysStringLen(path)) : std::u16string();
    return SaveFrameAsImage(file.c_str(), format, picture.Get());
}

} // namespace

// On false, clsid is left as it was. GDI+ must already be started by the caller.
bool FindEncoder(const WCHAR* mimeType, CLSID* clsid)
{
    UINT count = 0, size = 0;
    if (!mimeType || !clsid || Gdiplus::GdipGetImageEncodersSize(&count, &size) != Gdiplus::Ok || size == 0) {
        return false;
    }
    // size is in bytes and exceeds count structures, because GDI+ puts the strings they point to
    // in the same block. The MimeType pointers therefore hold only while memory lives; the Clsid
    // is copied out by value.
    std::vector<BYTE> memory(size);
    auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(memory.data());
    if (Gdiplus::GdipGetImageEncoders(count, size, codecs) != Gdiplus::Ok) {
        return false;
    }
    const std::u16string wanted(mimeType);
    for (UINT i = 0; i < count; ++i) {
        if (codecs[i].MimeType && wanted == codecs[i].MimeType) {
            *clsid = codecs[i].Clsid;
            return true;
        }
    }
    return false;
}

// Checks the layout before GDI+ sees the buffer. A 1920 x 1080 picture needs a stride of 7680 and
// at least 8294400 bytes. The product is taken in 64 bits because 32768 x 32768 x 4 is 2 to the
// power 32, which would wrap to 0 in 32 bits and pass the test.
bool SaveFrameAsImage(const WCHAR* path, LONG format, IUnknown* picture)
{
    Com::ComPtr<IQivUncompressedVideoFrame> frame;
    if (!picture || FAILED(picture->QueryInterface(IID_IQivUncompressedVideoFrame, frame.PutVoid())) ||
        !frame) {
        return false;
    }
    LONG width = 0, height = 0, colorSpace = 0, bufferSize = 0, stride = 0;
    BYTE* buffer = nullptr;
    if (FAILED(frame->get_Width(&width)) || FAILED(frame->get_Height(&height)) ||
        FAILED(frame->get_Buffer(&buffer)) || FAILED(frame->get_ColorSpace(&colorSpace)) ||
        FAILED(frame->get_BufferSize(&bufferSize)) || FAILED(frame->get_Stride(0, &stride))) {
        return false;
    }
    // GDI+ reads width x height x 4 bytes over the buffer: refuse a picture that holds fewer or
    // lays its rows out otherwise.
    if ((colorSpace & ~QivColorSpaceBottomUp) != QivColorSpaceBGRA || width <= 0 || height <= 0 || !buffer ||
        stride != width * 4 || int64_t(width) * height * 4 > bufferSize) {
        return false;
    }
    CLSID encoder{};
    const WCHAR* mime = MimeTypeOf(format);
    if (!mime || !FindEncoder(mime, &encoder)) {
        return false;
    }
    Gdiplus::GpBitmap* bitmap = nullptr;
    // GDI+ works on the picture's buffer without copying it, so frame must keep its reference
    // until the bitmap is disposed. The 32bppRGB format ignores the fourth byte of each pixel, so
    // whatever GDI left there does not become transparency in the file.
    if (Gdiplus::GdipCreateBitmapFromScan0(width, height, width * 4, Gdiplus::PixelFormat32bppRGB, buffer,
                                           &bitmap) != Gdiplus::Ok) {
        return false;
    }
    bool ok = true;
    // GDI+ was given a positive stride and takes the first row as the top one; without the flip a
    // bottom-up picture would be saved upside down.
    if (colorSpace & QivColorSpaceBottomUp) {
        ok = Gdiplus::GdipImageRotateFlip(bitmap, Gdiplus::RotateNoneFlipY) == Gdiplus::Ok;
    }
    if (ok) {
        // The parameter block stores the address of quality, not its value, so both have to live
        // until the save returns. Only JPEG is given the block.
        ULONG quality = 80;
        Gdiplus::EncoderParameters parameters{};
        parameters.Count = 1;
        parameters.Parameter[0].Guid = kEncoderQuality;
        parameters.Parameter[0].NumberOfValues = 1;
        parameters.Parameter[0].Type = Gdiplus::EncoderParameterValueTypeLong;
        parameters.Parameter[0].Value = &quality;
        ok = Gdiplus::GdipSaveImageToFile(bitmap, path, &encoder,
                                          format == ScreenImageJpeg ? &parameters : nullptr) == Gdiplus::Ok;
    }
    Gdiplus::GdipDisposeImage(bitmap);
    return ok;
}

ScreenGrabber::ScreenGrabber(IUnknown* outer) : AggregatableObject(outer)
{
    // GDI+ calls fail until the library is started, so this comes before any capture; the member
    // keeps it for the object's lifetime.
    gdiPlus_.Init();
}

HRESULT ScreenGrabber::CaptureEx(LONG Left, LONG Top, LONG Right, LONG Bottom, VARIANT_BOOL Cursor,
                                 LONG ImageFormat, BSTR FilePath, VARIANT_BOOL* Success)
{
    Grabber::CScreenShotGrabber grabber(Cursor == VARIANT_TRUE);
    grabber.SetRect(Left, Top, Right, Bottom);
    const bool written = GrabAndSave(grabber, false, ImageFormat, FilePath);
    if (Success) {
        *Success = written ? VARIANT_TRUE : VARIANT_FALSE;
    }
    return S_OK;
}

HRESULT ScreenGrabber::Capture(VARIANT_BOOL Cursor, LONG ImageFormat, BSTR FilePath, VARIANT_BOOL* Success)
{
    Grabber::CScreenShotGrabber grabber(Cursor == VARIANT_TRUE);
    const bool written = GrabAndSave(grabber, true, ImageFormat, FilePath);
    if (Success) {
        *Success = written ? VARIANT_TRUE : VARIANT_FALSE;
    }
    return S_OK;
}

HRESULT ScreenGrabber::GetTypeInfoCount(UINT* count)
{
    return SnapwellTypeInfoCount(count);
}

HRESULT ScreenGrabber::GetTypeInfo(UINT index, LCID, ITypeInfo** info)
{
    return SnapwellTypeInfo(index, IID_IQivScreenGrabber, info);
}

HRESULT ScreenGrabber::GetClassInfo(ITypeInfo** info)
{
    return SnapwellClassInfo(CLSID_ScreenGrabber, info);
}

HRESULT ScreenGrabber::GetGUID(DWORD kind, GUID* guid)
{
    // The class has no source interface.
    return Com::DefaultSourceGuid(kind, guid, GUID_NULL, E_INVALIDARG);
}

std::span<const Com::DispatchName> ScreenGrabber::DispatchNames() const
{
    return kNames;
}

// A bad argument returns its error before anything is grabbed, while a failed grab returns S_OK
// with a false result.
HRESULT ScreenGrabber::OnInvoke(DISPID member, WORD, DISPPARAMS& params, VARIANT* result, UINT*)
{
    Com::DispatchParams args(&params);
    const bool extended = member == DISPID_SG_CaptureEx;
    if (!extended && member != DISPID_SG_Capture) {
        return DISP_E_MEMBERNOTFOUND;
    }
    LONG rect[4] = {0, 0, 0, 0};
    // Position of the Cursor argument, counted from the first: it stays 0 for Capture and reaches
    // 4 for CaptureEx once the rectangle is read. ImageFormat, FilePath and Success follow at the
    // next three positions.
    UINT at = 0;
    HRESULT hr = S_OK;
    if (extended) {
        for (; at < 4 && SUCCEEDED(hr); ++at) {
            hr = args.GetLong(at, &rect[at]);
        }
    }
    bool cursor = false;
    LONG format = 0;
    std::u16string path;
    if (SUCCEEDED(hr)) {
        hr = args.GetBool(at, &cursor);
    }
    if (SUCCEEDED(hr)) {
        hr = args.GetLong(at + 1, &format);
    }
    if (SUCCEEDED(hr)) {
        hr = args.GetText(at + 2, &path);
    }
    if (FAILED(hr)) {
        return hr;
    }
    const Com::Bstr file(path);
    VARIANT_BOOL success = VARIANT_FALSE;
    // The methods compare with VARIANT_TRUE, which is -1, so a plain 1 converted from bool would
    // switch the cursor off.
    const VARIANT_BOOL flag = cursor ? VARIANT_TRUE : VARIANT_FALSE;
    hr = extended ? CaptureEx(rect[0], rect[1], rect[2], rect[3], flag, format, file.Get(), &success)
                  : Capture(flag, format, file.Get(), &success);
    // Success also comes back by reference when the caller passed a VT_BOOL | VT_BYREF.
    const UINT successAt = at + 3;
    // Success may be omitted. DISPPARAMS stores arguments last first: with all 8 arguments of
    // CaptureEx, successAt is 7 and the element is rgvarg[8 - 1 - 7], that is rgvarg[0]. With 3
    // arguments to Capture, successAt is 3 and the block is skipped.
    if (successAt < params.cArgs) {
        VARIANT& out = params.rgvarg[params.cArgs - 1 - successAt];
        if (out.vt == (VT_BOOL | VT_BYREF) && out.pboolVal) {
            *out.pboolVal = success;
        }
    }
    if (result) {
        result->vt = VT_BOOL;
        result->boolVal = success;
    }
    return hr;
}
