#include "timeline/model/XMLBuilder.h"

#include "timeline/model/AudioCompose.h"
#include "timeline/model/AudioSource.h"
#include "timeline/model/BaseLine.h"
#include "timeline/model/BaseSourceLineObject.h"
#include "timeline/model/ChapterList.h"
#include "timeline/model/ColorSource.h"
#include "timeline/model/ConverterJob.h"
#include "timeline/model/DeletionLine.h"
#include "timeline/model/DeletionLineObject.h"
#include "timeline/model/Effect.h"
#include "timeline/model/EffectElementNames.h"
#include "timeline/model/EffectLineObject.h"
#include "timeline/model/EffectLinesGroup.h"
#include "timeline/model/EffectList.h"
#include "timeline/model/Envelope.h"
#include "timeline/model/ImageSource.h"
#include "timeline/model/Mask.h"
#include "timeline/model/MixLinesGroup.h"
#include "timeline/model/PipLineObject.h"
#include "timeline/model/PipLinesGroup.h"
#include "timeline/model/Recutter.h"
#include "timeline/model/SourceLine.h"
#include "timeline/model/SourceLineObject.h"
#include "timeline/model/SubpictureFormat.h"
#include "timeline/model/TimeLine.h"
#include "timeline/model/Trajectory.h"
#include "timeline/model/VideoCompose.h"
#include "timeline/model/VideoSource.h"

#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"

#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComRuntime.h"
#include "platform/msxml/MarkupTree.h"
#include "platform/win/WinString.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace TimeLineEditing {

namespace {

constexpr double kTolerance = 0.001; // ms: gaps and overlaps below it are ignored on the main line
constexpr LONG kAmplifyId = 900;
constexpr LONG kEnvelopeId = 919;

// "%lf": fixed-point with six decimals.
std::u16string Lf(double value)
{
    return Platform::FormatFixed(value, 6);
}
// "%ld" of a value truncated toward zero.
std::u16string Ld(double value)
{
    return Platform::FormatInt(static_cast<int64_t>(std::trunc(value)));
}

int Flag(bool value)
{
    return value ? 1 : 0;
}

// Whether a step that answered result failed. A step's false counts as a failure only where its
// contract promises true for the arguments it was given: a missing or disabled group, for
// instance, answers false by design and writes nothing.
bool Failed(bool result, bool promised)
{
    return !result && promised;
}

// The sources CreateSourceNode describes; for any other kind an empty element is no failure.
bool IsDescribable(Source* source)
{
    return dynamic_cast<AudioSource*>(source) || dynamic_cast<ColorSource*>(source) ||
           dynamic_cast<ImageSource*>(source);
}

// Appends a detached or foreign element when there is one; false only when the append failed.
bool AppendIfAny(XML::XMLNodeWrapper parent, const XML::XMLNodeWrapper& node)
{
    return !node.IsValid() || parent.AppendNode(node).IsValid();
}

// The child "timeline" with four doubles.
bool AddTimeChild(XML::XMLNodeWrapper parent, double begin, double end, double fadein, double fadeout)
{
    XML::XMLNodeWrapper time = parent.AppendNode(u"timeline");
    bool ok = time.IsValid();
    ok &= time.SetAttributeValue(u"begin", begin);
    ok &= time.SetAttributeValue(u"end", end);
    ok &= time.SetAttributeValue(u"fadein", fadein);
    ok &= time.SetAttributeValue(u"fadeout", fadeout);
    return ok;
}

// The time child of an effect over [begin, end].
bool AddEffectTime(XML::XMLNodeWrapper parent, const Effect& effect, double begin, double end)
{
    double span = end - begin;
    return AddTimeChild(parent, begin + effect.GetBegin() * span, begin + effect.GetEnd() * span,
                        (effect.GetFadeIn() - effect.GetBegin()) * span,
                        (effect.GetEnd() - effect.GetFadeOut()) * span);
}

template <class T> Com::ComPtr<T> Create(REFCLSID clsid)
{
    Com::ComPtr<T> object;
    if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, __uuidof(T), object.PutVoid())) || !object) {
        return nullptr;
    }
    OleRun(object.Get());
    return object;
}

Com::ComPtr<IQivVideoFormat> AsVideoFormat(IUnknown* format)
{
    Com::ComPtr<IQivVideoFormat> video;
    if (format) {
        format->QueryInterface(__uuidof(IQivVideoFormat), video.PutVoid());
    }
    return video;
}

LONG Get(IQivVideoFormat* format, HRESULT (STDMETHODCALLTYPE IQivVideoFormat::*getter)(LONG*))
{
    LONG value = 0;
    if (FAILED((format->*getter)(&value))) {
        return 0;
    }
    return value;
}

// The timeline's output video format, or null.
Com::ComPtr<IQivVideoFormat> OutputVideoFormat(TimeLine* timeline)
{
    if (!timeline) {
        return nullptr;
    }
    IQivMediaFormat* format = nullptr;
    timeline->GetVideoFormat(&format);
    Com::ComPtr<IQivMediaFormat> held = Com::ComPtr<IQivMediaFormat>::Adopt(format);
    return AsVideoFormat(held.Get());
}

Com::ComPtr<IQivMediaFormat> AudioFormatOf(TimeLine* timeline)
{
    IQivMediaFormat* format = nullptr;
    if (timeline) {
        timeline->GetAudioFormat(&format);
    }
    return Com::ComPtr<IQivMediaFormat>::Adopt(format);
}

// The clip's timeline when the clip lies in a line of one.
TimeLine* TimeLineOfClip(BaseSourceLineObject* clip)
{
    return clip && clip->GetLine() ? clip->GetTimeLine() : nullptr;
}

// The stretches of the deletion line, merged where they touch or overlap, in time order.
std::vector<Structures::BOUNDS> DeletedStretches(DeletionLine* deletion)
{
    std::vector<Structures::BOUNDS> stretches;
    for (BaseLineObject* obj = deletion->GetFirst(); obj; obj = deletion->GetNext(obj)) {
        if (obj->GetEnd() > obj->GetBegin()) {
            stretches.push_back({obj->GetBegin(), obj->GetEnd()});
        }
    }
    std::sort(stretches.begin(), stretches.end(),
              [](const Structures::BOUNDS& a, const Structures::BOUNDS& b) { return a.begin < b.begin; });
    std::vector<Structures::BOUNDS> merged;
    for (const Structures::BOUNDS& s : stretches) {
        if (!merged.empty() && s.begin <= merged.back().end) {
            merged.back().end = std::max(merged.back().end, s.end);
        } else {
            merged.push_back(s);
        }
    }
    return merged;
}

} // namespace

namespace {

// The element of the given name that the serializer writes for the format; empty when it cannot.
XML::XMLNodeWrapper SerializeWith(IQivMediaFormatSerialize* serializer, IUnknown* format, const WCHAR* name)
{
    if (!format || !serializer) {
        return {};
    }
    const Com::Bstr element(name ? name : u"");
    Com::Bstr text;
    HRESULT hr = element ? serializer->SaveToXML(format, element.Get(), text.Out()) : E_OUTOFMEMORY;
    if (FAILED(hr) || !text) {
        return {};
    }
    XML::XMLDocumentWrapper scratch;
    if (!scratch.LoadXML(text.Get())) {
        return {};
    }
    return scratch.GetRootNode();
}

} // namespace

XML::XMLNodeWrapper SerializeMediaFormat(IUnknown* format, const WCHAR* name)
{
    if (!format) {
        return {};
    }
    return SerializeWith(Create<IQivMediaFormatSerialize>(CLSID_CQivMediaFormatSerialize).Get(), format,
                         name);
}

// ---- entry points ----

