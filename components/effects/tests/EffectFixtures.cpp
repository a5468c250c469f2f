#include "components/effects/tests/EffectFixtures.h"

#include "platform/com/ComRuntime.h"
#include "platform/gdiplus/GdiPlus.h"
#include "suite/QivFrameKit3/QivFrameKit3.h"

#include <cstring>

namespace EffectTest {

Com::ComPtr<IUnknown> SolidFrame(int width, int height, uint32_t argb, double stamp)
{
    Com::ComPtr<IQivUncompressedVideoFrame> frame;
    if (FAILED(CoCreateInstance(CLSID_CQivUncompressedVideoFrame, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IQivUncompressedVideoFrame, frame.PutVoid()))) {
        return {};
    }
    frame->put_ColorSpace(QivColorSpaceBGRA);
    frame->put_Width(width);
    frame->put_Height(height);
    frame->SetDefaultStrides();
    frame->AllocateBuffer(width * height * 4);
    frame->put_DataSize(width * height * 4);
    BYTE* buffer = nullptr;
    frame->get_Buffer(&buffer);
    for (int i = 0; i < width * height; ++i) {
        std::memcpy(buffer + 4 * i, &argb, 4);
    }
    frame->put_TimeStamp(stamp);
    return frame.As<IUnknown>();
}

uint32_t PixelAt(IUnknown* object, int x, int y)
{
    Com::ComPtr<IQivUncompressedVideoFrame> frame;
    if (!object || FAILED(object->QueryInterface(IID_IQivUncompressedVideoFrame, frame.PutVoid()))) {
        return 0;
    }
    LONG width = 0;
    BYTE* buffer = nullptr;
    frame->get_Width(&width);
    frame->get_Buffer(&buffer);
    uint32_t value = 0;
    std::memcpy(&value, buffer + 4 * (size_t(y) * size_t(width) + size_t(x)), 4);
    return value;
}

bool SavePng(IUnknown* object, const std::string& path)
{
    Com::ComPtr<IQivUncompressedVideoFrame> frame;
    if (!object || FAILED(object->QueryInterface(IID_IQivUncompressedVideoFrame, frame.PutVoid()))) {
        return false;
    }
    LONG width = 0;
    LONG height = 0;
    BYTE* buffer = nullptr;
    frame->get_Width(&width);
    frame->get_Height(&height);
    frame->get_Buffer(&buffer);
    Gdiplus::Bitmap bitmap(INT(width), INT(height), INT(width * 4), Gdiplus::PixelFormat32bppARGB, buffer);
    CLSID png{};
    if (Gdiplus::GetEncoderClsid(u"image/png", &png) < 0) {
        return false;
    }
    const std::u16string wide(path.begin(), path.end());
    return bitmap.Save(reinterpret_cast<const WCHAR*>(wide.c_str()), &png) == Gdiplus::Ok;
}

HRESULT RecordingTransforms::SetImageParam(BSTR name, VARIANT value)
{
    if (name && std::u16string(name, SysStringLen(name)) == u"Time" && value.vt == VT_R8) {
        time = value.dblVal;
    }
    return S_OK;
}

HRESULT RecordingTransforms::SetXml(BSTR xml, VARIANT_BOOL* success)
{
    commands.emplace_back(xml ? std::u16string(xml, SysStringLen(xml)) : std::u16string());
    if (success) {
        *success = VARIANT_TRUE;
    }
    return S_OK;
}

HRESULT RecordingTransforms::SetSource(LONG index, VARIANT source)
{
    if (index == 0) {
        source_ = nullptr;
        if (source.vt == VT_UNKNOWN && source.punkVal) {
            source.punkVal->AddRef();
            source_ = Com::ComPtr<IUnknown>::Adopt(source.punkVal);
        }
        hasResult_ = false;
    }
    return S_OK;
}

HRESULT RecordingTransforms::GetResult(LONG index, VARIANT* result)
{
    VariantInit(result);
    IUnknown* picture = hasResult_ ? result_.Get() : source_.Get();
    if (index != 0 || !picture) {
        return S_FALSE;
    }
    picture->AddRef();
    result->vt = VT_UNKNOWN;
    result->punkVal = picture;
    return S_OK;
}

HRESULT RecordingTransforms::Transform(VARIANT_BOOL* success)
{
    transforms++;
    if (onTransform) {
        result_ = onTransform(commands.empty() ? std::u16string() : commands.back(), source_.Get());
        hasResult_ = true;
    }
    if (success) {
        *success = VARIANT_TRUE;
    }
    return S_OK;
}

Com::ComPtr<IImageTransforms> FakeObjects::CreateTransforms()
{
    Com::ComPtr<RecordingTransforms> made =
        Com::ComPtr<RecordingTransforms>::Adopt(new RecordingTransforms());
    transforms.push_back(made);
    return made.As<IImageTransforms>();
}

std::unique_ptr<Effectdesk::VideoSource> FakeObjects::CreateSource()
{
    const SourceSpec& spec = specs[std::min(sources.size(), specs.size() - 1)];
    auto log = std::make_shared<FakeSource::Log>();
    sources.push_back(log);
    return std::make_unique<FakeSource>(log, spec.duration, spec.width, spec.height, spec.colour);
}

Com::ComPtr<IQivOverlayPainter> FakeObjects::CreatePainter()
{
    if (!usePainter) {
        return {};
    }
    return LayerObjects::CreatePainter();
}

} // namespace EffectTest
