#include "components/effects/SourceLayer.h"

#include "components/shared/CXmlNode.h"
#include "components/shared/CXmlNodes.h"
#include "components/shared/MediaTransform.h"

#include "platform/com/ComBstr.h"
#include "platform/com/ComRuntime.h"
#include "platform/com/OleAuto.h"
#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"
#include "suite/QivFrameKit3/QivFrameKit3.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace Effectdesk {

using PictureLab::Serialize::LeadingDouble;
using PictureLab::Serialize::LeadingInt;

namespace {

template <class T> Com::ComPtr<T> Create(REFCLSID clsid)
{
    Com::ComPtr<T> object;
    if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, Com::InterfaceIid<T>::value,
                                object.PutVoid()))) {
        return {};
    }
    return object;
}

void SetSourceImage(IImageTransforms* transforms, IUnknown* object)
{
    if (!transforms) {
        return;
    }
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_UNKNOWN;
    value.punkVal = object;
    transforms->SetSource(0, value);
}

Com::ComPtr<IUnknown> ResultImage(IImageTransforms* transforms)
{
    Com::ComPtr<IUnknown> result;
    if (!transforms) {
        return result;
    }
    Com::Variant value;
    if (SUCCEEDED(transforms->GetResult(0, &value)) && value.vt == VT_UNKNOWN && value.punkVal) {
        value.punkVal->AddRef();
        result = Com::ComPtr<IUnknown>::Adopt(value.punkVal);
    }
    return result;
}

void Transform(IImageTransforms* transforms)
{
    VARIANT_BOOL ok = VARIANT_FALSE;
    transforms->Transform(&ok);
}

void SetCommands(IImageTransforms* transforms, const std::u16string& xml)
{
    const Com::Bstr text(xml);
    VARIANT_BOOL ok = VARIANT_FALSE;
    transforms->SetXml(text.Get(), &ok);
}

// The suite's XML video source. It plays a MultiSource description, so the layer's SingleSource
// is wrapped into one; positions are seconds there and milliseconds here.
class XmlVideoSource : public VideoSource
{
public:
    explicit XmlVideoSource(Com::ComPtr<IQivXMLVideoSource> source) : m_source(std::move(source)) {}
    void Close() override
    {
        m_open = false;
        m_haveLast = false;
    }
    void AttachCache(IUnknown*) override {}
    void Open(const std::u16string& sourceXml) override
    {
        const Com::Bstr text(u"<MultiSource>" + sourceXml + u"</MultiSource>");
        m_open = SUCCEEDED(m_source->LoadDescription(text.Get()));
        m_haveLast = false;
    }
    double Duration() override
    {
        double duration = 0;
        if (!m_open || FAILED(m_source->get_Duration(&duration))) {
            return 0;
        }
        return duration;
    }
    // Playing forward asks for the frame after the last one read: the source is already there,
    // and positioning it again would decode from the previous key frame.
    void Seek(double time) override
    {
        if (!m_open) {
            return;
        }
        const double next = m_lastStamp + m_lastDuration;
        if (m_haveLast && m_lastDuration > 0 && time >= next - 0.001 &&
            time < next + m_lastDuration - 0.001) {
            return;
        }
        m_haveLast = false;
        m_source->SetPosition(std::max(time, 0.0) / 1000.0);
    }
    // The frame as 32-bit BGRA, the form the effects and the drawing work on.
    Com::ComPtr<IUnknown> Read() override
    {
        Com::ComPtr<IUnknown> frame;
        if (!m_open || m_source->GetNextVideoFrame(frame.Put()) != S_OK || !frame) {
            m_haveLast = false;
            return {};
        }
        Com::ComPtr<IQivUncompressedVideoFrame> picture = frame.As<IQivUncompressedVideoFrame>();
        m_haveLast = picture && SUCCEEDED(picture->get_TimeStamp(&m_lastStamp)) &&
                     SUCCEEDED(picture->get_Duration(&m_lastDuration));
        LONG space = 0;
        if (picture && SUCCEEDED(picture->get_ColorSpace(&space)) &&
            (space & ~QivColorSpaceBottomUp) == QivColorSpaceBGRA) {
            return frame;
        }
        Com::ComPtr<IUnknown> converted;
        if (!m_convert.ToBgra(frame.Get(), converted.Put()) || !converted) {
            return {};
        }
        Com::ComPtr<IQivMediaData> from = frame.As<IQivMediaData>();
        Com::ComPtr<IQivMediaData> to = converted.As<IQivMediaData>();
        if (from && to) {
            double value = 0;
            from->get_TimeStamp(&value);
            to->put_TimeStamp(value);
            from->get_Duration(&value);
            to->put_Duration(value);
        }
        return converted;
    }
    void SetFullDescription(const std::u16string&) override {}

private:
    Com::ComPtr<IQivXMLVideoSource> m_source;
    BluRayMenu::MediaTransform m_convert;
    bool m_open = false;
    bool m_haveLast = false;
    double m_lastStamp = 0;
    double m_lastDuration = 0;
};

} // namespace