bool XMLBuilder::BuildTimeLineXML(TimeLine* timeline, BSTR* out)
{
    return timeline && out && BuildTimeLineDocument(timeline) && Finish(out);
}

bool XMLBuilder::BuildTimeLineDocument(TimeLine* timeline)
{
    TimeLine* working = timeline;
    std::unique_ptr<TimeLine> copy;
    DeletionLine* deletion = timeline->GetDeletionLine();
    if (deletion && deletion->GetEnabled() && !deletion->IsEmpty()) {
        copy.reset(timeline->Clone());
        if (!copy) {
            return false;
        }
        working = copy.get();
        // The stretches are taken before any cut and cut from the last to the first: a cut
        // moves only what lies after it, so every earlier stretch keeps its place whether or
        // not the deletion line moves with the main line (time binding).
        DeletionLine* copied = copy->GetDeletionLine();
        SourceLine* main = copy->GetSourceLine();
        if (copied && main) {
            std::vector<Structures::BOUNDS> stretches = DeletedStretches(copied);
            for (auto it = stretches.rbegin(); it != stretches.rend(); ++it) {
                main->RemoveSpace(it->begin, it->end - it->begin);
            }
        }
    }
    Clear();
    // The timeline whose values the steps may take once for all its clips, for this build only.
    struct Describing
    {
        XMLBuilder& builder;
        ~Describing()
        {
            builder.describing_ = nullptr;
            builder.describingSubPicture_.reset();
        }
    } describing{*this};
    describing_ = working;
    const bool audioOnly = timeline->GetAudioOnly() != 0;
    // Each step runs only while the ones before it held, so a failure leaves out untouched and
    // the caller never gets a partial job.
    auto enabled = [](BaseGroup* group) { return group && group->GetEnabled(); };
    bool built = CreateSkeleton(audioOnly);
    if (built && !audioOnly) {
        SourceLine* main = working->GetSourceLine();
        EffectLinesGroup* videoEffects = working->GetVideoEffectGroup();
        EffectLinesGroup* audioEffects = working->GetAudioEffectGroup();
        PipLinesGroup* pip = working->GetPipGroup();
        EffectLinesGroup* text = working->GetTextGroup();
        built = !Failed(AddMainLine(main), main != nullptr) &&
                !Failed(AddMainVolume(main), main != nullptr) &&
                !Failed(AddEffectGroup(videoEffects, u"VideoTransforms", false), enabled(videoEffects)) &&
                !Failed(AddEffectGroup(audioEffects, u"AudioTransforms", false), enabled(audioEffects)) &&
                !Failed(AddPipGroup(pip), enabled(pip)) &&
                !Failed(AddTextGroup(text, u"VideoTransforms"), enabled(text));
    }
    MixLinesGroup* mix = working->GetMixGroup();
    built = built && !Failed(AddMixGroup(mix, audioOnly), enabled(mix)) &&
            !Failed(AddMixVolume(mix, audioOnly), mix != nullptr);
    if (built && !audioOnly) {
        IQivMediaFormat* video = nullptr;
        IQivMediaFormat* audio = nullptr;
        working->GetVideoFormat(&video);
        working->GetAudioFormat(&audio);
        Com::ComPtr<IQivMediaFormat> heldVideo = Com::ComPtr<IQivMediaFormat>::Adopt(video);
        Com::ComPtr<IQivMediaFormat> heldAudio = Com::ComPtr<IQivMediaFormat>::Adopt(audio);
        built = AddDestinationFormat(video, audio);
    }
    copy.reset();
    return built;
}

bool XMLBuilder::BuildClipXML(BaseSourceLineObject* clip, BSTR* out)
{
    if (!clip || !out) {
        return false;
    }
    Clear();
    if (!CreateSkeleton(false) || !AddClip(clip)) {
        return false;
    }
    Com::ComPtr<IUnknown> video;
    Com::ComPtr<IUnknown> audio;
    if (TimeLine* timeline = clip->GetTimeLine()) {
        IQivMediaFormat* v = nullptr;
        IQivMediaFormat* a = nullptr;
        timeline->GetVideoFormat(&v);
        timeline->GetAudioFormat(&a);
        video = Com::ComPtr<IUnknown>::Adopt(v);
        audio = Com::ComPtr<IUnknown>::Adopt(a);
    } else if (Source* source = clip->GetSource()) {
        source->GetVideoFormat(video.Put());
        source->GetAudioFormat(audio.Put());
    }
    Com::ComPtr<IQivMediaFormat> videoFormat;
    Com::ComPtr<IQivMediaFormat> audioFormat;
    if (video) {
        video.As(&videoFormat);
    }
    if (audio) {
        audio.As(&audioFormat);
    }
    return AddDestinationFormat(videoFormat.Get(), audioFormat.Get()) && Finish(out);
}

bool XMLBuilder::BuildLineXML(BaseLine* line, BSTR* out)
{
    if (!line || !out) {
        return false;
    }
    Clear();
    // The line is there, so a false from the main line is a failed step: no partial job.
    if (!CreateSkeleton(false) || !AddMainLine(line)) {
        return false;
    }
    TimeLine* timeline = line->GetTimeLine();
    Com::ComPtr<IQivMediaFormat> video;
    Com::ComPtr<IQivMediaFormat> audio;
    if (timeline) {
        timeline->GetVideoFormat(video.Put());
        timeline->GetAudioFormat(audio.Put());
    }
    return AddDestinationFormat(video.Get(), audio.Get()) && Finish(out);
}

bool XMLBuilder::Save(const WCHAR* path)
{
    return document_.Save(path);
}

bool XMLBuilder::BuildTimeLineXMLAndTree(TimeLine* timeline, BSTR* out, MsXml::MarkupTree** tree)
{
    if (!tree) {
        return false;
    }
    *tree = nullptr;
    if (!XMLBuilder::BuildTimeLineXML(timeline, out)) {
        return false;
    }
    if (MsXml::MarkupTree* written = document_.WrittenTree()) {
        written->AddRef();
        *tree = written;
    }
    return true;
}

void XMLBuilder::Clear()
{
    // The kept setting holds the old document's tree: let go first, the tree's room goes to the
    // fresh one.
    subPicture_ = XML::XMLNodeWrapper();
    document_.Clear();
    lastPictureSize_ = nullptr;
    pictureSizes_.clear();
}

bool XMLBuilder::AppendSubPictureSetting(XML::XMLNodeWrapper parent, const SubPictureValues& values)
{
    // Every video clip of a timeline has the same setting: it is made once and copied.
    if (!subPicture_.IsValid() || !(subPictureValues_ == values)) {
        XML::XMLNodeWrapper made = document_.CreateNode(u"SubPictureSetting");
        bool ok = made.IsValid();
        ok &= made.SetAttributeValue(u"FontName", values.fontName.c_str());
        ok &= made.SetAttributeValue(u"FontSize", values.fontSize);
        ok &= made.SetAttributeValue(u"Color", values.color);
        ok &= made.SetAttributeValue(u"FontBold", values.bold);
        ok &= made.SetAttributeValue(u"FontItalic", values.italic);
        ok &= made.SetAttributeValue(u"FontUnderline", values.underline);
        ok &= made.SetAttributeValue(u"FontStrikeout", values.strikeout);
        ok &= made.SetAttributeValue(u"Top", values.top);
        ok &= made.SetAttributeValue(u"Alpha", values.alpha);
        ok &= made.SetAttributeValue(u"ContourEnabled", values.contour);
        ok &= made.SetAttributeValue(u"ContourWidth", 1);
        ok &= made.SetAttributeValue(u"ContourColor", u"-16777216");
        if (!ok) {
            subPicture_ = XML::XMLNodeWrapper();
            return false;
        }
        subPicture_ = made;
        subPictureValues_ = values;
    }
    return parent.AppendNode(subPicture_).IsValid();
}

