#include "components/imagereaders/CImageHeif.h"

#include "components/imagereaders/HeifPictureOps.h"

#include "components/imagereaders/CodecObjects.h"
#include "suite/QivClipCodec3/QivClipCodec3.h"
#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"

#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComRuntime.h"
#include "platform/win/FourCC.h"

#include <cstring>
#include <exception>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace {

using Com::ComPtr;

using Platform::FourCC;

constexpr Com::DispatchName kNames[] = {
    {u"OpenFile", DISPID_ImageHeif_OpenFile},
    {u"CloseFile", DISPID_ImageHeif_CloseFile},
    {u"GetMasterImage", DISPID_ImageHeif_GetMasterImage},
    {u"GetThumbnailImage", DISPID_ImageHeif_GetThumbnailImage},
    {u"SetAdditionalParam", DISPID_ImageHeif_SetAdditionalParam},
    {u"GetAdditionalParam", DISPID_ImageHeif_GetAdditionalParam},
};

VARIANT BoolVariant(bool value)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BOOL;
    v.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    return v;
}

// The item's "irot" angle (counter-clockwise) as clockwise quarter turns; 0 for none.
int ClockwiseAngle(const HeifItem& item)
{
    uint16_t angle = 0;
    if (!item.getRotation(angle)) {
        return 0;
    }
    switch (angle) {
    case 90:
        return 270;
    case 270:
        return 90;
    case 180:
        return 180;
    default:
        return 0;
    }
}

// The picture turned by `angle`, or the picture itself when it cannot be turned.
ComPtr<IQivUncompressedVideoFrame> Rotated(const ComPtr<IQivUncompressedVideoFrame>& picture, int angle)
{
    if (angle == 0) {
        return picture;
    }
    ComPtr<IQivUncompressedVideoFrame> turned;
    if (SUCCEEDED(HeifPictureOps::RotateFrame(picture.Get(), turned.Put(), angle)) && turned) {
        return turned;
    }
    return picture;
}

// The largest picture a grid may ask for: 256 megapixels, a gigabyte as BGRA, which holds the
// largest camera pictures with room to spare.
constexpr uint64_t kMaxGridPixels = uint64_t{1} << 28;

HRESULT HandOut(IQivUncompressedVideoFrame* picture, IUnknown** outContainer)
{
    return picture->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(outContainer));
}

} // namespace

std::span<const Com::DispatchName> CImageHeif::DispatchNames() const
{
    return kNames;
}

HRESULT CImageHeif::OnInvoke(DISPID member, WORD, DISPPARAMS& params, VARIANT* result, UINT* argError)
{
    auto arg = [&](UINT position) -> VARIANT* {
        return position < params.cArgs ? &params.rgvarg[params.cArgs - 1 - position] : nullptr;
    };
    auto outUnknown = [&]() -> IUnknown** {
        VARIANT* v = arg(0);
        return v && v->vt == (VT_BYREF | VT_UNKNOWN) ? v->ppunkVal : nullptr;
    };
    HRESULT hr = S_OK;
    switch (member) {
    case DISPID_ImageHeif_OpenFile: {
        Com::Variant name;
        hr = DispGetParam(&params, 0, VT_BSTR, &name, argError);
        if (FAILED(hr)) {
            return hr;
        }
        hr = OpenFile(name.bstrVal);
        break;
    }
    case DISPID_ImageHeif_CloseFile:
        hr = CloseFile();
        break;
    case DISPID_ImageHeif_GetMasterImage:
    case DISPID_ImageHeif_GetThumbnailImage: {
        IUnknown* picture = nullptr;
        hr = member == DISPID_ImageHeif_GetMasterImage ? GetMasterImage(&picture)
                                                       : GetThumbnailImage(&picture);
        if (IUnknown** out = outUnknown()) {
            *out = picture;
        } else if (result && picture) {
            result->vt = VT_UNKNOWN;
            result->punkVal = picture;
        } else if (picture) {
            picture->Release();
        }
        return hr;
    }
    case DISPID_ImageHeif_SetAdditionalParam:
    case DISPID_ImageHeif_GetAdditionalParam: {
        Com::Variant name;
        hr = DispGetParam(&params, 0, VT_BSTR, &name, argError);
        if (FAILED(hr)) {
            return hr;
        }
        VARIANT* value = arg(1);
        if (!value) {
            return DISP_E_PARAMNOTFOUND;
        }
        hr = member == DISPID_ImageHeif_SetAdditionalParam ? SetAdditionalParam(name.bstrVal, *value)
                                                           : GetAdditionalParam(name.bstrVal, value);
        break;
    }
    default:
        return DISP_E_MEMBERNOTFOUND;
    }
    if (result) {
        result->vt = VT_ERROR;
        result->scode = hr;
    }
    return hr;
}