Com::ComPtr<IImageTransforms> LayerObjects::CreateTransforms()
{
    return Create<IImageTransforms>(CLSID_ImageTransforms);
}

std::unique_ptr<VideoSource> LayerObjects::CreateSource()
{
    Com::ComPtr<IQivXMLVideoSource> source = Create<IQivXMLVideoSource>(CLSID_CQivXMLMultiVideoSource);
    if (!source) {
        return nullptr;
    }
    return std::make_unique<XmlVideoSource>(std::move(source));
}

Com::ComPtr<IQivOverlayPainter> LayerObjects::CreatePainter()
{
    return Create<IQivOverlayPainter>(CLSID_CQivOverlayPainter);
}

Com::ComPtr<IQivVideoFilesCache> LayerObjects::CreateVideoFilesCache()
{
    return Create<IQivVideoFilesCache>(CLSID_CQivVideoFilesCache);
}

Com::ComPtr<IQivImageFilesCache> LayerObjects::CreateImageFilesCache()
{
    return Create<IQivImageFilesCache>(CLSID_CQivImageFilesCache);
}

bool CopyFramePixels(IUnknown* target, IUnknown* source)
{
    Com::ComPtr<IQivUncompressedVideoFrame> from;
    Com::ComPtr<IQivUncompressedVideoFrame> to;
    if (!target || !source || target == source ||
        FAILED(source->QueryInterface(IID_IQivUncompressedVideoFrame, from.PutVoid())) || !from ||
        FAILED(target->QueryInterface(IID_IQivUncompressedVideoFrame, to.PutVoid())) || !to) {
        return false;
    }
    LONG w1 = 0, h1 = 0, w2 = 0, h2 = 0, size1 = 0, size2 = 0, space1 = 0, space2 = 0;
    BYTE* pixels = nullptr;
    BYTE* into = nullptr;
    from->get_Width(&w1);
    from->get_Height(&h1);
    to->get_Width(&w2);
    to->get_Height(&h2);
    from->get_BufferSize(&size1);
    to->get_BufferSize(&size2);
    from->get_ColorSpace(&space1);
    to->get_ColorSpace(&space2);
    from->get_Buffer(&pixels);
    to->get_Buffer(&into);
    const int64_t bytes = int64_t(w1) * h1 * 4;
    // Both buffers must hold the pixels; a short one is never read or written past its end.
    if (w1 != w2 || h1 != h2 || space1 != space2 || !pixels || !into || bytes <= 0 || size1 < bytes ||
        size2 < bytes) {
        return false;
    }
    std::memcpy(into, pixels, size_t(bytes));
    double value = 0;
    VARIANT_BOOL flag = VARIANT_FALSE;
    from->get_TimeStamp(&value);
    to->put_TimeStamp(value);
    from->get_Duration(&value);
    to->put_Duration(value);
    from->get_IsDiscontinuity(&flag);
    to->put_IsDiscontinuity(flag);
    return true;
}