XML::XMLNodeWrapper XMLBuilder::Find(const WCHAR* path) const
{
    XML::XMLNodeWrapper root = document_.GetRootNode();
    if (!root.IsValid()) {
        return {};
    }
    std::u16string expression = u"//";
    expression += path;
    return root.FindNode(expression.c_str());
}

bool XMLBuilder::Finish(BSTR* out)
{
    XML::RemoveEmptyNodes(document_);
    return document_.GetXML(out);
}

bool XMLBuilder::CreateSkeleton(bool audioOnly)
{
    if (audioOnly) {
        return document_.AppendNode(u"AudioOverlays").IsValid();
    }
    XML::XMLNodeWrapper root = document_.AppendNode(u"MultiSource");
    XML::XMLNodeWrapper single = root.AppendNode(u"SingleSource");
    bool ok = single.IsValid();
    for (const WCHAR* name : {u"VideoOverlays", u"AudioOverlays", u"VideoTransforms"}) {
        ok &= root.AppendNode(name).IsValid();
    }
    for (const WCHAR* name :
         {u"VideoSources", u"DestinationFormat", u"VideoTransforms", u"AudioTransforms"}) {
        ok &= single.AppendNode(name).IsValid();
    }
    return ok;
}

bool XMLBuilder::AddDestinationFormat(IQivMediaFormat* videoFormat, IQivMediaFormat* audioFormat)
{
    XML::XMLNodeWrapper parent = Find(u"MultiSource/SingleSource/DestinationFormat");
    if (!parent.IsValid()) {
        return false;
    }
    Com::ComPtr<IQivVideoFormat> video = Create<IQivVideoFormat>(CLSID_CQivVideoFormat);
    Com::ComPtr<IQivAudioFormat> audio = Create<IQivAudioFormat>(CLSID_CQivAudioFormat);
    if (!video || !audio) {
        return true;
    }
    // A given format that cannot be taken over would describe a default output instead.
    if (FAILED(video->SetPropertiesByFormat(videoFormat)) && videoFormat) {
        return false;
    }
    if (FAILED(audio->SetPropertiesByFormat(audioFormat)) && audioFormat) {
        return false;
    }
    // One serializer for both: each creation of a component reads the registry.
    Com::ComPtr<IQivMediaFormatSerialize> serializer =
        Create<IQivMediaFormatSerialize>(CLSID_CQivMediaFormatSerialize);
    return AppendIfAny(parent, SerializeWith(serializer.Get(), video.Get(), u"VideoFormat")) &&
           AppendIfAny(parent, SerializeWith(serializer.Get(), audio.Get(), u"AudioFormat"));
}

// ---- effects, masks, envelopes and volume ----

bool XMLBuilder::AddEffectList(XML::XMLNodeWrapper parent, EffectList* list, double begin, double end)
{
    if (!parent.IsValid() || !list) {
        return false;
    }
    for (int i = 0; i < list->GetCount(); ++i) {
        Effect* effect = list->GetAt(i);
        if (Failed(AddEffect(parent, effect, begin, end), effect != nullptr)) {
            return false;
        }
    }
    return true;
}

bool XMLBuilder::AddEffect(XML::XMLNodeWrapper parent, Effect* effect, double begin, double end)
{
    if (!effect) {
        return false;
    }
    UnicodeString name = GetEffectElementName(effect->GetId());
    if (!effect->GetEnabled() || name.IsEmpty()) {
        return true;
    }
    const Mask& mask = effect->GetMask();
    const int maskType = mask.GetType();
    bool ok = true;
    if (maskType != 0) {
        XML::XMLNodeWrapper copy = parent.AppendNode(u"ImageCopy");
        ok &= copy.SetAttributeValue(u"index-from", 0);
        ok &= copy.SetAttributeValue(u"index-to", 10);
        ok &= AddEffectTime(copy, *effect, begin, end);
    }
    XML::XMLNodeWrapper element = parent.AppendNode(name.c_str());
    ok &= element.IsValid();
    for (int i = 0; ok && i < effect->GetPropertiesCount(); ++i) {
        Com::Bstr propertyName;
        Com::Variant value;
        if (effect->GetPropertyName(i, propertyName.Out()) && !propertyName.Empty() &&
            effect->GetPropertyValue(i, &value)) {
            ok &= element.SetAttributeValue(propertyName.Get(), value);
        }
    }
    ok &= AddEffectTime(element, *effect, begin, end);
    if (maskType != 0) {
        XML::XMLNodeWrapper back = parent.AppendNode(u"ImageCopy");
        ok &= back.SetAttributeValue(u"index-from", 10);
        ok &= back.SetAttributeValue(u"index-to", 0);
        ok &= back.SetAttributeValue(u"metric", 3);
        Mask::Rect r = mask.GetRect();
        std::u16string rect = Lf(r.left) + u" " + Lf(r.top) + u" " + Lf(r.right) + u" " + Lf(r.bottom);
        if (maskType == 1 || maskType == 2) {
            ok &= back.SetAttributeValue(u"mask-type", maskType == 1 ? 3 : 5);
            ok &= back.SetAttributeValue(u"mask-points", rect.c_str());
        } else if (maskType == 3) {
            std::u16string points;
            for (const Structures::POINTD& p : mask.GetPoints()) {
                points += Lf(p.x) + u" " + Lf(p.y) + u" ";
            }
            ok &= back.SetAttributeValue(u"mask-type", 7);
            ok &= back.SetAttributeValue(u"mask-points", points.c_str());
        }
        ok &= AddEffectTime(back, *effect, begin, end);
        ok &= parent.AppendNode(u"ImageClear").SetAttributeValue(u"index", 10);
    }
    return ok;
}

bool XMLBuilder::AddEnvelope(XML::XMLNodeWrapper parent, Envelope* envelope, double begin, double end,
                             double offset)
{
    if (!envelope) {
        return false;
    }
    UnicodeString name = GetEffectElementName(kEnvelopeId);
    if (!envelope->GetEnabled() || envelope->GetCount() < 2 || name.IsEmpty()) {
        return true;
    }
    std::u16string times;
    std::u16string values;
    for (int i = 0; i < envelope->GetCount(); ++i) {
        const TimeValue<double>& key = envelope->GetPoint(i);
        times += Lf(key.time - offset) + u" ";
        values += Lf(key.value * 200.0) + u" ";
    }
    XML::XMLNodeWrapper element = parent.AppendNode(name.c_str());
    bool ok = element.IsValid();
    ok &= element.SetAttributeValue(u"TimeArray", times.c_str());
    ok &= element.SetAttributeValue(u"pcAmplifyArray", values.c_str());
    ok &= element.SetAttributeValue(u"SplineType", envelope->GetType() == 2 ? 1 : 0);
    ok &= element.SetAttributeValue(u"Duration", end - begin);
    ok &= AddTimeChild(element, begin, end, 0.0, 0.0);
    return ok;
}

bool XMLBuilder::AddGroupEffects(XML::XMLNodeWrapper parent, BaseGroup* group)
{
    for (int i = 0; i < group->GetCount(); ++i) {
        BaseLine* line = group->GetLine(i);
        if (!line || !line->GetEnabled()) {
            continue;
        }
        for (BaseLineObject* obj = line->GetFirst(); obj; obj = line->GetNext(obj)) {
            auto* effects = dynamic_cast<EffectLineObject*>(obj);
            if (effects && !AddEffectList(parent, &effects->GetEffects(), obj->GetBegin(), obj->GetEnd())) {
                return false;
            }
        }
    }
    return true;
}

