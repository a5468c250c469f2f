#include "components/imagereaders/CImageWebP.h"

#include "components/imagereaders/WebPChunks.h"

#include "components/imagereaders/CodecObjects.h"
#include "suite/QivClipCodec3/QivClipCodec3.h"
#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"
#include "suite/QivFrameKit3/QivFrameKit3.h"

#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComRuntime.h"
#include "platform/win/FourCC.h"
#include "platform/win/WinString.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>

namespace {

using Com::ComPtr;

using Platform::FourCC;

constexpr Com::DispatchName kNames[] = {
    {u"OpenFile", DISPID_ImageWebP_OpenFile},
    {u"CloseFile", DISPID_ImageWebP_CloseFile},
    {u"GetImage", DISPID_ImageWebP_GetImage},
    {u"SetAdditionalParam", DISPID_ImageWebP_SetAdditionalParam},
    {u"GetAdditionalParam", DISPID_ImageWebP_GetAdditionalParam},
};

struct FileCloser
{
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// The whole file; empty when it cannot be opened. Throws for a file above the size limit.
std::vector<uint8_t> ReadWholeFile(const std::string& path)
{
    std::vector<uint8_t> bytes;
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        return bytes;
    }
    if (std::fseek(file.get(), 0, SEEK_END) != 0) {
        throw std::runtime_error("the file cannot be measured");
    }
    long size = std::ftell(file.get());
    if (size < 0 || static_cast<uint64_t>(size) > CImageWebP::kMaxFileSize) {
        throw std::runtime_error("the file is too large");
    }
    std::rewind(file.get());
    bytes.resize(static_cast<size_t>(size));
    if (size > 0 && std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) {
        throw std::runtime_error("the file cannot be read");
    }
    return bytes;
}

} // namespace

std::span<const Com::DispatchName> CImageWebP::DispatchNames() const
{
    return kNames;
}