Com::ComPtr<IUnknown> LayerObjects::Duplicate(IUnknown* frame)
{
    Com::ComPtr<IQivMediaData> data;
    Com::ComPtr<IUnknown> copy;
    if (!frame || FAILED(frame->QueryInterface(IID_IQivMediaData, data.PutVoid())) || !data ||
        FAILED(data->CreateDuplicate(2, copy.Put())) || !copy) {
        return {};
    }
    return copy.As<IUnknown>();
}

void CSourceLayerParams::FromNode(const std::u16string& nodeXml)
{
    SourceXml.clear();
    VideoSourcesXml.clear();
    VideoTransformsXml.clear();
    XmlUtils::CXmlNode node;
    if (!node.FromXmlString(nodeXml)) {
        return;
    }
    auto readSingleSource = [this](const XmlUtils::CXmlNode& source) {
        std::u16string text;
        XmlUtils::CXmlNodes children;
        if (source.GetNodes(u"*", children)) {
            for (int i = 0; i < children.GetCount(); ++i) {
                XmlUtils::CXmlNode child;
                if (!children.GetAt(i, child)) {
                    continue;
                }
                const std::u16string name = child.GetName();
                const std::u16string xml = child.GetXml(u"");
                if (name == u"VideoTransforms") {
                    VideoTransformsXml = xml;
                    continue;
                }
                if (name == u"VideoSources") {
                    VideoSourcesXml = xml;
                } else if (name == u"DestinationFormat") {
                    DestinationFormatXml = xml;
                }
                text += xml;
            }
        }
        SourceXml = u"<SingleSource>" + text + u"</SingleSource>";
    };
    const std::u16string name = node.GetName();
    if (name == u"SingleSource") {
        readSingleSource(node);
    } else if (name == u"VideoOverlay") {
        XmlUtils::CXmlNode setting;
        if (node.GetNode(u"OverlaySetting", setting)) {
            OverlaySettingXml = setting.GetXml(u"");
        }
        XmlUtils::CXmlNode source;
        if (node.GetNode(u"SingleSource", source)) {
            readSingleSource(source);
        }
    }
}

CSourceLayerBase::CSourceLayerBase(std::shared_ptr<LayerObjects> objects)
    : m_objects(std::move(objects)), m_source(m_objects->CreateSource()),
      m_transforms(m_objects->CreateTransforms())
{
}

CSourceLayerBase::~CSourceLayerBase() = default;

void CSourceLayerBase::SetSource(IUnknown* object)
{
    m_sourceImage = nullptr;
    if (object) {
        object->AddRef();
        m_sourceImage = Com::ComPtr<IUnknown>::Adopt(object);
    }
    SetSourceImage(m_transforms.Get(), object);
}

void CSourceLayerBase::SetSourceDescription(const std::u16string& sourceXml)
{
    if (!m_transforms) {
        return;
    }
    // The image-transform object hears of the source the chain runs on as a named parameter.
    m_transforms->SetImageParam(Com::Bstr(u"SourceXml").Get(), Com::Variant::FromText(sourceXml));
}

void CSourceLayerBase::RunEffects(int first, int last)
{
    if (last < first || last >= int(m_effects.size()) || !m_transforms) {
        return;
    }
    std::u16string text;
    for (int i = std::max(first, 0); i <= last; ++i) {
        m_effects[size_t(i)]->AppendXml(text);
    }
    if (text.empty()) {
        return;
    }
    SetCommands(m_transforms.Get(), u"<transforms>" + text + u"</transforms>");
    m_transforms->SetImageParam(Com::Bstr(u"Time").Get(), [this] {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_R8;
        v.dblVal = m_time;
        return v;
    }());
    Transform(m_transforms.Get());
}