HRESULT CImageHeif::OpenFile(BSTR fileName)
{
    if (!fileName) {
        return E_POINTER;
    }
    try {
        std::u16string name(fileName, SysStringLen(fileName));
        if (!file_.probe(name)) {
            return S_FALSE;
        }
        return file_.load(name) ? S_OK : S_FALSE;
    } catch (const std::exception&) {
        return S_FALSE;
    }
}

HRESULT CImageHeif::CloseFile()
{
    file_.clear();
    return S_OK;
}

HRESULT CImageHeif::SetAdditionalParam(BSTR ParamName, VARIANT ParamValue)
{
    try {
        std::u16string name =
            ParamName ? std::u16string(ParamName, SysStringLen(ParamName)) : std::u16string();
        if (name == u"setOpenFileWithoutLoadData" && ParamValue.vt == VT_BOOL) {
            openFileWithoutLoadData_ = static_cast<SHORT>(ParamValue.boolVal & 0xFF);
        }
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

HRESULT CImageHeif::GetAdditionalParam(BSTR, VARIANT*)
{
    return S_OK;
}

HRESULT CImageHeif::GetMasterImage(IUnknown** outContainer)
{
    if (!outContainer) {
        return E_POINTER;
    }
    *outContainer = nullptr;
    HRESULT hr = S_FALSE;
    try {
        hr = MasterImage(outContainer);
    } catch (const std::exception&) {
        hr = S_FALSE;
    }
    if (hr != S_OK) {
        if (*outContainer) {
            (*outContainer)->Release();
            *outContainer = nullptr;
        }
        if (file_.references().count("thmb")) {
            return GetThumbnailImage(outContainer);
        }
        return S_FALSE;
    }
    return hr;
}

HRESULT CImageHeif::AssembleGridItem(const HeifItem& gridItem, const ReferenceEntry& tilesOf, bool strict,
                                     ComPtr<IQivUncompressedVideoFrame>& out)
{
    uint16_t width = 0, height = 0;
    if (!gridItem.getImageWidth(width) || !gridItem.getImageHeight(height) || width == 0 || height == 0 ||
        tilesOf.toItemIds.empty()) {
        return S_FALSE;
    }
    // The grid's size and the first tile's size say how many tiles the picture takes. Both are
    // checked before any tile is decoded, so a file naming one small tile thousands of times, or a
    // grid larger than any picture, is refused at once instead of after decoding every reference.
    auto decodeTile = [this](uint32_t id, ComPtr<IQivUncompressedVideoFrame>& picture) {
        HeifItem tile;
        LONG colorSpace = 0;
        return file_.findItem(id, tile) && DecodeItem(tile, picture.Put()) == S_OK && picture &&
               SUCCEEDED(picture->get_ColorSpace(&colorSpace)) && colorSpace == QivColorSpaceBGRA;
    };
    ComPtr<IQivUncompressedVideoFrame> first;
    if (!decodeTile(tilesOf.toItemIds.front(), first)) {
        return S_FALSE;
    }
    LONG tileWidth = 0, tileHeight = 0;
    if (FAILED(first->get_Width(&tileWidth)) || FAILED(first->get_Height(&tileHeight)) || tileWidth < 1 ||
        tileHeight < 1) {
        return S_FALSE;
    }
    uint64_t columns = (uint64_t{width} + tileWidth - 1) / tileWidth;
    uint64_t rows = (uint64_t{height} + tileHeight - 1) / tileHeight;
    if (uint64_t{width} * height > kMaxGridPixels || columns * rows > tilesOf.toItemIds.size()) {
        return S_FALSE;
    }
    // Only the tiles the grid places are decoded, each item once however often it is named.
    std::vector<ComPtr<IQivUncompressedVideoFrame>> tiles{first};
    std::map<uint32_t, ComPtr<IQivUncompressedVideoFrame>> decoded{{tilesOf.toItemIds.front(), first}};
    for (size_t i = 1; i < columns * rows; ++i) {
        uint32_t id = tilesOf.toItemIds[i];
        auto known = decoded.find(id);
        if (known == decoded.end()) {
            ComPtr<IQivUncompressedVideoFrame> picture;
            if (!decodeTile(id, picture)) {
                return S_FALSE;
            }
            known = decoded.emplace(id, std::move(picture)).first;
        }
        tiles.push_back(known->second);
    }
    ComPtr<IQivUncompressedVideoFrame> assembled;
    if (HeifPictureOps::AssembleGrid(tiles, assembled.Put(), width, height, strict) != S_OK || !assembled) {
        return S_FALSE;
    }
    out = Rotated(assembled, ClockwiseAngle(gridItem));
    return S_OK;
}

HRESULT CImageHeif::MasterImage(IUnknown** outContainer)
{
    bool hasThumbnail = file_.references().count("thmb") != 0;
    HeifItem primary;
    if (!file_.findItem(file_.primaryItemId(), primary)) {
        return S_FALSE;
    }
    // A grid is the primary item's own tiles: the tiles of a grid thumbnail are not the picture.
    ReferenceEntry tiles;
    if (file_.findReference("dimg", primary.id, tiles)) {
        ComPtr<IQivUncompressedVideoFrame> picture;
        if (AssembleGridItem(primary, tiles, hasThumbnail, picture) != S_OK) {
            return S_FALSE;
        }
        return SUCCEEDED(HandOut(picture.Get(), outContainer)) ? S_OK : S_FALSE;
    }
    if (primary.getType() != "hvc1") {
        return S_FALSE;
    }
    ComPtr<IQivUncompressedVideoFrame> picture;
    HRESULT hr = DecodeItem(primary, picture.Put());
    if (hr == S_OK && picture) {
        picture = Rotated(picture, ClockwiseAngle(primary));
    } else if (hr != S_FALSE || !picture) {
        return S_FALSE;
    }
    return SUCCEEDED(HandOut(picture.Get(), outContainer)) ? S_OK : S_FALSE;
}

HRESULT CImageHeif::GetThumbnailImage(IUnknown** outContainer)
{
    if (!outContainer) {
        return E_POINTER;
    }
    *outContainer = nullptr;
    try {
        return ThumbnailImage(outContainer);
    } catch (const std::exception&) {
        if (*outContainer) {
            (*outContainer)->Release();
            *outContainer = nullptr;
        }
        return S_FALSE;
    }
}

HRESULT CImageHeif::ThumbnailImage(IUnknown** outContainer)
{
    const auto& references = file_.references();
    auto thumb = references.find("thmb");
    HeifItem item;
    if (thumb == references.end() || !file_.findItem(thumb->second.fromItemId, item)) {
        return S_FALSE;
    }
    ComPtr<IQivUncompressedVideoFrame> picture;
    // The encoder stores thumbnails as grids of one tile as well.
    ReferenceEntry tiles;
    if (item.getType() == "grid" && file_.findReference("dimg", item.id, tiles)) {
        if (AssembleGridItem(item, tiles, false, picture) != S_OK || !picture) {
            return S_FALSE;
        }
        return HandOut(picture.Get(), outContainer);
    }
    HRESULT hr = DecodeItem(item, picture.Put());
    if (hr == S_OK && picture) {
        picture = Rotated(picture, ClockwiseAngle(item));
    } else if (hr != S_FALSE || !picture) {
        return S_FALSE;
    }
    return HandOut(picture.Get(), outContainer);
}

HRESULT CImageHeif::DecodeItem(const HeifItem& item, IQivUncompressedVideoFrame** out)
{
    if (!out) {
        return E_FAIL;
    }
    *out = nullptr;
    std::vector<uint8_t> data, config;
    uint16_t width = 0, height = 0;
    item.getData(data);
    if (!item.getDecoderConfig(config) || !item.getImageHeight(height) || !item.getImageWidth(width)) {
        return E_FAIL;
    }
    if (config.size() > static_cast<size_t>(std::numeric_limits<LONG>::max())) {
        return E_FAIL;
    }
    CodecObjects objects;
    if (!objects.Make() ||
        !objects.Describe(QivColorSpaceYUV420, FourCC("H265"), QivClipCodecHEVC, width, height) ||
        !objects.Fill(data.data(), data.size(), FourCC("H265"))) {
        return E_FAIL;
    }
    ComPtr<IQivClipCodec3>& codec = objects.codec;

    SAFEARRAY* extra = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(config.size()));
    if (!extra) {
        return E_FAIL;
    }
    void* extraBytes = nullptr;
    if (SUCCEEDED(SafeArrayAccessData(extra, &extraBytes))) {
        if (!config.empty()) {
            std::memcpy(extraBytes, config.data(), config.size());
        }
        SafeArrayUnaccessData(extra);
    }
    VARIANT extraValue;
    VariantInit(&extraValue);
    extraValue.vt = VT_SAFEARRAY;
    extraValue.parray = extra;

    HRESULT result = E_FAIL;
    const Com::Bstr useDecoder(u"HEVC-UseHEVCDecoder");
    const Com::Bstr processors(u"HEVC-UseNumberOfProcessors");
    const Com::Bstr extraName(u"HEVC-ExtraData");
    if (SUCCEEDED(codec->SetFormat(objects.format.Get())) &&
        SUCCEEDED(codec->SetCodecType(QivClipCodecHEVC)) && useDecoder && processors && extraName) {
        codec->SetAdditionalParam(useDecoder.Get(), BoolVariant(true));
        codec->SetAdditionalParam(processors.Get(), BoolVariant(false));
        codec->SetAdditionalParam(extraName.Get(), extraValue);
        if (codec->StartDecoding() == S_OK) {
            ComPtr<IUnknown> pulled;
            ComPtr<IQivUncompressedVideoFrame> decoded;
            // The end of the input right after the picture: the codec then hands out the
            // picture it decoded into rather than a copy of it.
            if (codec->PushFrame(0, objects.coded.Get()) == S_OK && codec->PushFrame(1, nullptr) == S_OK &&
                codec->PullFrame(pulled.Put()) == S_OK && pulled &&
                SUCCEEDED(pulled->QueryInterface(IID_IQivUncompressedVideoFrame, decoded.PutVoid())) &&
                decoded) {
                ComPtr<IQivUncompressedVideoFrame> converted;
                if (HeifPictureOps::ConvertDecodedFrame(decoded.Get(), converted.Put()) == S_OK &&
                    converted) {
                    *out = converted.Detach();
                    result = S_OK;
                } else {
                    *out = decoded.Detach();
                    result = S_FALSE;
                }
            }
            codec->StopDecoding();
        }
    }
    SafeArrayDestroy(extra);
    return result;
}
