#pragma once

// The screenshot grabber: one picture of the screen or of a rectangle, with or without the
// cursor, saved to an image file as BMP, GIF, JPEG (quality 80), PNG or TIFF through the GDI+
// encoders. Every call answers S_OK and tells in Success whether the file was written.

#include "components/grabber/Snapwell.h"

#include "components/shared/CGdiPlusInit.h"

#include "platform/com/ComAggregation.h"
#include "platform/com/DispatchImpl.h"

class ScreenGrabber : public Com::AggregatableObject<Com::DispatchImpl<IQivScreenGrabber>, IProvideClassInfo2>
{
public:
    explicit ScreenGrabber(IUnknown* outer = nullptr);

    HRESULT STDMETHODCALLTYPE CaptureEx(LONG Left, LONG Top, LONG Right, LONG Bottom, VARIANT_BOOL Cursor,
                                        LONG ImageFormat, BSTR FilePath, VARIANT_BOOL* Success) override;
    HRESULT STDMETHODCALLTYPE Capture(VARIANT_BOOL Cursor, LONG ImageFormat, BSTR FilePath,
                                      VARIANT_BOOL* Success) override;

    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID, ITypeInfo** info) override;
    HRESULT STDMETHODCALLTYPE GetClassInfo(ITypeInfo** info) override;
    HRESULT STDMETHODCALLTYPE GetGUID(DWORD kind, GUID* guid) override;

protected:
    std::span<const Com::DispatchName> DispatchNames() const override;
    HRESULT OnInvoke(DISPID member, WORD flags, DISPPARAMS& params, VARIANT* result, UINT* argError) override;

private:
    CGdiPlusInit gdiPlus_;
};

// Writes an uncompressed picture (colour space 64 or 0x80000040) to path in an image format of
// 1 to 5. False for another picture or format, a picture whose buffer is smaller than its size
// needs or whose rows are not four bytes a pixel, a missing encoder or a file GDI+ cannot write.
bool SaveFrameAsImage(const WCHAR* path, LONG format, IUnknown* picture);
// The class identifier of the GDI+ encoder of a MIME type (compared exactly).
bool FindEncoder(const WCHAR* mimeType, CLSID* clsid);