void CSourceLayerBase::SetTime(double t, int force)
{
    if (!m_source || (t == m_time && !force)) {
        return;
    }
    m_sourceFrame = nullptr;
    m_prefixFrame = nullptr;
    m_time = t;
    m_source->Seek(t);
    m_sourceFrame = m_source->Read();
    for (auto& effect : m_effects) {
        if (effect->IsMask()) {
            auto* mask = static_cast<CMaskEffect*>(effect.get());
            mask->DropSavedFrame();
            mask->mask.pathDirty = 1;
        }
    }
    Process();
}

void CSourceLayerBase::Process()
{
    const int i = m_firstChanged;
    const int n = int(m_effects.size());
    auto computePrefix = [&] {
        if (!m_prefixFrame && i > 0) {
            SetSource(m_sourceFrame.Get());
            RunEffects(0, i - 1);
            m_prefixFrame = GetResult();
        }
    };
    if (i >= 0 && i < n && m_effects[size_t(i)]->IsMask()) {
        auto* mask = static_cast<CMaskEffect*>(m_effects[size_t(i)].get());
        computePrefix();
        IUnknown* base = m_prefixFrame ? m_prefixFrame.Get() : m_sourceFrame.Get();
        const bool hadSaved = mask->savedValid;
        if (!hadSaved) {
            // The saved picture's buffer is reused from frame to frame while the size stays.
            if (!CopyFramePixels(mask->savedFrame.Get(), base)) {
                mask->savedFrame = LayerObjects::Duplicate(base);
            }
            mask->savedValid = static_cast<bool>(mask->savedFrame);
        }
        if ((mask->flags & kResultChanged) || !hadSaved) {
            SetSource(mask->savedFrame.Get());
            mask->Apply(m_transforms.Get());
            m_prefixFrame = GetResult();
        }
        // The group draws into a copy, so the prefix stays clean for the next change; the copy's
        // buffer is reused while nothing else holds it.
        IUnknown* drawnOn = m_prefixFrame ? m_prefixFrame.Get() : m_sourceFrame.Get();
        if (mask->workFrame.Get() == m_prefixFrame.Get() ||
            !CopyFramePixels(mask->workFrame.Get(), drawnOn)) {
            mask->workFrame = LayerObjects::Duplicate(drawnOn);
        }
        SetSource(mask->workFrame.Get());
        mask->DrawInto(GetResult().Get(), mask->savedFrame.Get(), m_time);
        RunEffects(i + 1, n - 1);
        return;
    }
    computePrefix();
    SetSource(m_prefixFrame ? m_prefixFrame.Get() : m_sourceFrame.Get());
    RunEffects(i, n - 1);
}

Com::ComPtr<IUnknown> CSourceLayerBase::GetResult()
{
    // Without a frame read at the current time (before the first, after Close) there is no
    // picture, whatever the transform object still holds from earlier.
    if (!m_sourceFrame) {
        return {};
    }
    Com::ComPtr<IUnknown> result = ResultImage(m_transforms.Get());
    if (!result && m_sourceImage.As<IQivUncompressedVideoFrame>()) {
        return m_sourceImage;
    }
    return result;
}

void CSourceLayerBase::DrawOnto(IUnknown*) {}

int32_t CSourceLayerBase::UpdateEffect(size_t e, int& k, XmlUtils::CXmlDocumentCursor& cursor)
{
    if (e >= m_effects.size()) {
        return 0;
    }
    const bool isMask = IsMaskStart(k, cursor);
    std::unique_ptr<IEffect>& slot = m_effects[e];
    auto make = [&]() -> std::unique_ptr<IEffect> {
        if (isMask) {
            return std::make_unique<CMaskEffect>();
        }
        return std::make_unique<CEffect>();
    };
    if (!slot) {
        slot = make();
        slot->Load(k, cursor);
        return isMask ? 9 : slot->flags;
    }
    if (slot->IsMask() != isMask) {
        slot = make();
        slot->Load(k, cursor);
        return isMask ? 9 : 17;
    }
    slot->Load(k, cursor);
    return slot->flags;
}