bool XMLBuilder::AddEffectGroup(EffectLinesGroup* group, const WCHAR* name, bool audioOnly)
{
    if (!group || !group->GetEnabled()) {
        return false;
    }
    std::u16string path = audioOnly ? u"AudioOverlays/" : u"MultiSource/SingleSource/";
    path += name;
    XML::XMLNodeWrapper parent = Find(path.c_str());
    return !parent.IsValid() || AddGroupEffects(parent, group);
}

bool XMLBuilder::AddTextGroup(EffectLinesGroup* group, const WCHAR* name)
{
    if (!group || !group->GetEnabled()) {
        return false;
    }
    std::u16string path = u"MultiSource/";
    path += name;
    XML::XMLNodeWrapper parent = Find(path.c_str());
    return !parent.IsValid() || AddGroupEffects(parent, group);
}

namespace {

// The amplification element for a volume in percent, timed over the whole timeline. A missing
// parent writes nothing and is no failure.
bool AddAmplify(XML::XMLNodeWrapper parent, int volume, TimeLine* timeline)
{
    UnicodeString name = GetEffectElementName(kAmplifyId);
    if (!parent.IsValid() || name.IsEmpty()) {
        return true;
    }
    XML::XMLNodeWrapper element = parent.AppendNode(name.c_str());
    VARIANT db;
    VariantInit(&db);
    db.vt = VT_R8;
    db.dblVal = volume <= 0 ? -100.0 : 20.0 * std::log(volume * 0.01);
    bool ok = element.SetAttributeValue(u"dbAmplify", db);
    XML::XMLNodeWrapper time = element.AppendNode(u"timeline");
    ok &= time.SetAttributeValue(u"begin", 0);
    ok &= time.SetAttributeValue(u"end", timeline ? timeline->GetDuration() : 0.0);
    ok &= time.SetAttributeValue(u"fadein", 0);
    ok &= time.SetAttributeValue(u"fadeout", 0);
    return ok;
}

} // namespace

bool XMLBuilder::AddMainVolume(BaseLine* line)
{
    auto* main = dynamic_cast<SourceLine*>(line);
    if (!main) {
        return false;
    }
    int volume = main->GetVolume();
    return volume == 100 ||
           AddAmplify(Find(u"MultiSource/SingleSource/AudioTransforms"), volume, main->GetTimeLine());
}

bool XMLBuilder::AddMixVolume(MixLinesGroup* group, bool audioOnly)
{
    if (!group) {
        return false;
    }
    int volume = group->GetVolume();
    if (volume == 100) {
        return true;
    }
    XML::XMLNodeWrapper overlays = Find(audioOnly ? u"AudioOverlays" : u"MultiSource/AudioOverlays");
    if (!overlays.IsValid()) {
        return true;
    }
    XML::XMLNodeWrapper transforms = overlays.GetNode(u"AudioTransforms");
    if (!transforms.IsValid()) {
        transforms = overlays.AppendNode(u"AudioTransforms");
        if (!transforms.IsValid()) {
            return false;
        }
    }
    return AddAmplify(transforms, volume, group->GetTimeLine());
}

// ---- main line and source elements ----

bool XMLBuilder::AddMainLine(BaseLine* line)
{
    if (!line) {
        return false;
    }
    XML::XMLNodeWrapper parent = Find(u"MultiSource/SingleSource/VideoSources");
    if (!parent.IsValid()) {
        return true;
    }
    // About the attribute markup of a video clip's element and its subpicture setting, so that a
    // long line's text is not copied again at each doubling.
    constexpr size_t kAttributeBytesPerClip = 448;
    if (MsXml::MarkupTree* tree = document_.WrittenTree()) {
        tree->ReserveAttributes(static_cast<size_t>(line->GetCount()) * kAttributeBytesPerClip);
    }
    pictureSizes_.reserve(pictureSizes_.size() + static_cast<size_t>(line->GetCount()));
    // An empty element is a failure where the element was due: a filler, a transition between
    // two clips that both hold one, the source element of a source of a known kind.
    auto append = [&](const XML::XMLNodeWrapper& node, bool due) {
        return node.IsValid() ? parent.AppendChild(node).IsValid() : !due;
    };
    auto appendFiller = [&](double begin, double end) {
        std::unique_ptr<ColorSource> black(ColorSource::Create(0));
        return black && append(CreateSourceNode(nullptr, black.get(), begin, end), true);
    };
    double previousEnd = 0.0;
    VideoCompose* previousVideo = nullptr;
    AudioCompose* previousAudio = nullptr;
    for (BaseLineObject* obj = line->GetFirst(); obj; obj = line->GetNext(obj)) {
        double gap = obj->GetBegin() - previousEnd;
        if (gap > kTolerance) {
            if (!appendFiller(previousEnd, obj->GetBegin())) {
                return false;
            }
        } else if (gap < -kTolerance) {
            const bool due = previousVideo && previousAudio && -gap >= 1.0;
            if (!append(CreateTransitionNode(previousVideo, previousAudio, -gap), due)) {
                return false;
            }
        }
        // A main line holds main clips: one cast finds both kinds.
        auto* mainClip = dynamic_cast<SourceLineObject*>(obj);
        BaseSourceLineObject* clip = mainClip ? mainClip : dynamic_cast<BaseSourceLineObject*>(obj);
        if (clip) {
            Source* source = clip->GetSource();
            const XML::XMLNodeWrapper node = CreateSourceNode(clip, source, obj->GetBegin(), obj->GetEnd());
            // Whether the element was due matters only when there is none.
            if (!append(node, !node.IsValid() && IsDescribable(source))) {
                return false;
            }
        }
        previousEnd = obj->GetEnd();
        previousVideo = mainClip ? mainClip->GetVideoCompose() : nullptr;
        previousAudio = mainClip ? mainClip->GetAudioCompose() : nullptr;
    }
    if (TimeLine* timeline = line->GetTimeLine()) {
        double duration = timeline->GetDuration();
        if (duration - previousEnd > kTolerance && !appendFiller(previousEnd, duration)) {
            return false;
        }
    }
    return true;
}

bool XMLBuilder::AddClip(BaseSourceLineObject* clip)
{
    if (!clip) {
        return false;
    }
    XML::XMLNodeWrapper parent = Find(u"MultiSource/SingleSource/VideoSources");
    if (!parent.IsValid()) {
        return false;
    }
    XML::XMLNodeWrapper node = CreateSourceNode(clip, clip->GetSource(), clip->GetBegin(), clip->GetEnd());
    if (!node.IsValid()) {
        return false;
    }
    return parent.AppendChild(node).IsValid();
}

XML::XMLNodeWrapper XMLBuilder::CreateTransitionNode(VideoCompose* videoCompose, AudioCompose* audioCompose,
                                                     double length)
{
    if (!(length >= 1.0) || !videoCompose || !audioCompose) {
        return {};
    }
    XML::XMLNodeWrapper node = document_.CreateNode(u"VideoCompose");
    bool ok = node.SetAttributeValue(u"Time", length);
    ok &= node.SetAttributeValue(u"effectid", videoCompose->GetId());
    ok &= node.SetAttributeValue(u"AudioEffectID", audioCompose->GetId());
    ok &= node.SetAttributeValue(u"randomnumber", videoCompose->GetRandomNumber());
    return ok ? node : XML::XMLNodeWrapper();
}

