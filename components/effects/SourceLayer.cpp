/*
 * Turns a layered video description into finished frames: Load splits the XML into a root layer,
 * overlays and final transforms, Seek makes the layers read their frames and run their effects,
 * and ReadVideo draws the overlays onto a copy of the root picture. Within a layer, Update
 * compares the new description with the stored one and notes the first changed effect in
 * firstChanged_. Process caches the picture reached before that effect in prefixFrame_, so an edit
 * reruns only the tail of the chain. Frames are passed by reference, so drawing needs a copy or a
 * result that nothing else uses.
 */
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

// Gives an empty pointer when the class cannot be created. The layers test their objects for null
// before use, so a missing component turns a feature off instead of stopping the load.
template <class T> Com::ComPtr<T> Create(REFCLSID clsid)
{
    Com::ComPtr<T> object;
    if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, Com::InterfaceIid<T>::value,
                                object.PutVoid()))) {
        return {};
    }
    return object;
}

// The variant only lends the pointer: no reference is added, so it must not be cleared here, as
// that would release a reference this function does not own. A null object is passed on as an
// empty source.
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
        // Adopt takes over a reference without adding one, so one is added first; the variant
        // keeps its own.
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
    explicit XmlVideoSource(Com::ComPtr<IQivXMLVideoSource> source) : source_(std::move(source)) {}
    // Only the state here is reset and the suite object is not called. With open_ false, Duration
    // gives 0, Seek does nothing and Read gives no frame.
    void Close() override
    {
        open_ = false;
        haveLast_ = false;
    }
    void AttachCache(IUnknown*) override {}
    void Open(const std::u16string& sourceXml) override
    {
        // The text is already a complete SingleSource element. If it fails to load, open_ stays
        // false and the source behaves as closed.
        const Com::Bstr text(u"<MultiSource>" + sourceXml + u"</MultiSource>");
        open_ = SUCCEEDED(source_->LoadDescription(text.Get()));
        haveLast_ = false;
    }
    double Duration() override
    {
        double duration = 0;
        if (!open_ || FAILED(source_->get_Duration(&duration))) {
            return 0;
        }
        return duration;
    }
    // Playing forward asks for the frame after the last one read: the source is already there,
    // and positioning it again would decode from the previous key frame.
    void Seek(double time) override
    {
        if (!open_) {
            return;
        }
        // With a last frame at 1000 lasting 40, next is 1040, and times from 1039.999 up to just
        // below 1079.999 need no positioning. A time of 1080 does, and sets the position to 1.08
        // seconds. The 0.001 absorbs rounding in the time stamps.
        const double next = lastStamp_ + lastDuration_;
        if (haveLast_ && lastDuration_ > 0 && time >= next - 0.001 && time < next + lastDuration_ - 0.001) {
            return;
        }
        // The last frame read no longer tells where the source stands, so a second Seek before the
        // next Read must not rely on it.
        haveLast_ = false;
        // An overlay that has not started yet asks for a negative time, such as -2000 for time
        // 1000 and start 3000; it is held at the first position.
        source_->SetPosition(std::max(time, 0.0) / 1000.0);
    }
    // The frame as 32-bit BGRA, the form the effects and the drawing work on.
    Com::ComPtr<IUnknown> Read() override
    {
        Com::ComPtr<IUnknown> frame;
        // Success codes other than S_OK also count as no frame, so the comparison is exact.
        // Forgetting the last frame makes the next Seek position the source explicitly.
        if (!open_ || source_->GetNextVideoFrame(frame.Put()) != S_OK || !frame) {
            haveLast_ = false;
            return {};
        }
        Com::ComPtr<IQivUncompressedVideoFrame> picture = frame.As<IQivUncompressedVideoFrame>();
        // The shortcut in Seek needs both values, so one failed call turns it off until the next
        // good read.
        haveLast_ = picture && SUCCEEDED(picture->get_TimeStamp(&lastStamp_)) &&
                    SUCCEEDED(picture->get_Duration(&lastDuration_));
        LONG space = 0;
        // The bottom-up bit is masked out, so BGRA frames of either row order pass through without
        // conversion.
        if (picture && SUCCEEDED(picture->get_ColorSpace(&space)) &&
            (space & ~QivColorSpaceBottomUp) == QivColorSpaceBGRA) {
            return frame;
        }
        Com::ComPtr<IUnknown> converted;
        if (!convert_.ToBgra(frame.Get(), converted.Put()) || !converted) {
            return {};
        }
        // The converted frame needs the original's time stamp and duration: DrawOnto later reads
        // the time stamp from the composed picture to decide whether an overlay is visible.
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
    Com::ComPtr<IQivXMLVideoSource> source_;
    BluRayMenu::MediaTransform convert_;
    bool open_ = false;
    bool haveLast_ = false;
    // Start and length of the last frame read, in the units of Seek's time; meaningful only while
    // haveLast_ is set.
    double lastStamp_ = 0;
    double lastDuration_ = 0;
};

} // namespace