void CSourceLayerBase::Update(const CSourceLayerParams& params, IUnknown* videoFilesCache,
                              IUnknown* imageFilesCache)
{
    // The cache goes to the object as its source 0; the layer's picture stays what it was.
    SetSourceImage(m_transforms.Get(), imageFilesCache);
    SetSourceDescription(params.SourceXml);
    bool reopened = false;
    if (m_source && (params.VideoSourcesXml != m_params.VideoSourcesXml ||
                     params.DestinationFormatXml != m_params.DestinationFormatXml || m_sourceClosed)) {
        m_source->Close();
        m_source->AttachCache(videoFilesCache);
        m_source->AttachCache(imageFilesCache);
        m_params = params;
        m_source->Open(params.SourceXml);
        m_duration = m_source->Duration();
        m_sourceClosed = false;
        reopened = true;
    }
    m_params = params;

    XmlUtils::CXmlDocumentCursor cursor;
    if (!cursor.FromXmlString(params.VideoTransformsXml) || !cursor.SelectNodes(u"*")) {
        const bool hadEffects = !m_effects.empty();
        m_effects.clear();
        m_firstChanged = -1;
        if (reopened) {
            SetTime(m_time, 1);
        } else {
            m_prefixFrame = nullptr;
            if (hadEffects) {
                Process();
            }
        }
        m_hasDuration = m_duration != 0;
        return;
    }
    const int oldFirst = m_firstChanged;
    const size_t oldCount = m_effects.size();
    m_firstChanged = -1;
    const int count = cursor.Count();
    int k = 0;
    size_t e = 0;
    while (k < count && e < m_effects.size()) {
        const int32_t changed = UpdateEffect(e, k, cursor);
        if (changed) {
            m_firstChanged = int(e);
            m_effects.resize(e + 1);
            if (changed & kDropPrefix) {
                m_prefixFrame = nullptr;
            }
        }
        ++k;
        ++e;
    }
    while (k < count) {
        m_effects.emplace_back();
        UpdateEffect(e, k, cursor);
        if (m_firstChanged == -1) {
            m_firstChanged = int(e);
        }
        ++k;
        ++e;
    }
    m_effects.resize(e);
    const size_t n = m_effects.size();
    if (m_firstChanged == -1) {
        if (n < oldCount) {
            m_firstChanged = int(n) - 1;
        } else {
            m_firstChanged = oldFirst;
            m_hasDuration = m_duration != 0;
            if (!reopened) {
                SetFullDescriptionFromParams();
                return;
            }
        }
    }
    if (reopened) {
        SetTime(m_time, 1);
    } else {
        if (m_firstChanged != oldFirst) {
            if (m_firstChanged >= 0 && size_t(m_firstChanged) < n &&
                m_effects[size_t(m_firstChanged)]->IsMask()) {
                m_effects[size_t(m_firstChanged)]->flags |= kResultChanged;
            }
            m_prefixFrame = nullptr;
        }
        Process();
    }
    m_hasDuration = m_duration != 0;
    SetFullDescriptionFromParams();
}

void CSourceLayerBase::SetFullDescriptionFromParams()
{
    if (!m_source) {
        return;
    }
    std::u16string full = m_params.SourceXml;
    size_t at = full.find(u"</SingleSource>");
    full.insert(at == std::u16string::npos ? 0 : at, m_params.VideoTransformsXml);
    m_source->SetFullDescription(full);
}

double CSourceLayerBase::GetTime() const
{
    return m_hasDuration ? m_time : -1.0;
}

void CSourceLayerBase::Reset()
{
    m_sourceFrame = nullptr;
    m_prefixFrame = nullptr;
    m_time = -1.0;
    m_firstChanged = -1;
    if (m_source) {
        m_source->Close();
    }
    // The next update opens the source again, also for an unchanged document.
    m_sourceClosed = true;
    m_hasDuration = 0;
}

CSourceLayer::CSourceLayer(std::shared_ptr<LayerObjects> objects)
    : CSourceLayerBase(std::move(objects)), m_videoFilesCache(m_objects->CreateVideoFilesCache()),
      m_imageFilesCache(m_objects->CreateImageFilesCache()), m_finalTransforms(m_objects->CreateTransforms())
{
}