XML::XMLNodeWrapper XMLBuilder::CreateSourceNode(BaseSourceLineObject* clip, Source* source, double begin,
                                                 double end)
{
    XML::XMLNodeWrapper node;
    bool ok = true;
    // A video source is an audio source too: one cast finds both kinds.
    auto* video = dynamic_cast<VideoSource*>(source);
    if (AudioSource* audio = video ? video : dynamic_cast<AudioSource*>(source)) {
        node = document_.CreateNode(u"VideoSource");
        ok &= node.SetAttributeValue(u"FilePath", audio->FileName().c_str());
        ok &= node.SetAttributeValue(u"AudioTrack", audio->GetTrack());
        ok &= node.SetAttributeValue(u"StartTime", audio->GetSourceBegin());
        ok &= node.SetAttributeValue(u"EndTime", audio->GetSourceEnd());
        if (clip) {
            ok &= node.SetAttributeValue(u"Speed", clip->GetSpeed());
            if (clip->GetMute()) {
                ok &= node.SetAttributeValue(u"AudioTrack", -1);
            }
        }
        if (video) {
            int resizeType = 1;
            // Without a timeline's subpicture format a clip gets the struct's own defaults.
            static const SubPictureValues kDefaults{};
            const SubPictureValues* subPicture = &kDefaults;
            std::optional<SubPictureValues> own;
            if (clip && clip->GetLine()) {
                const Stabilization& stabilization = clip->GetStabilization();
                if (stabilization.GetEnabled()) {
                    ok &= node.SetAttributeValue(u"Stabilize", 1);
                    XML::XMLNodeWrapper settings = node.AppendNode(u"StabilizeSettings");
                    ok &= settings.SetAttributeValue(u"Zoom", stabilization.GetZoom());
                    ok &= settings.SetAttributeValue(u"Level", stabilization.GetLevel());
                    ok &= settings.SetAttributeValue(u"Fixaspectborder",
                                                     Flag(stabilization.GetFixAspectBorder()));
                    ok &= settings.SetAttributeValue(u"Sourcebackground",
                                                     Flag(stabilization.GetSourceBackground()));
                    ok &= settings.SetAttributeValue(u"Dualmode", Flag(stabilization.GetDualMode()));
                }
                if (TimeLine* timeline = clip->GetTimeLine()) {
                    resizeType = timeline->GetResizeType();
                    if (SubpictureFormat* sub = timeline->GetSubpictureFormat()) {
                        // The timeline being built does not change meanwhile: its values are made at
                        // its first video clip.
                        const bool described = timeline == describing_;
                        if (described && describingSubPicture_) {
                            subPicture = &*describingSubPicture_;
                        } else {
                            SubPictureValues& values =
                                described ? describingSubPicture_.emplace() : own.emplace();
                            values.fontName = sub->GetFontName().c_str();
                            values.color = sub->GetFontColor();
                            values.bold = Flag(sub->GetFontBold());
                            values.italic = Flag(sub->GetFontItalic());
                            values.underline = Flag(sub->GetFontUnderline());
                            values.strikeout = Flag(sub->GetFontStrikeout());
                            values.top = Flag(sub->GetTop());
                            values.alpha = sub->GetAlpha();
                            values.contour = Flag(sub->GetContourEnabled());
                            if (Com::ComPtr<IQivVideoFormat> output = OutputVideoFormat(timeline)) {
                                values.fontSize = static_cast<int>(std::trunc(
                                    sub->GetFontSize() * Get(output.Get(), &IQivVideoFormat::get_Height)));
                            }
                            subPicture = &values;
                        }
                    }
                }
            }
            ok &= node.SetAttributeValue(u"VideoTrack", video->GetVideoTrack());
            ok &= node.SetAttributeValue(u"SPTrack", video->GetSubpictureTrack());
            ok &= node.SetAttributeValue(u"CropScale", video->GetCropScale());
            ok &= node.SetAttributeValue(u"ResizeType", resizeType);
            const std::u16string_view file(video->FileName().c_str());
            const int track = video->GetVideoTrack();
            if (!lastPictureSize_ || lastPictureSize_->first.second != track ||
                lastPictureSize_->first.first != file) {
                auto known = pictureSizes_.try_emplace({std::u16string(file), track}, -1, -1);
                if (known.second) {
                    Com::ComPtr<IUnknown> own;
                    if (video->GetVideoFormat(own.Put())) {
                        if (Com::ComPtr<IQivVideoFormat> format = AsVideoFormat(own.Get())) {
                            known.first->second = {Get(format.Get(), &IQivVideoFormat::get_Width),
                                                   Get(format.Get(), &IQivVideoFormat::get_Height)};
                        }
                    }
                }
                // An element's address stays while the table grows.
                lastPictureSize_ = &*known.first;
            }
            ok &= node.SetAttributeValue(u"OriginalWidth", lastPictureSize_->second.first);
            ok &= node.SetAttributeValue(u"OriginalHeight", lastPictureSize_->second.second);
            ok &= node.SetAttributeValue(u"CorrectAspectX", video->GetCorrectAspectX());
            ok &= node.SetAttributeValue(u"CorrectAspectY", video->GetCorrectAspectY());
            ok &= AppendSubPictureSetting(node, *subPicture);
        } else {
            ok &= node.SetAttributeValue(u"VideoTrack", -1);
            ok &= node.SetAttributeValue(u"SPTrack", -1);
        }
    } else if (auto* colour = dynamic_cast<ColorSource*>(source)) {
        node = document_.CreateNode(u"ColorSource");
        ok &= node.SetAttributeValue(u"Color", colour->GetColor());
        ok &= node.SetAttributeValue(u"Duration", end - begin);
    } else if (auto* picture = dynamic_cast<ImageSource*>(source)) {
        node = document_.CreateNode(u"ImageSource");
        ok &= node.SetAttributeValue(u"FilePath", picture->FileName().c_str());
        ok &= node.SetAttributeValue(u"Duration", end - begin);
        ok &= node.SetAttributeValue(u"OriginalWidth", picture->GetWidth());
        ok &= node.SetAttributeValue(u"OriginalHeight", picture->GetHeight());
        ok &= node.SetAttributeValue(u"BackColor", picture->GetBackColor());
        ok &= node.SetAttributeValue(u"ResizeType", 1);
        if (TimeLine* timeline = TimeLineOfClip(clip)) {
            ok &= node.SetAttributeValue(u"ResizeType", timeline->GetResizeType());
        }
        ImageSource::Rect r = picture->GetRect();
        if (r.right - r.left > 0 && r.bottom - r.top > 0) {
            ok &= node.SetAttributeValue(u"CropLeft", static_cast<int>(std::trunc(r.left)));
            ok &= node.SetAttributeValue(u"CropTop", static_cast<int>(std::trunc(r.top)));
            ok &= node.SetAttributeValue(u"CropWidth", static_cast<int>(std::trunc(r.right - r.left)));
            ok &= node.SetAttributeValue(u"CropHeight", static_cast<int>(std::trunc(r.bottom - r.top)));
        }
    } else {
        return {};
    }
    if (ok && clip && node.IsValid()) {
        double length = end - begin;
        if (clip->GetInitialVideoEffects().GetCount() > 0) {
            ok &= AddEffectList(node.AppendNode(u"InitialVideoTransforms"), &clip->GetInitialVideoEffects(),
                                0.0, length);
        }
        if (clip->GetColorCorrection().GetCount() > 0 || clip->GetVideoEffects().GetCount() > 0) {
            XML::XMLNodeWrapper transforms = node.AppendNode(u"VideoTransforms");
            ok &= AddEffectList(transforms, &clip->GetColorCorrection(), 0.0, length) &&
                  AddEffectList(transforms, &clip->GetVideoEffects(), 0.0, length);
        }
        if (clip->GetAudioEffects().GetCount() > 0 || clip->GetAudioEnvelope().GetEnabled()) {
            XML::XMLNodeWrapper transforms = node.AppendNode(u"AudioTransforms");
            ok &= AddEffectList(transforms, &clip->GetAudioEffects(), 0.0, length) &&
                  AddEnvelope(transforms, &clip->GetAudioEnvelope(), 0.0, length,
                              std::floor(clip->GetLoopBegin(false)));
        }
    }
    // A half-written element is no description: the caller gets none and reports the failure.
    return ok ? node : XML::XMLNodeWrapper();
}