Com::ComPtr<IImageTransforms> LayerObjects::CreateTransforms()
{
    return Create<IImageTransforms>(CLSID_ImageTransforms);
}

// A null return is allowed: SetTime, Update and Reset of the layer check for it, and the layer
// then simply never has a picture.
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

// Overwrites the target's pixels and timing with the source's, without allocating. It refuses
// null, identical or differently shaped frames and leaves the target untouched then, so the caller
// can fall back on Duplicate.
bool CopyFramePixels(IUnknown* target, IUnknown* source)
{
    Com::ComPtr<IQivUncompressedVideoFrame> from;
    Com::ComPtr<IQivUncompressedVideoFrame> to;
    if (!target || !source || target == source ||
        FAILED(source->QueryInterface(IID_IQivUncompressedVideoFrame, from.PutVoid())) || !from ||
        FAILED(target->QueryInterface(IID_IQivUncompressedVideoFrame, to.PutVoid())) || !to) {
        return false;
    }
    // The getters' results are not checked; values that stay zero after a failed call are caught
    // by the size and pointer tests below.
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
    // The width is widened first so that the whole product is computed in 64 bits: 40000 by 20000
    // pixels need 3200000000 bytes, more than a 32-bit signed value holds. Four bytes per pixel
    // and no padding between rows are assumed.
    const int64_t bytes = int64_t(w1) * h1 * 4;
    // Both buffers must hold the pixels; a short one is never read or written past its end.
    if (w1 != w2 || h1 != h2 || space1 != space2 || !pixels || !into || bytes <= 0 || size1 < bytes ||
        size2 < bytes) {
        return false;
    }
    std::memcpy(into, pixels, size_t(bytes));
    // A reused target still carries the timing of the frame it held before, so the timing has to
    // travel with the pixels.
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

// Gives the caller a frame of its own to draw into. Null input or a failed duplication gives an
// empty pointer, so callers can pass a missing picture without testing it first.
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

// Splits a layer's node into the parts that Update compares separately. The three source fields
// are emptied first, so a node that cannot be parsed leaves no source. The destination format and
// overlay setting are replaced only when the node has them, which matters because UpdateLayer
// starts from the layer's present parameters.
void CSourceLayerParams::FromNode(const std::u16string& nodeXml)
{
    SourceXml.clear();
    VideoSourcesXml.clear();
    VideoTransformsXml.clear();
    XmlUtils::CXmlNode node;
    if (!node.FromXmlString(nodeXml)) {
        return;
    }
    // Rebuilds the SingleSource element from its children but leaves VideoTransforms out, so
    // SourceXml stays the same when only effects are edited. Attributes of the original element
    // are not carried over. If VideoTransforms occurs twice, the last one counts.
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

// The initialisers use the member objects_ because the parameter has already been moved from;
// objects_ must therefore stay declared before source_ and transforms_, as members are initialised
// in declaration order.
CSourceLayerBase::CSourceLayerBase(std::shared_ptr<LayerObjects> objects)
    : objects_(std::move(objects)), source_(objects_->CreateSource()),
      transforms_(objects_->CreateTransforms())
{
}

CSourceLayerBase::~CSourceLayerBase() = default;

// Makes a picture the chain's new input and holds a reference to it. Clearing ranSinceSource_ is
// what lets GetResult return this very picture until effects have run on it, so code that feeds
// the chain must come through here and not call SetSourceImage directly.
void CSourceLayerBase::SetSource(IUnknown* object)
{
    ranSinceSource_ = false;
    sourceImage_ = nullptr;
    if (object) {
        object->AddRef();
        sourceImage_ = Com::ComPtr<IUnknown>::Adopt(object);
    }
    SetSourceImage(transforms_.Get(), object);
}

void CSourceLayerBase::SetSourceDescription(const std::u16string& sourceXml)
{
    if (!transforms_) {
        return;
    }
    // The image-transform object hears of the source the chain runs on as a named parameter.
    transforms_->SetImageParam(Com::Bstr(u"SourceXml").Get(), Com::Variant::FromText(sourceXml));
}

// Runs the effects from first to last, both included, as one command document in a single pass. A
// first of -1 means from the start. An empty range, such as 3 to 2 after a change in the last of
// three effects, does nothing, and the input set by SetSource remains the result.
void CSourceLayerBase::RunEffects(int first, int last)
{
    if (last < first || last >= int(effects_.size()) || !transforms_) {
        return;
    }
    std::u16string text;
    for (int i = std::max(first, 0); i <= last; ++i) {
        effects_[size_t(i)]->AppendXml(text);
    }
    // Returning before ranSinceSource_ is set keeps GetResult on the input picture instead of an
    // older result of the transform object.
    if (text.empty()) {
        return;
    }
    SetCommands(transforms_.Get(), u"<transforms>" + text + u"</transforms>");
    // The time is set before Transform so that this run already sees it; it is the layer's own
    // time, which for an overlay counts from its start.
    transforms_->SetImageParam(Com::Bstr(u"Time").Get(), [this] {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_R8;
        v.dblVal = time_;
        return v;
    }());
    Transform(transforms_.Get());
    ranSinceSource_ = true;
}

// Moves the layer to a time, reads its frame and runs the chain on it. An unchanged time is
// skipped unless forced; Update forces it after reopening the source, when the same time may show
// another picture.
void CSourceLayerBase::SetTime(double t, int force)
{
    if (!source_ || (t == time_ && !force)) {
        return;
    }
    // Pictures of the old time are dropped before reading, so a failed read leaves the layer
    // without a picture rather than with a stale one.
    sourceFrame_ = nullptr;
    prefixFrame_ = nullptr;
    time_ = t;
    source_->Seek(t);
    sourceFrame_ = source_->Read();
    for (auto& effect : effects_) {
        // The cast relies on CMaskEffect being the only effect whose IsMask is true. The group's
        // saved picture belongs to the old time and must go together with prefixFrame_, from which
        // it may have been taken.
        if (effect->IsMask()) {
            auto* mask = static_cast<CMaskEffect*>(effect.get());
            mask->DropSavedFrame();
            mask->mask.pathDirty = 1;
        }
    }
    Process();
}

// Recomputes the picture from firstChanged_ on. With firstChanged_ at 3 in a chain of five,
// effects 0 to 2 run once into prefixFrame_, and later edits of effect 3 rerun only 3 and 4. With
// a mask group at that index, prefixFrame_ first holds the group's input and afterwards the output
// of its inner effects, while savedFrame keeps the input.
void CSourceLayerBase::Process()
{
    const int i = firstChanged_;
    const int n = int(effects_.size());
    auto computePrefix = [&] {
        // An existing prefix is trusted to match i and the current time; SetTime and Update must
        // clear it whenever either changes.
        if (!prefixFrame_ && i > 0) {
            SetSource(sourceFrame_.Get());
            RunEffects(0, i - 1);
            prefixFrame_ = GetResult();
        }
    };
    if (i >= 0 && i < n && effects_[size_t(i)]->IsMask()) {
        auto* mask = static_cast<CMaskEffect*>(effects_[size_t(i)].get());
        computePrefix();
        IUnknown* base = prefixFrame_ ? prefixFrame_.Get() : sourceFrame_.Get();
        const bool hadSaved = mask->savedValid;
        if (!hadSaved) {
            // The saved picture is the base itself, held rather than copied: nothing draws into
            // the source's frame or into a transform result once made (the group draws into its
            // work copy below), and both are replaced, never rewritten, when the time changes.
            mask->savedFrame = nullptr;
            if (base) {
                base->AddRef();
                mask->savedFrame = Com::ComPtr<IUnknown>::Adopt(base);
            }
            mask->savedValid = static_cast<bool>(mask->savedFrame);
        }
        // When only the shape changed, the inner effects' earlier output in prefixFrame_ is still
        // good and just the drawing is repeated. That fails once the shape has been drawn into
        // that output, hence the last condition.
        if ((mask->flags & kResultChanged) || !hadSaved || mask->drawnIntoResult) {
            SetSource(mask->savedFrame.Get());
            mask->Apply(transforms_.Get());
            // A group without inner effects has made nothing, so GetResult must return the saved
            // picture it was given rather than an old transform result.
            ranSinceSource_ = !mask->inner.empty();
            prefixFrame_ = GetResult();
            mask->drawnIntoResult = false;
        }
        IUnknown* drawnOn = prefixFrame_ ? prefixFrame_.Get() : sourceFrame_.Get();
        if (drawnOn && drawnOn != mask->savedFrame.Get() && drawnOn != sourceFrame_.Get() &&
            drawnOn != mask->workFrame.Get()) {
            // The group's effects made a picture of their own, which nothing else draws into or
            // hands out: the shape is drawn straight into it, and a later change of the shape
            // alone runs the effects again rather than drawing over this drawing.
            mask->drawnIntoResult = true;
            SetSource(drawnOn);
        } else {
            // The picture is the saved one or the source's: the group draws into a copy, so those
            // stay clean for the next change; the copy's buffer is reused while nothing else
            // holds it.
            if (mask->workFrame.Get() == prefixFrame_.Get() ||
                !CopyFramePixels(mask->workFrame.Get(), drawnOn)) {
                mask->workFrame = LayerObjects::Duplicate(drawnOn);
            }
            SetSource(mask->workFrame.Get());
        }
        // SetSource has just cleared ranSinceSource_, so GetResult returns the frame chosen above,
        // and the drawing lands in the input of the effects that follow.
        mask->DrawInto(GetResult().Get(), mask->savedFrame.Get(), time_);
        RunEffects(i + 1, n - 1);
        return;
    }
    // With firstChanged_ at -1 there is no prefix, and the whole chain runs on the source frame.
    computePrefix();
    SetSource(prefixFrame_ ? prefixFrame_.Get() : sourceFrame_.Get());
    RunEffects(i, n - 1);
}

Com::ComPtr<IUnknown> CSourceLayerBase::GetResult()
{
    // Without a frame read at the current time (before the first, after Close) there is no
    // picture, whatever the transform object still holds from earlier.
    if (!sourceFrame_) {
        return {};
    }
    // A source object that is not an uncompressed frame cannot be shown itself, so in that case
    // only the transform object's result counts.
    const bool sourceIsPicture = static_cast<bool>(sourceImage_.As<IQivUncompressedVideoFrame>());
    if (!ranSinceSource_ && sourceIsPicture) {
        return sourceImage_;
    }
    Com::ComPtr<IUnknown> result = ResultImage(transforms_.Get());
    if (!result && sourceIsPicture) {
        return sourceImage_;
    }
    return result;
}

void CSourceLayerBase::DrawOnto(IUnknown*) {}

// Loads element k into slot e, reusing the slot's effect when its kind still fits so that Load can
// report what changed. The result is 0 for no change, otherwise change flags. A mask group also
// advances k past its elements, so k and e drift apart in the caller.
int32_t CSourceLayerBase::UpdateEffect(size_t e, int& k, XmlUtils::CXmlDocumentCursor& cursor)
{
    if (e >= effects_.size()) {
        return 0;
    }
    const bool isMask = IsMaskStart(k, cursor);
    std::unique_ptr<IEffect>& slot = effects_[e];
    auto make = [&]() -> std::unique_ptr<IEffect> {
        if (isMask) {
            return std::make_unique<CMaskEffect>();
        }
        return std::make_unique<CEffect>();
    };
    if (!slot) {
        slot = make();
        slot->Load(k, cursor);
        // 9 includes kResultChanged but not kDropPrefix: the output of the effects before this
        // slot is exactly what a new group needs as its input.
        return isMask ? 9 : slot->flags;
    }
    if (slot->IsMask() != isMask) {
        slot = make();
        slot->Load(k, cursor);
        // 17 is kDropPrefix plus kResultChanged. When a group gives way to a plain effect,
        // prefixFrame_ may hold the group's output instead of its input and cannot be used again.
        return isMask ? 9 : 17;
    }
    slot->Load(k, cursor);
    return slot->flags;
}

// Brings the layer to a new description with as little work as possible: the source is reopened
// only when its own parts changed, and effects are compared one by one to find where recomputing
// must begin. The image cache set as source 0 here is replaced again by SetSource when Process
// runs.
void CSourceLayerBase::Update(const CSourceLayerParams& params, IUnknown* videoFilesCache,
                              IUnknown* imageFilesCache)
{
    // The cache goes to the object as its source 0; the layer's picture stays what it was.
    SetSourceImage(transforms_.Get(), imageFilesCache);
    SetSourceDescription(params.SourceXml);
    bool reopened = false;
    // Effects are not part of this test, so editing them never reopens the source. sourceClosed_
    // forces it after Reset even when the texts are equal.
    if (source_ && (params.VideoSourcesXml != params_.VideoSourcesXml ||
                    params.DestinationFormatXml != params_.DestinationFormatXml || sourceClosed_)) {
        source_->Close();
        source_->AttachCache(videoFilesCache);
        source_->AttachCache(imageFilesCache);
        params_ = params;
        source_->Open(params.SourceXml);
        duration_ = source_->Duration();
        sourceClosed_ = false;
        reopened = true;
    }
    params_ = params;

    XmlUtils::CXmlDocumentCursor cursor;
    // No usable effect list means a plain picture. If the source was not reopened, Process is
    // needed only when effects had been applied before.
    if (!cursor.FromXmlString(params.VideoTransformsXml) || !cursor.SelectNodes(u"*")) {
        const bool hadEffects = !effects_.empty();
        effects_.clear();
        firstChanged_ = -1;
        if (reopened) {
            SetTime(time_, 1);
        } else {
            prefixFrame_ = nullptr;
            if (hadEffects) {
                Process();
            }
        }
        hasDuration_ = duration_ != 0;
        return;
    }
    const int oldFirst = firstChanged_;
    const size_t oldCount = effects_.size();
    firstChanged_ = -1;
    const int count = cursor.Count();
    int k = 0;
    size_t e = 0;
    // k walks the XML elements and e the effects; a mask group covers several elements but takes
    // one slot.
    while (k < count && e < effects_.size()) {
        const int32_t changed = UpdateEffect(e, k, cursor);
        if (changed) {
            firstChanged_ = int(e);
            // Cutting the list behind the first change also ends this loop. If effect 2 of five
            // changed, three remain, and the next loop loads 3 and 4 afresh, since their input is
            // different now.
            effects_.resize(e + 1);
            if (changed & kDropPrefix) {
                prefixFrame_ = nullptr;
            }
        }
        ++k;
        ++e;
    }
    while (k < count) {
        // Adds an empty slot, which UpdateEffect fills with an effect of the right kind.
        effects_.emplace_back();
        UpdateEffect(e, k, cursor);
        if (firstChanged_ == -1) {
            firstChanged_ = int(e);
        }
        ++k;
        ++e;
    }
    effects_.resize(e);
    const size_t n = effects_.size();
    if (firstChanged_ == -1) {
        // Effects were only removed from the end. Going from five to three sets firstChanged_ to
        // 2, so the last remaining effect runs again and its result becomes the final picture.
        if (n < oldCount) {
            firstChanged_ = int(n) - 1;
        } else {
            // Nothing differs, so the old index comes back: prefixFrame_ was computed for it and
            // stays usable. Unless the source was reopened, the current picture is still right.
            firstChanged_ = oldFirst;
            hasDuration_ = duration_ != 0;
            if (!reopened) {
                SetFullDescriptionFromParams();
                return;
            }
        }
    }
    if (reopened) {
        SetTime(time_, 1);
    } else {
        // The cached prefix belongs to the old index. For a group, the lost prefix also held the
        // output of its inner effects; without the flag, a group with a valid saved picture would
        // skip them and draw on the picture from before them.
        if (firstChanged_ != oldFirst) {
            if (firstChanged_ >= 0 && size_t(firstChanged_) < n &&
                effects_[size_t(firstChanged_)]->IsMask()) {
                effects_[size_t(firstChanged_)]->flags |= kResultChanged;
            }
            prefixFrame_ = nullptr;
        }
        Process();
    }
    hasDuration_ = duration_ != 0;
    SetFullDescriptionFromParams();
}

// SourceXml is stored without its effects, so they are put back just before the closing tag to
// give the source the complete element.
void CSourceLayerBase::SetFullDescriptionFromParams()
{
    if (!source_) {
        return;
    }
    std::u16string full = params_.SourceXml;
    size_t at = full.find(u"</SingleSource>");
    full.insert(at == std::u16string::npos ? 0 : at, params_.VideoTransformsXml);
    source_->SetFullDescription(full);
}

// Gives -1 while no duration is known, which covers a source that failed to open and the state
// after Reset.
double CSourceLayerBase::GetTime() const
{
    return hasDuration_ ? time_ : -1.0;
}

// Forgets pictures and position but keeps the effects and parameters, so the next Update can still
// compare against them. It reopens the source and forces a SetTime with the -1 left here, which
// the source clamps to its start.
void CSourceLayerBase::Reset()
{
    sourceFrame_ = nullptr;
    prefixFrame_ = nullptr;
    time_ = -1.0;
    firstChanged_ = -1;
    if (source_) {
        source_->Close();
    }
    // The next update opens the source again, also for an unchanged document.
    sourceClosed_ = true;
    hasDuration_ = 0;
}

// The final transforms have an object of their own, so running them over the composed picture does
// not disturb the root chain's result. The two caches are handed to the overlays as well.
CSourceLayer::CSourceLayer(std::shared_ptr<LayerObjects> objects)
    : CSourceLayerBase(std::move(objects)), videoFilesCache_(objects_->CreateVideoFilesCache()),
      imageFilesCache_(objects_->CreateImageFilesCache()), finalTransforms_(objects_->CreateTransforms())
{
}

CSourceLayer::~CSourceLayer() = default;

// Index 0 is this layer and index i is overlay i - 1; a higher index appends a new overlay.
// Existing layers start from their present parameters so that Update sees only real differences.
void CSourceLayer::UpdateLayer(size_t index, const std::u16string& nodeName, const std::u16string& nodeXml)
{
    if (index == 0) {
        CSourceLayerParams params = Params();
        params.FromNode(nodeXml);
        Update(params, videoFilesCache_.Get(), imageFilesCache_.Get());
        return;
    }
    if (index <= children_.size()) {
        CSourceLayerParams params = children_[index - 1]->Params();
        params.FromNode(nodeXml);
        children_[index - 1]->Update(params, videoFilesCache_.Get(), imageFilesCache_.Get());
        return;
    }
    if (nodeName != u"VideoOverlay") {
        return;
    }
    auto child = std::make_unique<CSourceOverlayLayer>(objects_);
    CSourceLayerParams params;
    params.FromNode(nodeXml);
    child->Update(params, videoFilesCache_.Get(), imageFilesCache_.Get());
    children_.push_back(std::move(child));
}

// A document that cannot be parsed or has no SingleSource is ignored as a whole, and the previous
// one stays in force.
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
    if (children_.size() > overlays) {
        children_.resize(overlays);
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
    hasFinalTransforms_ = text.empty() ? 0 : 1;
    if (hasFinalTransforms_ && finalTransforms_) {
        SetCommands(finalTransforms_.Get(), u"<transforms>" + text + u"</transforms>");
    }
}

// Every layer gets the same document time; an overlay subtracts its own start. The final
// transforms only take the time here and run in ReadVideo.
void CSourceLayer::Seek(double t)
{
    SetTime(t, 0);
    for (auto& child : children_) {
        child->SetTime(t, 0);
    }
    if (hasFinalTransforms_ && finalTransforms_) {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_R8;
        v.dblVal = t;
        finalTransforms_->SetImageParam(Com::Bstr(u"Time").Get(), v);
    }
}

Com::ComPtr<IUnknown> CSourceLayer::ReadVideo()
{
    Com::ComPtr<IUnknown> r = GetResult();
    if (children_.empty() && !hasFinalTransforms_) {
        // The caller gets a copy: the transform object's result is overwritten by the
        // next frame.
        return LayerObjects::Duplicate(r.Get());
    }
    // The overlays are drawn onto a new copy of the picture each time, the frame the caller
    // gets (or the final transforms start from), so no further copy is made for the caller.
    // Without a picture of its own at this time the root shows the last one it had.
    if (r && r.As<IQivUncompressedVideoFrame>()) {
        lastPicture_ = r;
    }
    Com::ComPtr<IUnknown> composed = LayerObjects::Duplicate(lastPicture_.Get());
    if (composed) {
        // Overlays are drawn in document order, so a later one covers an earlier one.
        for (auto& child : children_) {
            child->DrawOnto(composed.Get());
        }
    }
    if (hasFinalTransforms_ && finalTransforms_) {
        SetSourceImage(finalTransforms_.Get(), composed.Get());
        Transform(finalTransforms_.Get());
        return LayerObjects::Duplicate(ResultImage(finalTransforms_.Get()).Get());
    }
    return composed;
}

// lastPicture_ has to go as well, or ReadVideo would keep showing the closed document's last root
// picture.
void CSourceLayer::Close()
{
    lastPicture_ = nullptr;
    Reset();
    for (auto& child : children_) {
        child->Reset();
    }
}

// The object is sorted by the interface it offers, video first, so one that offers both becomes
// the video cache only. Null or an unsuitable object gives S_FALSE and changes nothing. Layers
// receive the new cache at their next Update.
HRESULT CSourceLayer::SetFilesCache(IUnknown* object)
{
    if (!object) {
        return S_FALSE;
    }
    Com::ComPtr<IQivVideoFilesCache> video;
    if (SUCCEEDED(object->QueryInterface(IID_IQivVideoFilesCache, video.PutVoid())) && video) {
        videoFilesCache_ = video;
        return S_OK;
    }
    Com::ComPtr<IQivImageFilesCache> image;
    if (SUCCEEDED(object->QueryInterface(IID_IQivImageFilesCache, image.PutVoid())) && image) {
        imageFilesCache_ = image;
        return S_OK;
    }
    return S_FALSE;
}

Com::ComPtr<IUnknown> CSourceLayer::VideoFilesCache() const
{
    if (!videoFilesCache_) {
        return {};
    }
    return videoFilesCache_.As<IUnknown>();
}

CSourceOverlayLayer::CSourceOverlayLayer(std::shared_ptr<LayerObjects> objects)
    : CSourceLayerBase(std::move(objects)), painter_(objects_->CreatePainter())
{
}

// Lets the overlay's source deliver sourceWidth_ by sourceHeight_ and remembers the requested size
// as the target, to which DrawOnto scales after the effects. Only SourceXml is rewritten:
// DestinationFormatXml keeps the requested size, so the base class still notices a change of it
// and reopens the source.
void CSourceOverlayLayer::Update(const CSourceLayerParams& params, IUnknown* videoFilesCache,
                                 IUnknown* imageFilesCache)
{
    // The cache goes to the object as its source 0; the layer's picture stays what it was.
    SetSourceImage(transforms_.Get(), imageFilesCache);
    // Taken as a copy before the base Update replaces the stored parameters, otherwise the
    // comparison below would never find a difference.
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
            targetWidth_ = width;
            targetHeight_ = height;
            video->put_Width(sourceWidth_);
            video->put_Height(sourceHeight_);
            Com::Bstr saved;
            serializer->SaveToXML(object.Get(), Com::Bstr(u"VideoFormat").Get(), saved.Out());
            const std::u16string newText = saved.Str();
            // An empty search text matches at every position and an empty replacement would delete
            // the format, so both are ruled out.
            if (!oldText.empty() && !newText.empty()) {
                std::u16string& text = changed.SourceXml;
                // The search resumes behind the inserted text. With a match at 100 and a
                // replacement of 62 characters it continues at 162, so a new text that contains
                // the old one is not replaced again without end.
                for (size_t at = text.find(oldText); at != std::u16string::npos;
                     at = text.find(oldText, at + newText.size())) {
                    text.replace(at, oldText.size(), newText);
                }
            }
        }
    }
    // Runs before the overlay setting is evaluated because the end time below depends on the
    // duration it finds.
    CSourceLayerBase::Update(changed, videoFilesCache, imageFilesCache);
    if (params.OverlaySettingXml != oldSetting) {
        XmlUtils::CXmlNode setting;
        setting.FromXmlString(params.OverlaySettingXml);
        startTime_ = LeadingDouble(setting.GetAttributeOrValue(u"StartTime", u"0.0"));
        endTime_ = LeadingDouble(setting.GetAttributeOrValue(u"EndTime", u"0.0"));
        loop_ = LeadingInt(setting.GetAttributeOrValue(u"Loop", u"0"));
        // An overlay that does not loop ends with its material: start 1000, duration 4000 and end
        // 9000 give an end of 5000.
        if (!loop_ && duration_ + startTime_ < endTime_) {
            endTime_ = duration_ + startTime_;
        }
        // A new painter carries nothing over from the previous setting. If none can be created,
        // DrawOnto leaves the overlay out.
        painter_ = objects_->CreatePainter();
        if (painter_) {
            painter_->Configure(Com::Bstr(u"<bgra/>").Get());
            painter_->Configure(Com::Bstr(params.OverlaySettingXml).Get());
        }
    }
}