HRESULT CImageWebP::OnInvoke(DISPID member, WORD, DISPPARAMS& params, VARIANT* result, UINT* argError)
{
    auto arg = [&](UINT position) -> VARIANT* {
        return position < params.cArgs ? &params.rgvarg[params.cArgs - 1 - position] : nullptr;
    };
    HRESULT hr = S_OK;
    switch (member) {
    case DISPID_ImageWebP_OpenFile: {
        Com::Variant name;
        hr = DispGetParam(&params, 0, VT_BSTR, &name, argError);
        if (FAILED(hr)) {
            return hr;
        }
        hr = OpenFile(name.bstrVal);
        break;
    }
    case DISPID_ImageWebP_CloseFile:
        hr = CloseFile();
        break;
    case DISPID_ImageWebP_GetImage: {
        IUnknown* picture = nullptr;
        hr = GetImage(&picture);
        VARIANT* out = arg(0);
        if (out && out->vt == (VT_BYREF | VT_UNKNOWN) && out->ppunkVal) {
            *out->ppunkVal = picture;
        } else if (result && picture) {
            result->vt = VT_UNKNOWN;
            result->punkVal = picture;
        } else if (picture) {
            picture->Release();
        }
        return hr;
    }
    case DISPID_ImageWebP_SetAdditionalParam: {
        VARIANT* name = arg(0);
        VARIANT* value = arg(1);
        if (name && value && name->vt == VT_BSTR) {
            hr = SetAdditionalParam(name->bstrVal, *value);
        }
        break;
    }
    case DISPID_ImageWebP_GetAdditionalParam: {
        VARIANT* name = arg(0);
        VARIANT* out = arg(1);
        if (name && name->vt == VT_BSTR) {
            Com::Variant value;
            hr = GetAdditionalParam(name->bstrVal, &value);
            if (value.vt != VT_EMPTY && out && out->vt == (VT_BYREF | VT_VARIANT) && out->pvarVal) {
                VariantCopy(out->pvarVal, &value);
            }
        }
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

HRESULT CImageWebP::OpenFile(BSTR filename)
{
    try {
        record_ = webp_parser::WebPFile();
        file_.clear();
        frameIndex_ = 0;
        std::string path = Platform::Utf16ToUtf8(
            filename ? std::u16string_view(filename, SysStringLen(filename)) : std::u16string_view());
        if (std::filesystem::path(path).extension().string() != ".webp") {
            return 1;
        }
        std::vector<uint8_t> bytes = ReadWholeFile(path);
        webp_parser::BitStream file(bytes);
        webp_parser::ParseWebPFile(file, record_);
        const bool lossless = record_.fourCC == webp_parser::ChunkId("VP8L");
        // A file whose chunks hold no picture (no frame of an animation) is refused.
        if (record_.isAnimated ? record_.frameDurations.empty() : (!lossless && record_.payload.empty())) {
            record_ = webp_parser::WebPFile();
            return 1;
        }
        if (!PlainLossy()) {
            // The codec decodes such a picture from the whole file (alpha, lossless coding,
            // frames composed on the canvas).
            file_ = std::move(bytes);
        }
        return 0;
    } catch (const std::exception&) {
        return 1;
    }
}

HRESULT CImageWebP::CloseFile()
{
    return 0;
}

bool CImageWebP::PlainLossy() const
{
    return record_.fourCC == webp_parser::ChunkId("VP8 ") && !record_.hasAlpha && !record_.isAnimated;
}

LONG CImageWebP::FrameCount() const
{
    if (record_.isAnimated) {
        return static_cast<LONG>(std::min<size_t>(record_.frameDurations.size(), 0x7FFFFFFF));
    }
    return 1;
}

HRESULT CImageWebP::SetAdditionalParam(BSTR ParamName, VARIANT ParamValue)
{
    const std::u16string_view name =
        ParamName ? std::u16string_view(ParamName, SysStringLen(ParamName)) : std::u16string_view();
    if (name == u"FrameIndex") {
        Com::Variant number;
        if (SUCCEEDED(VariantChangeType(&number, &ParamValue, 0, VT_I4))) {
            frameIndex_ = number.lVal;
        }
    }
    return 0;
}

HRESULT CImageWebP::GetAdditionalParam(BSTR ParamName, VARIANT* ParamValue)
{
    const std::u16string_view name =
        ParamName ? std::u16string_view(ParamName, SysStringLen(ParamName)) : std::u16string_view();
    LONG value = 0;
    if (name == u"FrameCount") {
        value = FrameCount();
    } else if (name == u"FrameIndex") {
        value = frameIndex_;
    } else if (name == u"FrameDuration") {
        if (record_.isAnimated && frameIndex_ >= 0 && frameIndex_ < FrameCount()) {
            value = static_cast<LONG>(record_.frameDurations[static_cast<size_t>(frameIndex_)]);
        }
    } else if (name == u"LoopCount") {
        value = static_cast<LONG>(record_.loopCount);
    } else {
        return 0;
    }
    if (ParamValue) {
        VariantClear(ParamValue);
        ParamValue->vt = VT_I4;
        ParamValue->lVal = value;
    }
    return 0;
}

HRESULT CImageWebP::GetImage(IUnknown** ppOutContainer)
{
    if (!ppOutContainer) {
        return E_FAIL;
    }
    *ppOutContainer = nullptr;
    try {
        return DecodePicture(ppOutContainer);
    } catch (const std::exception&) {
        if (*ppOutContainer) {
            (*ppOutContainer)->Release();
            *ppOutContainer = nullptr;
        }
        return E_FAIL;
    }
}

HRESULT CImageWebP::DecodeWholeFile(IUnknown** ppOutContainer)
{
    if (frameIndex_ < 0 || frameIndex_ >= FrameCount() || file_.empty() ||
        file_.size() > static_cast<size_t>(std::numeric_limits<LONG>::max())) {
        return E_FAIL;
    }
    CodecObjects objects;
    if (!objects.Make() ||
        !objects.Describe(QivColorSpaceBGRA, FourCC("WEBP"), QivClipCodecWebP,
                          static_cast<LONG>(record_.width), static_cast<LONG>(record_.height)) ||
        !objects.Fill(file_.data(), file_.size(), FourCC("WEBP"))) {
        return E_FAIL;
    }
    ComPtr<IQivClipCodec3>& codec = objects.codec;
    if (FAILED(codec->SetFormat(objects.format.Get())) || codec->StartDecoding() != S_OK) {
        return E_FAIL;
    }
    HRESULT result = E_FAIL;
    if (codec->PushFrame(0, objects.coded.Get()) == S_OK && codec->PushFrame(1, nullptr) == S_OK) {
        // The frames of an animation build on each other: those before the chosen one are
        // composed and let go.
        ComPtr<IUnknown> pulled;
        LONG index = 0;
        while (codec->PullFrame(pulled.Put()) == S_OK && pulled) {
            if (index == frameIndex_) {
                if (SUCCEEDED(
                        pulled->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(ppOutContainer)))) {
                    result = S_OK;
                }
                break;
            }
            ++index;
        }
    }
    codec->StopDecoding();
    return result;
}

HRESULT CImageWebP::DecodePicture(IUnknown** ppOutContainer)
{
    if (!PlainLossy() && !file_.empty()) {
        return DecodeWholeFile(ppOutContainer);
    }
    CodecObjects objects;
    if (!objects.Make() ||
        !objects.Describe(4, FourCC("VP8 "), QivClipCodecVP8, static_cast<LONG>(record_.width),
                          static_cast<LONG>(record_.height)) ||
        !objects.Fill(record_.payload.data(), record_.payload.size(), FourCC("VP8 "))) {
        return E_FAIL;
    }
    ComPtr<IQivClipCodec3>& codec = objects.codec;
    if (FAILED(codec->SetFormat(objects.format.Get()))) {
        return E_FAIL;
    }
    const Com::Bstr option(u"VP8-UseVPXCodec");
    if (!option) {
        return E_FAIL;
    }
    VARIANT yes;
    VariantInit(&yes);
    yes.vt = VT_BOOL;
    yes.boolVal = VARIANT_TRUE;
    codec->SetAdditionalParam(option.Get(), yes);
    if (codec->StartDecoding() != S_OK) {
        return E_FAIL;
    }
    HRESULT result = E_FAIL;
    ComPtr<IUnknown> pulled;
    // The end of the input right after the picture: the codec then hands out the picture it
    // decoded into rather than a copy of it.
    if (codec->PushFrame(0, objects.coded.Get()) == S_OK && codec->PushFrame(1, nullptr) == S_OK &&
        codec->PullFrame(pulled.Put()) == S_OK && pulled &&
        SUCCEEDED(pulled->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(ppOutContainer)))) {
        result = S_OK;
    }
    codec->StopDecoding();
    return result;
}