// ---- overlays and audio mixes ----

bool XMLBuilder::AddPipGroup(PipLinesGroup* group)
{
    if (!group || !group->GetEnabled()) {
        return false;
    }
    // Without the overlays' parent every overlay writes nothing by design.
    const bool parentThere = Find(u"MultiSource/VideoOverlays").IsValid();
    for (int i = 0; i < group->GetCount(); ++i) {
        BaseLine* line = group->GetLine(i);
        if (!line || !line->GetEnabled()) {
            continue;
        }
        for (BaseLineObject* obj = line->GetFirst(); obj; obj = line->GetNext(obj)) {
            auto* clip = dynamic_cast<PipLineObject*>(obj);
            if (clip && Failed(AddPipObject(clip), parentThere)) {
                return false;
            }
        }
    }
    return true;
}

bool XMLBuilder::AddPipObject(PipLineObject* clip)
{
    XML::XMLNodeWrapper parent = Find(u"MultiSource/VideoOverlays");
    if (!clip || !parent.IsValid()) {
        return false;
    }
    TimeLine* timeline = TimeLineOfClip(clip);
    XML::XMLNodeWrapper overlay = parent.AppendNode(u"VideoOverlay");
    XML::XMLNodeWrapper setting = overlay.AppendNode(u"OverlaySetting");
    bool ok = setting.SetAttributeValue(u"StartTime", clip->GetBegin());
    ok &= setting.SetAttributeValue(u"EndTime", clip->GetEnd());
    if (timeline && timeline->GetPipGroup()) {
        ok &= setting.SetAttributeValue(u"AudioWeight", timeline->GetPipGroup()->GetVolume());
    }
    if (!ok || !AddOverlaySettings(setting, clip)) {
        return false;
    }
    XML::XMLNodeWrapper single = overlay.AppendNode(u"SingleSource");
    XML::XMLNodeWrapper sources = single.AppendNode(u"VideoSources");
    XML::XMLNodeWrapper source = CreateSourceNode(clip, clip->GetSource(), clip->GetBegin(), clip->GetEnd());
    if (source.IsValid() ? !sources.AppendChild(source).IsValid() : IsDescribable(clip->GetSource())) {
        return false;
    }
    XML::XMLNodeWrapper destination = single.AppendNode(u"DestinationFormat");
    if (!destination.IsValid()) {
        return false;
    }
    if (clip->GetSource() && timeline) {
        if (Com::ComPtr<IQivVideoFormat> output = OutputVideoFormat(timeline)) {
            Com::ComPtr<IUnknown> duplicate;
            Com::ComPtr<IQivVideoFormat> sized;
            if (SUCCEEDED(output->CreateDuplicate(duplicate.Put())) && duplicate &&
                SUCCEEDED(duplicate.As(&sized))) {
                const double W = Get(output.Get(), &IQivVideoFormat::get_Width);
                const double H = Get(output.Get(), &IQivVideoFormat::get_Height);
                const double AX = Get(output.Get(), &IQivVideoFormat::get_AspectRatioX);
                const double AY = Get(output.Get(), &IQivVideoFormat::get_AspectRatioY);
                const Trajectory& trajectory = clip->GetTrajectory();
                const double A = trajectory.GetAspect();
                double w = trajectory.GetType() == 0 ? W * trajectory.GetStatic().scale : W;
                double h = AX * AY > 0 ? w * AX * H / (AY * A * W) : w / A;
                auto even = [](double v) {
                    int64_t t = std::isfinite(v) ? static_cast<int64_t>(std::trunc(v)) : 0;
                    return static_cast<LONG>(t / 2 * 2);
                };
                sized->put_Width(even(w));
                sized->put_Height(even(h));
                sized->put_AspectRatioX(0);
                sized->put_AspectRatioY(1);
                if (!AppendIfAny(destination, SerializeMediaFormat(sized.Get(), u"VideoFormat"))) {
                    return false;
                }
            }
        }
        if (Com::ComPtr<IQivMediaFormat> audio = AudioFormatOf(timeline)) {
            if (!AppendIfAny(destination, SerializeMediaFormat(audio.Get(), u"AudioFormat"))) {
                return false;
            }
        }
    }
    return true;
}

namespace {

// " %lf %lf" pairs of (time, value) along the keys, held at the ends as the curve is.
template <class Value>
std::u16string KeyUnits(const Trajectory& trajectory, double length, double staticValue, Value value)
{
    const int n = trajectory.GetCount();
    std::u16string units;
    if (n == 0) {
        return Lf(0.0) + u" " + Lf(staticValue) + u" " + Lf(length) + u" " + Lf(staticValue);
    }
    auto pair = [&](double time, double v) {
        if (!units.empty()) {
            units += u" ";
        }
        units += Lf(time) + u" " + Lf(v);
    };
    if (trajectory.GetPoint(0).time > 0) {
        pair(0.0, value(trajectory.GetPoint(0).value));
    }
    for (int i = 0; i < n; ++i) {
        pair(trajectory.GetPoint(i).time * length, value(trajectory.GetPoint(i).value));
    }
    if (trajectory.GetPoint(n - 1).time < 1) {
        pair(length, value(trajectory.GetPoint(n - 1).value));
    }
    return units;
}

} // namespace