// Converts document time to overlay time before comparing, because time_ holds the latter:
// document time 5000 with a start of 3000 is 2000 here.
void CSourceOverlayLayer::SetTime(double t, int force)
{
    const double local = t - startTime_;
    if (local != time_ || force) {
        CSourceLayerBase::SetTime(local, force);
        if (painter_) {
            painter_->SetTime(time_);
        }
    }
}

// Tells whether the overlay shows at document time t, with both ends included, and at which of its
// own times. local is to be used only when the result is true.
bool CSourceOverlayLayer::LocalTimeFor(double t, double& local) const
{
    if (t < startTime_ || t > endTime_) {
        return false;
    }
    local = t - startTime_;
    if (local > duration_) {
        if (!loop_) {
            return false;
        }
        if (duration_ <= 0) {
            // Nothing to repeat: the overlay keeps its first frame.
            local = 0;
            return true;
        }
        // With start 1000 and duration 4000, time 7500 gives 6500 and then 2500. Time 9000 gives
        // 8000 and a remainder of 0, which becomes 4000: the end of a pass counts as its last
        // moment, just as time 5000 gives 4000 in the first pass.
        local = std::fmod(local, duration_);
        if (local == 0) {
            local = duration_;
        }
    }
    return true;
}

// The time comes from the time stamp of the frame being drawn on, not from the last Seek. Any
// missing piece, be it painter, time stamp or picture, leaves the frame as it is.
void CSourceOverlayLayer::DrawOnto(IUnknown* frame)
{
    if (!frame || !painter_) {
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
    // A difference of one pixel is tolerated: for a target width of 640, 641 is drawn as it is and
    // 642 is resized.
    if (std::abs(width - targetWidth_) > 1 || std::abs(height - targetHeight_) > 1) {
        char command[256];
        snprintf(command, sizeof command,
                 "<transforms><ImageTransform-TransformResize width=\"%d\" height=\"%d\" type=\"16\" "
                 "backcolor=\"0\" "
                 "metric=\"0\">\t\t\t\t\t\t\t  </ImageTransform-TransformResize></transforms>",
                 int(targetWidth_), int(targetHeight_));
        // The command is plain ASCII, so widening it character by character below gives correct
        // UTF-16.
        const std::string narrow(command);
        // The resize runs on the chain's result, so the overlay keeps its effects.
        SetSource(picture.Get());
        SetCommands(transforms_.Get(), std::u16string(narrow.begin(), narrow.end()));
        Transform(transforms_.Get());
        // Makes GetResult return the resized picture instead of the input just set. It stays the
        // layer's result until Process runs again, so a second draw at the same time finds the
        // right size.
        ranSinceSource_ = true;
        picture = GetResult();
        if (!picture) {
            return;
        }
    }
    // The painter gets the looped time, which can differ from the one SetTime gave it.
    painter_->SetTime(local);
    painter_->Draw(frame, picture.Get());
}

} // namespace Effectdesk