CSourceLayer::~CSourceLayer() = default;

void CSourceLayer::UpdateLayer(size_t index, const std::u16string& nodeName, const std::u16string& nodeXml)
{
    if (index == 0) {
        CSourceLayerParams params = Params();
        params.FromNode(nodeXml);
        Update(params, m_videoFilesCache.Get(), m_imageFilesCache.Get());
        return;
    }
    if (index <= m_children.size()) {
        CSourceLayerParams params = m_children[index - 1]->Params();
        params.FromNode(nodeXml);
        m_children[index - 1]->Update(params, m_videoFilesCache.Get(), m_imageFilesCache.Get());
        return;
    }
    if (nodeName != u"VideoOverlay") {
        return;
    }
    auto child = std::make_unique<CSourceOverlayLayer>(m_objects);
    CSourceLayerParams params;
    params.FromNode(nodeXml);
    child->Update(params, m_videoFilesCache.Get(), m_imageFilesCache.Get());
    m_children.push_back(std::move(child));
}

void CSourceLayer::Load(const std::u16string& xml)
{
    XmlUtils::CXmlNode root;
    if (!root.FromXmlString(xml)) {
        return;
    }
    XmlUtils::CXmlNode single;
    if (!root.GetNode(u"SingleSource", single)) {
        return;
    }
    m_refresh = 1;
    UpdateLayer(0, u"SingleSource", single.GetXml(u""));

    // Overlays: layers are reused by position; a document with fewer (or none) drops the rest,
    // so an earlier document's overlays never show over this one.
    size_t overlays = 0;
    XmlUtils::CXmlNode overlayList;
    XmlUtils::CXmlNodes items;
    if (root.GetNode(u"VideoOverlays", overlayList) && overlayList.GetNodes(u"VideoOverlay", items)) {
        for (int i = 0; i < items.GetCount(); ++i) {
            XmlUtils::CXmlNode item;
            if (items.GetAt(i, item)) {
                UpdateLayer(size_t(i) + 1, item.GetName(), item.GetXml(u""));
                overlays = size_t(i) + 1;
            }
        }
    }
    if (m_children.size() > overlays) {
        m_children.resize(overlays);
    }

    // Final transforms: a document without them uses none, whatever an earlier one had.
    std::u16string text;
    XmlUtils::CXmlNode finalList;
    XmlUtils::CXmlNodes finals;
    if (root.GetNode(u"VideoTransforms", finalList) && finalList.GetNodes(u"*", finals)) {
        for (int i = 0; i < finals.GetCount(); ++i) {
            XmlUtils::CXmlNode item;
            if (finals.GetAt(i, item)) {
                text += item.GetXml(u"");
            }
        }
    }
    m_hasFinalTransforms = text.empty() ? 0 : 1;
    if (m_hasFinalTransforms && m_finalTransforms) {
        SetCommands(m_finalTransforms.Get(), u"<transforms>" + text + u"</transforms>");
    }
}

void CSourceLayer::Seek(double t)
{
    if (t != GetTime()) {
        m_refresh = 1;
    }
    SetTime(t, 0);
    for (auto& child : m_children) {
        child->SetTime(t, 0);
    }
    if (m_hasFinalTransforms && m_finalTransforms) {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_R8;
        v.dblVal = t;
        m_finalTransforms->SetImageParam(Com::Bstr(u"Time").Get(), v);
    }
}

void CSourceLayer::StoreComposed(IUnknown* r)
{
    if (!r) {
        return;
    }
    m_refresh = 0;
    Com::ComPtr<IQivUncompressedVideoFrame> from;
    if (FAILED(r->QueryInterface(IID_IQivUncompressedVideoFrame, from.PutVoid())) || !from) {
        return;
    }
    if (!CopyFramePixels(m_composedFrame.Get(), r)) {
        m_composedFrame = LayerObjects::Duplicate(r);
    }
}