bool XMLBuilder::AddOverlaySettings(XML::XMLNodeWrapper setting, PipLineObject* clip)
{
    if (!setting.IsValid() || !clip) {
        return false;
    }
    const double length = clip->GetEnd() - clip->GetBegin();
    bool ok = setting.AppendNode(u"AlphaTransparency")
                  .SetText(Platform::FormatInt(clip->GetTransparency()).c_str());
    auto compose = [&](const WCHAR* name, double duration, const VideoCompose& c) {
        if (duration > 0) {
            XML::XMLNodeWrapper node = setting.AppendNode(name);
            ok &= node.SetAttributeValue(u"Time", duration * length);
            ok &= node.SetAttributeValue(u"effectid", c.GetId());
            ok &= node.SetAttributeValue(u"randomnumber", c.GetRandomNumber());
        }
    };
    compose(u"VideoComposeBegin", clip->GetBeginComposeDuration(), clip->GetBeginCompose());
    compose(u"VideoComposeEnd", clip->GetEndComposeDuration(), clip->GetEndCompose());
    const Chromokey& key = clip->GetChromokey();
    if (key.GetEnabled()) {
        XML::XMLNodeWrapper node = setting.AppendNode(u"ChromokeySetting");
        ok &= node.SetAttributeValue(u"Type", 1);
        ok &= node.SetAttributeValue(u"color", key.GetColor().c_str());
        ok &= node.SetAttributeValue(u"threshold", key.GetThreshold());
        ok &= node.SetAttributeValue(u"edgessmooth", key.GetEdgesSmooth());
    }

    TimeLine* timeline = TimeLineOfClip(clip);
    Com::ComPtr<IQivVideoFormat> output = OutputVideoFormat(timeline);
    Com::ComPtr<IUnknown> own;
    if (!ok || !output || !clip->GetSource() || !clip->GetSource()->GetVideoFormat(own.Put()) || !own) {
        return ok;
    }
    const double W = Get(output.Get(), &IQivVideoFormat::get_Width);
    const double H = Get(output.Get(), &IQivVideoFormat::get_Height);
    auto X = [&](double x) { return Ld(W * x); };
    auto Y = [&](double y) { return Ld(H * y); };
    const Trajectory& trajectory = clip->GetTrajectory();
    const TrajectoryPoint still = trajectory.GetStatic();
    if (trajectory.GetType() == 0) {
        return setting.AppendNode(u"centerx").SetText(X(still.x).c_str()) &&
               setting.AppendNode(u"centery").SetText(Y(still.y).c_str()) &&
               setting.AppendNode(u"Rotate").SetAttributeValue(u"Angle", still.angle);
    }
    std::u16string time;
    std::u16string points;
    const int n = trajectory.GetCount();
    if (n == 0) {
        time = Lf(0.0) + u" " + Lf(length);
        points = u" " + X(still.x) + u" " + Y(still.y) + u" " + X(still.x) + u" " + Y(still.y);
    } else {
        auto xy = [&](double x, double y) { points += u" " + X(x) + u" " + Y(y); };
        const TrajectoryPoint& first = trajectory.GetPoint(0).value;
        if (trajectory.GetPoint(0).time > 0) {
            time = Lf(0.0);
            points = X(first.x) + u" " + Y(first.y) + u" " + X(first.x) + u" " + Y(first.y) + u" " +
                     X(first.x) + u" " + Y(first.y);
        }
        for (int i = 0; i < n; ++i) {
            const TimeValue<TrajectoryPoint>& key = trajectory.GetPoint(i);
            time += u" " + Lf(key.time * length);
            if (i > 0) {
                xy(key.value.x1, key.value.y1);
            }
            xy(key.value.x, key.value.y);
            if (i < n - 1) {
                xy(key.value.x2, key.value.y2);
            }
        }
        const TrajectoryPoint& last = trajectory.GetPoint(n - 1).value;
        if (trajectory.GetPoint(n - 1).time < 1) {
            time += u" " + Lf(length);
            xy(last.x, last.y);
            xy(last.x, last.y);
            xy(last.x, last.y);
        }
    }
    XML::XMLNodeWrapper curve = setting.AppendNode(u"CubicBezierCurve");
    ok &= curve.SetAttributeValue(u"Time", time.c_str());
    ok &= curve.SetAttributeValue(u"Points", points.c_str());
    ok &= setting.AppendNode(u"Rotate").SetAttributeValue(
        u"Units",
        KeyUnits(trajectory, length, still.angle, [](const TrajectoryPoint& p) { return p.angle; }).c_str());
    ok &= setting.AppendNode(u"Scale").SetAttributeValue(
        u"Units",
        KeyUnits(trajectory, length, 0.5, [](const TrajectoryPoint& p) { return p.scale; }).c_str());
    return ok;
}

bool XMLBuilder::AddMixGroup(MixLinesGroup* group, bool audioOnly)
{
    if (!group || !group->GetEnabled()) {
        return false;
    }
    XML::XMLNodeWrapper parent = Find(audioOnly ? u"AudioOverlays" : u"MultiSource/AudioOverlays");
    if (!parent.IsValid()) {
        return true;
    }
    XML::XMLNodeWrapper sources = parent.AppendNode(u"AudioSources");
    if (!sources.SetAttributeValue(u"OverflowCorrection", Flag(group->GetOverflowCorrection()))) {
        return false;
    }
    for (int i = 0; i < group->GetCount(); ++i) {
        BaseLine* line = group->GetLine(i);
        if (!line || !line->GetEnabled()) {
            continue;
        }
        for (BaseLineObject* obj = line->GetFirst(); obj; obj = line->GetNext(obj)) {
            auto* clip = dynamic_cast<BaseSourceLineObject*>(obj);
            if (clip && !AddMixObject(clip, audioOnly)) {
                return false;
            }
        }
    }
    TimeLine* timeline = group->GetTimeLine();
    if (audioOnly && timeline) {
        EffectLinesGroup* effects = timeline->GetAudioEffectGroup();
        if (!parent.AppendNode(u"AudioTransforms").IsValid() ||
            Failed(AddEffectGroup(effects, u"AudioTransforms", true), effects && effects->GetEnabled())) {
            return false;
        }
    }
    if (sources.GetNodesCount() > 0 && timeline) {
        XML::XMLNodeWrapper destination = parent.AppendNode(u"DestinationFormat");
        if (!destination.IsValid()) {
            return false;
        }
        if (Com::ComPtr<IQivMediaFormat> audio = AudioFormatOf(timeline)) {
            return AppendIfAny(destination, SerializeMediaFormat(audio.Get(), u"AudioFormat"));
        }
    }
    return true;
}

bool XMLBuilder::AddMixObject(BaseSourceLineObject* clip, bool audioOnly)
{
    XML::XMLNodeWrapper parent =
        Find(audioOnly ? u"AudioOverlays/AudioSources" : u"MultiSource/AudioOverlays/AudioSources");
    if (!clip || !parent.IsValid()) {
        return false;
    }
    const double length = clip->GetEnd() - clip->GetBegin();
    XML::XMLNodeWrapper node = parent.AppendNode(u"AudioSource");
    bool ok = node.SetAttributeValue(u"StartTime", clip->GetBegin());
    ok &= node.SetAttributeValue(u"Duration", length);
    if (clip->GetMute()) {
        ok &= node.SetAttributeValue(u"Amplify", 0);
    }
    if (auto* audio = dynamic_cast<AudioSource*>(clip->GetSource())) {
        XML::XMLNodeWrapper source = node.AppendNode(u"Source");
        ok &= source.SetAttributeValue(u"FilePath", audio->FileName().c_str());
        ok &= source.SetAttributeValue(u"AudioTrack", audio->GetTrack());
        double offset = clip->GetLoopBegin(true);
        const double duration = audio->GetDuration();
        if (duration > 0 && offset < 0) {
            // Whole durations are added until the offset is no longer negative; done by the
            // remainder, as a far negative offset from a damaged project would take adding
            // forever (or never change, once the duration is below its precision).
            offset = std::fmod(offset, duration);
            if (offset < 0) {
                offset += duration;
            }
        }
        ok &= source.SetAttributeValue(u"PlayOffset", offset);
        ok &= source.SetAttributeValue(u"Speed", clip->GetSpeed());
    }
    if (ok && (clip->GetAudioEffects().GetCount() > 0 || clip->GetAudioEnvelope().GetEnabled())) {
        XML::XMLNodeWrapper transforms = node.AppendNode(u"AudioTransforms");
        ok &= AddEffectList(transforms, &clip->GetAudioEffects(), 0.0, length) &&
              AddEnvelope(transforms, &clip->GetAudioEnvelope(), 0.0, length,
                          std::floor(clip->GetLoopBegin(false)));
    }
    return ok;
}

// ---- job wrappers and chapters ----

XML::XMLNodeWrapper XMLBuilder::AddAdditionalParam(XML::XMLNodeWrapper destination,
                                                   const std::u16string& extra)
{
    if (!extra.empty()) {
        XML::XMLDocumentWrapper params;
        if (params.LoadXML(extra.c_str()) && !AppendIfAny(destination, params.GetRootNode())) {
            return {};
        }
    }
    XML::XMLNodeWrapper additional = destination.GetNode(u"AdditionalParam");
    if (!additional.IsValid()) {
        additional = destination.AppendNode(u"AdditionalParam");
    }
    return additional;
}

namespace {

XML::XMLNodeWrapper Family(XML::XMLNodeWrapper additional, const WCHAR* name)
{
    XML::XMLNodeWrapper family = additional.GetNode(name);
    return family.IsValid() ? family : additional.AppendNode(name);
}

bool IsQuickTimeType(int fileType)
{
    static constexpr int kTypes[] = {5, 14, 20, 21, 22, 23, 24, 49};
    return std::find(std::begin(kTypes), std::end(kTypes), fileType) != std::end(kTypes);
}

} // namespace

