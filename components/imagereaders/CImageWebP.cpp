#include "components/imagereaders/CImageWebP.h"

#include "components/imagereaders/WebPChunks.h"

#include "suite/QivClipCodec3/QivClipCodec3.h"
#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"
#include "suite/QivFrameKit3/QivFrameKit3.h"

#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComRuntime.h"
#include "platform/win/FourCC.h"
#include "platform/win/WinString.h"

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
    case DISPID_ImageWebP_SetAdditionalParam:
    case DISPID_ImageWebP_GetAdditionalParam:
        hr = S_OK;
        break;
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
        std::string path = Platform::Utf16ToUtf8(
            filename ? std::u16string_view(filename, SysStringLen(filename)) : std::u16string_view());
        if (std::filesystem::path(path).extension().string() != ".webp") {
            return 1;
        }
        webp_parser::BitStream file(ReadWholeFile(path));
        webp_parser::ParseWebPFile(file, record_);
        // Only a stored lossy picture can be decoded: lossless, alpha and animated pictures are
        // refused, and so is a file whose chunks hold no picture at all.
        if (record_.fourCC == webp_parser::ChunkId("VP8L") || record_.hasAlpha || record_.isAnimated ||
            record_.payload.empty()) {
            return 1;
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

HRESULT CImageWebP::SetAdditionalParam(BSTR, VARIANT)
{
    return 0;
}

HRESULT CImageWebP::GetAdditionalParam(BSTR, VARIANT*)
{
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

HRESULT CImageWebP::DecodePicture(IUnknown** ppOutContainer)
{
    ComPtr<IQivVideoFormat> format;
    ComPtr<IQivClipCodec3> codec;
    ComPtr<IQivCompressedVideoFrame> coded;
    if (FAILED(CoCreateInstance(CLSID_CQivVideoFormat, nullptr, CLSCTX_ALL, IID_IQivVideoFormat,
                                format.PutVoid())) ||
        !format ||
        FAILED(CoCreateInstance(CLSID_QivClipCodec3, nullptr, CLSCTX_INPROC_SERVER, IID_IQivClipCodec3,
                                codec.PutVoid())) ||
        !codec ||
        FAILED(CoCreateInstance(CLSID_CQivCompressedVideoFrame, nullptr, CLSCTX_ALL,
                                IID_IQivCompressedVideoFrame, coded.PutVoid())) ||
        !coded) {
        return E_FAIL;
    }
    auto width = static_cast<LONG>(record_.width);
    auto height = static_cast<LONG>(record_.height);
    if (FAILED(format->put_ColorSpace(4)) || FAILED(format->put_fccHandler(FourCC("VP8 "))) ||
        FAILED(format->put_InternalCodecType(QivClipCodecVP8)) || FAILED(format->put_Width(width)) ||
        FAILED(format->put_AspectRatioX(width)) || FAILED(format->put_Height(height)) ||
        FAILED(format->put_AspectRatioY(height))) {
        return E_FAIL;
    }
    if (record_.payload.size() > static_cast<size_t>(std::numeric_limits<LONG>::max())) {
        return E_FAIL;
    }
    auto length = static_cast<LONG>(record_.payload.size());
    BYTE* buffer = nullptr;
    LONG bufferSize = 0;
    if (coded->AllocateBuffer(length) != 0 || FAILED(coded->get_Buffer(&buffer)) || !buffer ||
        FAILED(coded->get_BufferSize(&bufferSize)) || bufferSize < length) {
        return E_FAIL;
    }
    std::memcpy(buffer, record_.payload.data(), record_.payload.size());
    coded->put_DataSize(length);
    coded->put_fccHandler(FourCC("VP8 "));
    coded->put_FrameType(1);

    if (FAILED(codec->SetFormat(format.Get()))) {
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
    if (codec->PushFrame(0, coded.Get()) == S_OK && codec->PushFrame(1, nullptr) == S_OK &&
        codec->PullFrame(pulled.Put()) == S_OK && pulled &&
        SUCCEEDED(pulled->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(ppOutContainer)))) {
        result = S_OK;
    }
    codec->StopDecoding();
    return result;
}