Com::ComPtr<IUnknown> CSourceLayer::ReadVideo()
{
    Com::ComPtr<IUnknown> frame;
    if (m_refresh || m_children.empty()) {
        Com::ComPtr<IUnknown> r = GetResult();
        if (m_children.empty() && !m_hasFinalTransforms) {
            // The caller gets a copy: the transform object's result is overwritten by the
            // next frame.
            return LayerObjects::Duplicate(r.Get());
        }
        StoreComposed(r.Get());
        r = nullptr;
        for (auto& child : m_children) {
            child->DrawOnto(m_composedFrame.Get());
        }
    }
    if (m_hasFinalTransforms && m_finalTransforms) {
        SetSourceImage(m_finalTransforms.Get(), m_composedFrame.Get());
        Transform(m_finalTransforms.Get());
        return LayerObjects::Duplicate(ResultImage(m_finalTransforms.Get()).Get());
    }
    return LayerObjects::Duplicate(m_composedFrame.Get());
}

void CSourceLayer::Close()
{
    m_refresh = 1;
    m_composedFrame = nullptr;
    Reset();
    for (auto& child : m_children) {
        child->Reset();
    }
}

HRESULT CSourceLayer::SetFilesCache(IUnknown* object)
{
    if (!object) {
        return S_FALSE;
    }
    Com::ComPtr<IQivVideoFilesCache> video;
    if (SUCCEEDED(object->QueryInterface(IID_IQivVideoFilesCache, video.PutVoid())) && video) {
        m_videoFilesCache = video;
        return S_OK;
    }
    Com::ComPtr<IQivImageFilesCache> image;
    if (SUCCEEDED(object->QueryInterface(IID_IQivImageFilesCache, image.PutVoid())) && image) {
        m_imageFilesCache = image;
        return S_OK;
    }
    return S_FALSE;
}

Com::ComPtr<IUnknown> CSourceLayer::VideoFilesCache() const
{
    if (!m_videoFilesCache) {
        return {};
    }
    return m_videoFilesCache.As<IUnknown>();
}

CSourceOverlayLayer::CSourceOverlayLayer(std::shared_ptr<LayerObjects> objects)
    : CSourceLayerBase(std::move(objects)), m_painter(m_objects->CreatePainter())
{
}

void CSourceOverlayLayer::Update(const CSourceLayerParams& params, IUnknown* videoFilesCache,
                                 IUnknown* imageFilesCache)
{
    // The cache goes to the object as its source 0; the layer's picture stays what it was.
    SetSourceImage(m_transforms.Get(), imageFilesCache);
    const std::u16string oldSetting = Params().OverlaySettingXml;
    CSourceLayerParams changed = params;
    XmlUtils::CXmlNode source;
    XmlUtils::CXmlNode destination;
    XmlUtils::CXmlNode format;
    if (source.FromXmlString(params.SourceXml) && source.GetNode(u"DestinationFormat", destination) &&
        destination.GetNode(u"VideoFormat", format)) {
        Com::ComPtr<IQivMediaFormatSerialize> serializer =
            Create<IQivMediaFormatSerialize>(CLSID_CQivMediaFormatSerialize);
        Com::ComPtr<IUnknown> object;
        Com::ComPtr<IQivVideoFormat> video;
        const std::u16string oldText = format.GetXml(u"");
        if (serializer && SUCCEEDED(serializer->LoadFromXML(Com::Bstr(oldText).Get(), object.Put())) &&
            object && SUCCEEDED(object->QueryInterface(IID_IQivVideoFormat, video.PutVoid())) && video) {
            LONG width = 0;
            LONG height = 0;
            video->get_Width(&width);
            video->get_Height(&height);
            m_targetWidth = width;
            m_targetHeight = height;
            video->put_Width(m_sourceWidth);
            video->put_Height(m_sourceHeight);
            Com::Bstr saved;
            serializer->SaveToXML(object.Get(), Com::Bstr(u"VideoFormat").Get(), saved.Out());
            const std::u16string newText = saved.Str();
            if (!oldText.empty() && !newText.empty()) {
                std::u16string& text = changed.SourceXml;
                for (size_t at = text.find(oldText); at != std::u16string::npos;
                     at = text.find(oldText, at + newText.size())) {
                    text.replace(at, oldText.size(), newText);
                }
            }
        }
    }
    CSourceLayerBase::Update(changed, videoFilesCache, imageFilesCache);
    if (params.OverlaySettingXml != oldSetting) {
        XmlUtils::CXmlNode setting;
        setting.FromXmlString(params.OverlaySettingXml);
        m_startTime = LeadingDouble(setting.GetAttributeOrValue(u"StartTime", u"0.0"));
        m_endTime = LeadingDouble(setting.GetAttributeOrValue(u"EndTime", u"0.0"));
        m_loop = LeadingInt(setting.GetAttributeOrValue(u"Loop", u"0"));
        if (!m_loop && m_duration + m_startTime < m_endTime) {
            m_endTime = m_duration + m_startTime;
        }
        m_painter = m_objects->CreatePainter();
        if (m_painter) {
            m_painter->Configure(Com::Bstr(u"<bgra/>").Get());
            m_painter->Configure(Com::Bstr(params.OverlaySettingXml).Get());
        }
    }
}