bool XMLBuilder::BuildConverterJobXML(ConverterJob* job, BSTR* out)
{
    if (!job || !out || !job->TimeLine) {
        return false;
    }
    // The description is cleaned as its own job would be, then moved under the wrapper.
    if (!BuildTimeLineDocument(job->TimeLine)) {
        return false;
    }
    XML::RemoveEmptyNodes(document_);
    // The description moves under the wrapper, which then becomes the document element.
    const XML::XMLNodeWrapper description = document_.GetRootNode();
    XML::XMLNodeWrapper root = document_.CreateNode(u"VideoConverter");
    bool ok = root.SetAttributeValue(u"ThreadType", job->ThreadType);
    ok &= root.SetAttributeValue(u"ThreadPriority", job->ThreadPriority);
    ok &= root.SetAttributeValue(u"TempFolder", job->TempFolder.c_str());
    ok &= !description.IsValid() || root.AppendChild(description).IsValid();
    XML::XMLNodeWrapper destination = root.AppendNode(u"Destination");
    ok &= destination.SetAttributeValue(u"FilePath", job->Destination.c_str());
    ok &= destination.SetAttributeValue(u"FileType", job->FileType);
    if (job->MaxFileSize > 0) {
        ok &= destination.SetAttributeValue(u"MaxFileSize", job->MaxFileSize);
    }
    ok &= AppendIfAny(destination, SerializeMediaFormat(job->VideoFormat, u"VideoFormat"));
    ok &= AppendIfAny(destination, SerializeMediaFormat(job->AudioFormat, u"AudioFormat"));
    XML::XMLNodeWrapper additional =
        ok ? AddAdditionalParam(destination, job->AdditionalParams) : XML::XMLNodeWrapper();
    ok &= additional.IsValid();
    // A job without a chapter list writes no chapters; that false is no failure.
    const bool chaptersPromised = job->Chapters != nullptr;
    if (ok && job->FileType == 11) {
        XML::XMLNodeWrapper dvd = Family(additional, u"DVDParam");
        XML::XMLNodeWrapper params = dvd.AppendNode(u"Params");
        ok &= params.SetAttributeValue(u"PrepareDVDFolder", 1);
        ok &= params.SetAttributeValue(u"LoopVideo", Flag(job->LoopVideo != 0));
        ok &= dvd.AppendNode(u"Titleset").SetAttributeValue(u"TitlesetNumber", job->TitlesetNumber);
        ok &= dvd.IsValid() && !Failed(AddChapters(dvd, job->TimeLine, job->Chapters), chaptersPromised);
    }
    if (ok && IsQuickTimeType(job->FileType)) {
        XML::XMLNodeWrapper family = Family(additional, u"QTParam");
        ok &=
            family.IsValid() && !Failed(AddChapters(family, job->TimeLine, job->Chapters), chaptersPromised);
    }
    if (ok && job->FileType == 3) {
        XML::XMLNodeWrapper family = Family(additional, u"WMVParam");
        ok &=
            family.IsValid() && !Failed(AddChapters(family, job->TimeLine, job->Chapters), chaptersPromised);
    }
    if (ok && job->FileType == 7) {
        ok &= Family(additional, u"SWFParam")
                  .AppendNode(u"Params")
                  .SetAttributeValue(u"SWFActionStopAtTheEnd", job->SwfLoop ? 0 : 1);
    }
    return ok && document_.AppendChild(root).IsValid() && Finish(out);
}

bool XMLBuilder::BuildRecutJobXML(Recutter* recutter, BSTR* out)
{
    if (!recutter || !out || !recutter->GetTimeLine()) {
        return false;
    }
    if (!BuildTimeLineDocument(recutter->GetTimeLine())) {
        return false;
    }
    XML::RemoveEmptyNodes(document_);
    // The description moves under the wrapper, which then becomes the document element.
    const XML::XMLNodeWrapper description = document_.GetRootNode();
    XML::XMLNodeWrapper root = document_.CreateNode(u"Cutlane");
    bool ok = root.SetAttributeValue(u"ThreadPriority", recutter->GetThreadPriority());
    if (recutter->GetSuppressReencoding()) {
        ok &= root.SetAttributeValue(u"SuppressReencoding", 1);
    }
    ok &= !description.IsValid() || root.AppendChild(description).IsValid();
    XML::XMLNodeWrapper destination = root.AppendNode(u"Destination");
    Com::Bstr path;
    recutter->GetDestination(path.Out());
    ok &= destination.SetAttributeValue(u"FilePath", path ? path.Get() : u"");
    ok &= destination.SetAttributeValue(u"FileType", recutter->GetFileType());
    if (recutter->GetMaxFileSize() > 0) {
        ok &= destination.SetAttributeValue(u"MaxFileSize", recutter->GetMaxFileSize());
    }
    Com::ComPtr<IUnknown> format;
    if (recutter->GetFormat(format.Put())) {
        ok &= AppendIfAny(destination, SerializeMediaFormat(format.Get(), u"AudioFormat"));
    }
    XML::XMLNodeWrapper additional =
        ok ? AddAdditionalParam(destination, std::u16string()) : XML::XMLNodeWrapper();
    ok &= additional.IsValid();
    TimeLine* timeline = recutter->GetTimeLine();
    ChapterList* chapters = recutter->GetChapters();
    const bool chaptersPromised = chapters != nullptr;
    const int fileType = recutter->GetFileType();
    if (ok && fileType == 11) {
        XML::XMLNodeWrapper dvd = Family(additional, u"DVDParam");
        ok &= dvd.AppendNode(u"Titleset").SetAttributeValue(u"TitlesetNumber", 0);
        ok &= dvd.IsValid() && !Failed(AddChapters(dvd, timeline, chapters), chaptersPromised);
    }
    if (ok && IsQuickTimeType(fileType)) {
        XML::XMLNodeWrapper family = Family(additional, u"QTParam");
        ok &= family.IsValid() && !Failed(AddChapters(family, timeline, chapters), chaptersPromised);
    }
    if (ok && fileType == 3) {
        XML::XMLNodeWrapper family = Family(additional, u"WMVParam");
        ok &= family.IsValid() && !Failed(AddChapters(family, timeline, chapters), chaptersPromised);
    }
    return ok && document_.AppendChild(root).IsValid() && Finish(out);
}

bool XMLBuilder::AddChapters(XML::XMLNodeWrapper parent, TimeLine* timeline, ChapterList* chapters)
{
    if (!timeline || !chapters) {
        return false;
    }
    XML::XMLNodeWrapper list = parent.AppendNode(u"Chapters");
    if (!list.IsValid()) {
        return false;
    }
    DeletionLine* deletion = timeline->GetDeletionLine();
    const bool cut = deletion && deletion->GetEnabled();
    for (int i = 0; i < chapters->GetCount(); ++i) {
        Chapter* chapter = chapters->GetAt(i);
        if (!chapter) {
            continue;
        }
        double t = chapter->GetTime();
        if (cut) {
            if (deletion->GetObjectAt(t, BaseLine::ObjectUnder)) {
                continue;
            }
            double removed = 0.0;
            for (BaseLineObject* obj = deletion->GetFirst(); obj && obj->GetEnd() <= t;
                 obj = deletion->GetNext(obj)) {
                removed += obj->GetEnd() - obj->GetBegin();
            }
            t -= removed;
        }
        if (!list.AppendNode(u"Chapter").SetAttributeValue(u"TimeStamp", t)) {
            return false;
        }
    }
    return true;
}

} // namespace TimeLineEditing
