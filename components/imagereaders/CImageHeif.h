#pragma once

// The HEIF picture object: opens a file through the file model, decodes HEVC items through the
// video codec component, assembles grids, applies the item's rotation and hands pictures out as
// media frame objects. Apartment-threaded; no lock, no thread. No error leaves a method.

#include "components/imagereaders/HeifFile.h"
#include "components/imagereaders/Pearlread.h"

#include "suite/QivFrameKit3/QivFrameKit3.h"

#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/com/DispatchImpl.h"

#include <span>

class CImageHeif : public Com::ComObject<Com::DispatchImpl<IImageHeif>>
{
public:
    CImageHeif() = default;

    HRESULT STDMETHODCALLTYPE OpenFile(BSTR fileName) override;
    HRESULT STDMETHODCALLTYPE CloseFile() override;
    HRESULT STDMETHODCALLTYPE GetMasterImage(IUnknown** outContainer) override;
    HRESULT STDMETHODCALLTYPE GetThumbnailImage(IUnknown** outContainer) override;
    HRESULT STDMETHODCALLTYPE SetAdditionalParam(BSTR ParamName, VARIANT ParamValue) override;
    HRESULT STDMETHODCALLTYPE GetAdditionalParam(BSTR ParamName, VARIANT* ParamValue) override;

protected:
    std::span<const Com::DispatchName> DispatchNames() const override;
    HRESULT OnInvoke(DISPID member, WORD flags, DISPPARAMS& params, VARIANT* result, UINT* argError) override;

private:
    // S_OK with the picture converted to colour space 64, S_FALSE with the picture as decoded,
    // E_FAIL when nothing was decoded.
    HRESULT DecodeItem(const HeifItem& item, IQivUncompressedVideoFrame** out);
    HRESULT MasterImage(IUnknown** outContainer);
    // The grid item's tiles decoded, assembled to its size and turned by its rotation.
    HRESULT AssembleGridItem(const HeifItem& gridItem, const ReferenceEntry& tilesOf, bool strict,
                             Com::ComPtr<IQivUncompressedVideoFrame>& out);
    HRESULT ThumbnailImage(IUnknown** outContainer);

    HeifFile file_;
    SHORT openFileWithoutLoadData_ = 0; // kept for callers; opening does not depend on it
};