void CSourceOverlayLayer::SetTime(double t, int force)
{
    const double local = t - m_startTime;
    if (local != m_time || force) {
        CSourceLayerBase::SetTime(local, force);
        if (m_painter) {
            m_painter->SetTime(m_time);
        }
    }
}

bool CSourceOverlayLayer::LocalTimeFor(double t, double& local) const
{
    if (t < m_startTime || t > m_endTime) {
        return false;
    }
    local = t - m_startTime;
    if (local > m_duration) {
        if (!m_loop) {
            return false;
        }
        if (m_duration <= 0) {
            // Nothing to repeat: the overlay keeps its first frame.
            local = 0;
            return true;
        }
        local = std::fmod(local, m_duration);
        if (local == 0) {
            local = m_duration;
        }
    }
    return true;
}

void CSourceOverlayLayer::DrawOnto(IUnknown* frame)
{
    if (!frame || !m_painter) {
        return;
    }
    Com::ComPtr<IQivMediaData> data;
    double t = 0;
    if (FAILED(frame->QueryInterface(IID_IQivMediaData, data.PutVoid())) || !data ||
        FAILED(data->get_TimeStamp(&t))) {
        return;
    }
    double local = 0;
    if (!LocalTimeFor(t, local)) {
        return;
    }
    Com::ComPtr<IUnknown> picture = GetResult();
    Com::ComPtr<IQivUncompressedVideoFrame> uncompressed = picture.As<IQivUncompressedVideoFrame>();
    if (!uncompressed) {
        return;
    }
    LONG width = 0;
    LONG height = 0;
    uncompressed->get_Width(&width);
    uncompressed->get_Height(&height);
    if (std::abs(width - m_targetWidth) > 1 || std::abs(height - m_targetHeight) > 1) {
        char command[256];
        snprintf(command, sizeof command,
                 "<transforms><ImageTransform-TransformResize width=\"%d\" height=\"%d\" type=\"16\" "
                 "backcolor=\"0\" "
                 "metric=\"0\">\t\t\t\t\t\t\t  </ImageTransform-TransformResize></transforms>",
                 int(m_targetWidth), int(m_targetHeight));
        const std::string narrow(command);
        // The resize runs on the chain's result, so the overlay keeps its effects.
        SetSource(picture.Get());
        SetCommands(m_transforms.Get(), std::u16string(narrow.begin(), narrow.end()));
        Transform(m_transforms.Get());
        picture = GetResult();
        if (!picture) {
            return;
        }
    }
    m_painter->SetTime(local);
    m_painter->Draw(frame, picture.Get());
}

} // namespace Effectdesk
