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

#include "platform/com/ComPtr.h"
#include "platform/com/ComRuntime.h"
#include "platform/win/WinString.h"

#include <algorithm>
#include <cmath>
#include <memory>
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

// The child "timeline" with four doubles.
void AddTimeChild(XML::XMLNodeWrapper parent, double begin, double end, double fadein, double fadeout)
{
    XML::XMLNodeWrapper time = parent.AppendNode(u"timeline");
    time.SetAttributeValue(u"begin", begin);
    time.SetAttributeValue(u"end", end);
    time.SetAttributeValue(u"fadein", fadein);
    time.SetAttributeValue(u"fadeout", fadeout);
}

// The time child of an effect over [begin, end].
void AddEffectTime(XML::XMLNodeWrapper parent, const Effect& effect, double begin, double end)
{
    double span = end - begin;
    AddTimeChild(parent, begin + effect.GetBegin() * span, begin + effect.GetEnd() * span,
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

XML::XMLNodeWrapper SerializeMediaFormat(IUnknown* format, const WCHAR* name)
{
    if (!format) {
        return {};
    }
    Com::ComPtr<IQivMediaFormatSerialize> serializer =
        Create<IQivMediaFormatSerialize>(CLSID_CQivMediaFormatSerialize);
    if (!serializer) {
        return {};
    }
    BSTR element = SysAllocString(name ? name : u"");
    BSTR text = nullptr;
    HRESULT hr = element ? serializer->SaveToXML(format, element, &text) : E_OUTOFMEMORY;
    SysFreeString(element);
    if (FAILED(hr) || !text) {
        SysFreeString(text);
        return {};
    }
    XML::XMLDocumentWrapper scratch;
    bool loaded = scratch.LoadXML(text);
    SysFreeString(text);
    if (!loaded) {
        return {};
    }
    return scratch.GetRootNode();
}

// ---- entry points ----

bool XMLBuilder::BuildTimeLineXML(TimeLine* timeline, BSTR* out)
{
    if (!timeline || !out) {
        return false;
    }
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
    bool audioOnly = timeline->GetAudioOnly() != 0;
    CreateSkeleton(audioOnly);
    if (!audioOnly) {
        AddMainLine(working->GetSourceLine());
        AddMainVolume(working->GetSourceLine());
        AddEffectGroup(working->GetVideoEffectGroup(), u"VideoTransforms", false);
        AddEffectGroup(working->GetAudioEffectGroup(), u"AudioTransforms", false);
        AddPipGroup(working->GetPipGroup());
        AddTextGroup(working->GetTextGroup(), u"VideoTransforms");
    }
    AddMixGroup(working->GetMixGroup(), audioOnly);
    AddMixVolume(working->GetMixGroup(), audioOnly);
    if (!audioOnly) {
        IQivMediaFormat* video = nullptr;
        IQivMediaFormat* audio = nullptr;
        working->GetVideoFormat(&video);
        working->GetAudioFormat(&audio);
        AddDestinationFormat(video, audio);
        if (video) {
            video->Release();
        }
        if (audio) {
            audio->Release();
        }
    }
    copy.reset();
    return Finish(out);
}

bool XMLBuilder::BuildClipXML(BaseSourceLineObject* clip, BSTR* out)
{
    if (!clip || !out) {
        return false;
    }
    Clear();
    CreateSkeleton(false);
    if (!AddClip(clip)) {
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
    AddDestinationFormat(videoFormat.Get(), audioFormat.Get());
    return Finish(out);
}

bool XMLBuilder::BuildLineXML(BaseLine* line, BSTR* out)
{
    if (!line || !out) {
        return false;
    }
    Clear();
    CreateSkeleton(false);
    if (!AddMainLine(line)) {
        return document_.GetXML(out);
    }
    TimeLine* timeline = line->GetTimeLine();
    Com::ComPtr<IQivMediaFormat> video;
    Com::ComPtr<IQivMediaFormat> audio;
    if (timeline) {
        timeline->GetVideoFormat(video.Put());
        timeline->GetAudioFormat(audio.Put());
    }
    AddDestinationFormat(video.Get(), audio.Get());
    return Finish(out);
}

bool XMLBuilder::Save(const WCHAR* path)
{
    return document_.Save(path);
}

void XMLBuilder::Clear()
{
    document_.Clear();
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
    root.AppendNode(u"VideoOverlays");
    root.AppendNode(u"AudioOverlays");
    root.AppendNode(u"VideoTransforms");
    single.AppendNode(u"VideoSources");
    single.AppendNode(u"DestinationFormat");
    single.AppendNode(u"VideoTransforms");
    single.AppendNode(u"AudioTransforms");
    return single.IsValid();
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
    video->SetPropertiesByFormat(videoFormat);
    audio->SetPropertiesByFormat(audioFormat);
    XML::XMLNodeWrapper v = SerializeMediaFormat(video.Get(), u"VideoFormat");
    if (v.IsValid()) {
        parent.AppendNode(v);
    }
    XML::XMLNodeWrapper a = SerializeMediaFormat(audio.Get(), u"AudioFormat");
    if (a.IsValid()) {
        parent.AppendNode(a);
    }
    return true;
}

// ---- effects, masks, envelopes and volume ----

bool XMLBuilder::AddEffectList(XML::XMLNodeWrapper parent, EffectList* list, double begin, double end)
{
    if (!parent.IsValid() || !list) {
        return false;
    }
    for (int i = 0; i < list->GetCount(); ++i) {
        AddEffect(parent, list->GetAt(i), begin, end);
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
    if (maskType != 0) {
        XML::XMLNodeWrapper copy = parent.AppendNode(u"ImageCopy");
        copy.SetAttributeValue(u"index-from", 0);
        copy.SetAttributeValue(u"index-to", 10);
        AddEffectTime(copy, *effect, begin, end);
    }
    XML::XMLNodeWrapper element = parent.AppendNode(name.c_str());
    for (int i = 0; i < effect->GetPropertiesCount(); ++i) {
        BSTR propertyName = nullptr;
        VARIANT value;
        VariantInit(&value);
        if (effect->GetPropertyName(i, &propertyName) && propertyName && SysStringLen(propertyName) > 0 &&
            effect->GetPropertyValue(i, &value)) {
            element.SetAttributeValue(propertyName, value);
        }
        VariantClear(&value);
        SysFreeString(propertyName);
    }
    AddEffectTime(element, *effect, begin, end);
    if (maskType != 0) {
        XML::XMLNodeWrapper back = parent.AppendNode(u"ImageCopy");
        back.SetAttributeValue(u"index-from", 10);
        back.SetAttributeValue(u"index-to", 0);
        back.SetAttributeValue(u"metric", 3);
        Mask::Rect r = mask.GetRect();
        std::u16string rect = Lf(r.left) + u" " + Lf(r.top) + u" " + Lf(r.right) + u" " + Lf(r.bottom);
        if (maskType == 1 || maskType == 2) {
            back.SetAttributeValue(u"mask-type", maskType == 1 ? 3 : 5);
            back.SetAttributeValue(u"mask-points", rect.c_str());
        } else if (maskType == 3) {
            std::u16string points;
            for (const Structures::POINTD& p : mask.GetPoints()) {
                points += Lf(p.x) + u" " + Lf(p.y) + u" ";
            }
            back.SetAttributeValue(u"mask-type", 7);
            back.SetAttributeValue(u"mask-points", points.c_str());
        }
        AddEffectTime(back, *effect, begin, end);
        XML::XMLNodeWrapper clear = parent.AppendNode(u"ImageClear");
        clear.SetAttributeValue(u"index", 10);
    }
    return true;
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
    element.SetAttributeValue(u"TimeArray", times.c_str());
    element.SetAttributeValue(u"pcAmplifyArray", values.c_str());
    element.SetAttributeValue(u"SplineType", envelope->GetType() == 2 ? 1 : 0);
    element.SetAttributeValue(u"Duration", end - begin);
    AddTimeChild(element, begin, end, 0.0, 0.0);
    return true;
}

void XMLBuilder::AddGroupEffects(XML::XMLNodeWrapper parent, BaseGroup* group)
{
    for (int i = 0; i < group->GetCount(); ++i) {
        BaseLine* line = group->GetLine(i);
        if (!line || !line->GetEnabled()) {
            continue;
        }
        for (BaseLineObject* obj = line->GetFirst(); obj; obj = line->GetNext(obj)) {
            if (auto* effects = dynamic_cast<EffectLineObject*>(obj)) {
                AddEffectList(parent, &effects->GetEffects(), obj->GetBegin(), obj->GetEnd());
            }
        }
    }
}

bool XMLBuilder::AddEffectGroup(EffectLinesGroup* group, const WCHAR* name, bool audioOnly)
{
    if (!group || !group->GetEnabled()) {
        return false;
    }
    std::u16string path = audioOnly ? u"AudioOverlays/" : u"MultiSource/SingleSource/";
    path += name;
    XML::XMLNodeWrapper parent = Find(path.c_str());
    if (parent.IsValid()) {
        AddGroupEffects(parent, group);
    }
    return true;
}

bool XMLBuilder::AddTextGroup(EffectLinesGroup* group, const WCHAR* name)
{
    if (!group || !group->GetEnabled()) {
        return false;
    }
    std::u16string path = u"MultiSource/";
    path += name;
    XML::XMLNodeWrapper parent = Find(path.c_str());
    if (parent.IsValid()) {
        AddGroupEffects(parent, group);
    }
    return true;
}

namespace {

// The amplification element for a volume in percent, timed over the whole timeline.
void AddAmplify(XML::XMLNodeWrapper parent, int volume, TimeLine* timeline)
{
    UnicodeString name = GetEffectElementName(kAmplifyId);
    if (!parent.IsValid() || name.IsEmpty()) {
        return;
    }
    XML::XMLNodeWrapper element = parent.AppendNode(name.c_str());
    VARIANT db;
    VariantInit(&db);
    db.vt = VT_R8;
    db.dblVal = volume <= 0 ? -100.0 : 20.0 * std::log(volume * 0.01);
    element.SetAttributeValue(u"dbAmplify", db);
    XML::XMLNodeWrapper time = element.AppendNode(u"timeline");
    time.SetAttributeValue(u"begin", 0);
    time.SetAttributeValue(u"end", timeline ? timeline->GetDuration() : 0.0);
    time.SetAttributeValue(u"fadein", 0);
    time.SetAttributeValue(u"fadeout", 0);
}

} // namespace

bool XMLBuilder::AddMainVolume(BaseLine* line)
{
    auto* main = dynamic_cast<SourceLine*>(line);
    if (!main) {
        return false;
    }
    int volume = main->GetVolume();
    if (volume != 100) {
        AddAmplify(Find(u"MultiSource/SingleSource/AudioTransforms"), volume, main->GetTimeLine());
    }
    return true;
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
    }
    AddAmplify(transforms, volume, group->GetTimeLine());
    return true;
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
    auto appendFiller = [&](double begin, double end) {
        std::unique_ptr<ColorSource> black(ColorSource::Create(0));
        if (black) {
            XML::XMLNodeWrapper filler = CreateSourceNode(nullptr, black.get(), begin, end);
            if (filler.IsValid()) {
                parent.AppendNode(filler);
            }
        }
    };
    double previousEnd = 0.0;
    VideoCompose* previousVideo = nullptr;
    AudioCompose* previousAudio = nullptr;
    for (BaseLineObject* obj = line->GetFirst(); obj; obj = line->GetNext(obj)) {
        double gap = obj->GetBegin() - previousEnd;
        if (gap > kTolerance) {
            appendFiller(previousEnd, obj->GetBegin());
        } else if (gap < -kTolerance) {
            XML::XMLNodeWrapper transition = CreateTransitionNode(previousVideo, previousAudio, -gap);
            if (transition.IsValid()) {
                parent.AppendNode(transition);
            }
        }
        auto* clip = dynamic_cast<BaseSourceLineObject*>(obj);
        if (clip) {
            XML::XMLNodeWrapper node =
                CreateSourceNode(clip, clip->GetSource(), obj->GetBegin(), obj->GetEnd());
            if (node.IsValid()) {
                parent.AppendNode(node);
            }
        }
        previousEnd = obj->GetEnd();
        auto* mainClip = dynamic_cast<SourceLineObject*>(obj);
        previousVideo = mainClip ? mainClip->GetVideoCompose() : nullptr;
        previousAudio = mainClip ? mainClip->GetAudioCompose() : nullptr;
    }
    if (TimeLine* timeline = line->GetTimeLine()) {
        double duration = timeline->GetDuration();
        if (duration - previousEnd > kTolerance) {
            appendFiller(previousEnd, duration);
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
    return parent.AppendNode(node).IsValid();
}

XML::XMLNodeWrapper XMLBuilder::CreateTransitionNode(VideoCompose* videoCompose, AudioCompose* audioCompose,
                                                     double length)
{
    if (!(length >= 1.0) || !videoCompose || !audioCompose) {
        return {};
    }
    XML::XMLNodeWrapper node = document_.CreateNode(u"VideoCompose");
    node.SetAttributeValue(u"Time", length);
    node.SetAttributeValue(u"effectid", videoCompose->GetId());
    node.SetAttributeValue(u"AudioEffectID", audioCompose->GetId());
    node.SetAttributeValue(u"randomnumber", videoCompose->GetRandomNumber());
    return node;
}

XML::XMLNodeWrapper XMLBuilder::CreateSourceNode(BaseSourceLineObject* clip, Source* source, double begin,
                                                 double end)
{
    XML::XMLNodeWrapper node;
    if (auto* audio = dynamic_cast<AudioSource*>(source)) {
        node = document_.CreateNode(u"VideoSource");
        node.SetAttributeValue(u"FilePath", audio->FileName().c_str());
        node.SetAttributeValue(u"AudioTrack", audio->GetTrack());
        node.SetAttributeValue(u"StartTime", audio->GetSourceBegin());
        node.SetAttributeValue(u"EndTime", audio->GetSourceEnd());
        if (clip) {
            node.SetAttributeValue(u"Speed", clip->GetSpeed());
            if (clip->GetMute()) {
                node.SetAttributeValue(u"AudioTrack", -1);
            }
        }
        if (auto* video = dynamic_cast<VideoSource*>(source)) {
            int resizeType = 1;
            UnicodeString fontName = u"Arial Black";
            int fontSize = 12;
            int color = 0;
            int bold = 0;
            int italic = 0;
            int underline = 0;
            int strikeout = 0;
            int top = 0;
            int alpha = 255;
            int contour = 1;
            if (clip && clip->GetLine()) {
                const Stabilization& stabilization = clip->GetStabilization();
                if (stabilization.GetEnabled()) {
                    node.SetAttributeValue(u"Stabilize", 1);
                    XML::XMLNodeWrapper settings = node.AppendNode(u"StabilizeSettings");
                    settings.SetAttributeValue(u"Zoom", stabilization.GetZoom());
                    settings.SetAttributeValue(u"Level", stabilization.GetLevel());
                    settings.SetAttributeValue(u"Fixaspectborder", Flag(stabilization.GetFixAspectBorder()));
                    settings.SetAttributeValue(u"Sourcebackground",
                                               Flag(stabilization.GetSourceBackground()));
                    settings.SetAttributeValue(u"Dualmode", Flag(stabilization.GetDualMode()));
                }
                if (TimeLine* timeline = clip->GetTimeLine()) {
                    resizeType = timeline->GetResizeType();
                    if (SubpictureFormat* sub = timeline->GetSubpictureFormat()) {
                        fontName = sub->GetFontName();
                        color = sub->GetFontColor();
                        bold = Flag(sub->GetFontBold());
                        italic = Flag(sub->GetFontItalic());
                        underline = Flag(sub->GetFontUnderline());
                        strikeout = Flag(sub->GetFontStrikeout());
                        top = Flag(sub->GetTop());
                        alpha = sub->GetAlpha();
                        contour = Flag(sub->GetContourEnabled());
                        if (Com::ComPtr<IQivVideoFormat> output = OutputVideoFormat(timeline)) {
                            fontSize = static_cast<int>(std::trunc(
                                sub->GetFontSize() * Get(output.Get(), &IQivVideoFormat::get_Height)));
                        }
                    }
                }
            }
            node.SetAttributeValue(u"VideoTrack", video->GetVideoTrack());
            node.SetAttributeValue(u"SPTrack", video->GetSubpictureTrack());
            node.SetAttributeValue(u"CropScale", video->GetCropScale());
            node.SetAttributeValue(u"ResizeType", resizeType);
            int width = -1;
            int height = -1;
            Com::ComPtr<IUnknown> own;
            if (video->GetVideoFormat(own.Put())) {
                if (Com::ComPtr<IQivVideoFormat> format = AsVideoFormat(own.Get())) {
                    width = Get(format.Get(), &IQivVideoFormat::get_Width);
                    height = Get(format.Get(), &IQivVideoFormat::get_Height);
                }
            }
            node.SetAttributeValue(u"OriginalWidth", width);
            node.SetAttributeValue(u"OriginalHeight", height);
            node.SetAttributeValue(u"CorrectAspectX", video->GetCorrectAspectX());
            node.SetAttributeValue(u"CorrectAspectY", video->GetCorrectAspectY());
            XML::XMLNodeWrapper sub = node.AppendNode(u"SubPictureSetting");
            sub.SetAttributeValue(u"FontName", fontName.c_str());
            sub.SetAttributeValue(u"FontSize", fontSize);
            sub.SetAttributeValue(u"Color", color);
            sub.SetAttributeValue(u"FontBold", bold);
            sub.SetAttributeValue(u"FontItalic", italic);
            sub.SetAttributeValue(u"FontUnderline", underline);
            sub.SetAttributeValue(u"FontStrikeout", strikeout);
            sub.SetAttributeValue(u"Top", top);
            sub.SetAttributeValue(u"Alpha", alpha);
            sub.SetAttributeValue(u"ContourEnabled", contour);
            sub.SetAttributeValue(u"ContourWidth", 1);
            sub.SetAttributeValue(u"ContourColor", u"-16777216");
        } else {
            node.SetAttributeValue(u"VideoTrack", -1);
            node.SetAttributeValue(u"SPTrack", -1);
        }
    } else if (auto* colour = dynamic_cast<ColorSource*>(source)) {
        node = document_.CreateNode(u"ColorSource");
        node.SetAttributeValue(u"Color", colour->GetColor());
        node.SetAttributeValue(u"Duration", end - begin);
    } else if (auto* picture = dynamic_cast<ImageSource*>(source)) {
        node = document_.CreateNode(u"ImageSource");
        node.SetAttributeValue(u"FilePath", picture->FileName().c_str());
        node.SetAttributeValue(u"Duration", end - begin);
        node.SetAttributeValue(u"OriginalWidth", picture->GetWidth());
        node.SetAttributeValue(u"OriginalHeight", picture->GetHeight());
        node.SetAttributeValue(u"BackColor", picture->GetBackColor());
        node.SetAttributeValue(u"ResizeType", 1);
        if (TimeLine* timeline = TimeLineOfClip(clip)) {
            node.SetAttributeValue(u"ResizeType", timeline->GetResizeType());
        }
        ImageSource::Rect r = picture->GetRect();
        if (r.right - r.left > 0 && r.bottom - r.top > 0) {
            node.SetAttributeValue(u"CropLeft", static_cast<int>(std::trunc(r.left)));
            node.SetAttributeValue(u"CropTop", static_cast<int>(std::trunc(r.top)));
            node.SetAttributeValue(u"CropWidth", static_cast<int>(std::trunc(r.right - r.left)));
            node.SetAttributeValue(u"CropHeight", static_cast<int>(std::trunc(r.bottom - r.top)));
        }
    } else {
        return {};
    }
    if (clip && node.IsValid()) {
        double length = end - begin;
        if (clip->GetInitialVideoEffects().GetCount() > 0) {
            AddEffectList(node.AppendNode(u"InitialVideoTransforms"), &clip->GetInitialVideoEffects(), 0.0,
                          length);
        }
        if (clip->GetColorCorrection().GetCount() > 0 || clip->GetVideoEffects().GetCount() > 0) {
            XML::XMLNodeWrapper transforms = node.AppendNode(u"VideoTransforms");
            AddEffectList(transforms, &clip->GetColorCorrection(), 0.0, length);
            AddEffectList(transforms, &clip->GetVideoEffects(), 0.0, length);
        }
        if (clip->GetAudioEffects().GetCount() > 0 || clip->GetAudioEnvelope().GetEnabled()) {
            XML::XMLNodeWrapper transforms = node.AppendNode(u"AudioTransforms");
            AddEffectList(transforms, &clip->GetAudioEffects(), 0.0, length);
            AddEnvelope(transforms, &clip->GetAudioEnvelope(), 0.0, length,
                        std::floor(clip->GetLoopBegin(false)));
        }
    }
    return node;
}

// ---- overlays and audio mixes ----

bool XMLBuilder::AddPipGroup(PipLinesGroup* group)
{
    if (!group || !group->GetEnabled()) {
        return false;
    }
    for (int i = 0; i < group->GetCount(); ++i) {
        BaseLine* line = group->GetLine(i);
        if (!line || !line->GetEnabled()) {
            continue;
        }
        for (BaseLineObject* obj = line->GetFirst(); obj; obj = line->GetNext(obj)) {
            if (auto* clip = dynamic_cast<PipLineObject*>(obj)) {
                AddPipObject(clip);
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
    setting.SetAttributeValue(u"StartTime", clip->GetBegin());
    setting.SetAttributeValue(u"EndTime", clip->GetEnd());
    if (timeline && timeline->GetPipGroup()) {
        setting.SetAttributeValue(u"AudioWeight", timeline->GetPipGroup()->GetVolume());
    }
    AddOverlaySettings(setting, clip);
    XML::XMLNodeWrapper single = overlay.AppendNode(u"SingleSource");
    XML::XMLNodeWrapper sources = single.AppendNode(u"VideoSources");
    XML::XMLNodeWrapper source = CreateSourceNode(clip, clip->GetSource(), clip->GetBegin(), clip->GetEnd());
    if (source.IsValid()) {
        sources.AppendNode(source);
    }
    XML::XMLNodeWrapper destination = single.AppendNode(u"DestinationFormat");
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
                XML::XMLNodeWrapper format = SerializeMediaFormat(sized.Get(), u"VideoFormat");
                if (format.IsValid()) {
                    destination.AppendNode(format);
                }
            }
        }
        if (Com::ComPtr<IQivMediaFormat> audio = AudioFormatOf(timeline)) {
            XML::XMLNodeWrapper format = SerializeMediaFormat(audio.Get(), u"AudioFormat");
            if (format.IsValid()) {
                destination.AppendNode(format);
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
    setting.AppendNode(u"AlphaTransparency").SetText(Platform::FormatInt(clip->GetTransparency()).c_str());
    auto compose = [&](const WCHAR* name, double duration, const VideoCompose& c) {
        if (duration > 0) {
            XML::XMLNodeWrapper node = setting.AppendNode(name);
            node.SetAttributeValue(u"Time", duration * length);
            node.SetAttributeValue(u"effectid", c.GetId());
            node.SetAttributeValue(u"randomnumber", c.GetRandomNumber());
        }
    };
    compose(u"VideoComposeBegin", clip->GetBeginComposeDuration(), clip->GetBeginCompose());
    compose(u"VideoComposeEnd", clip->GetEndComposeDuration(), clip->GetEndCompose());
    const Chromokey& key = clip->GetChromokey();
    if (key.GetEnabled()) {
        XML::XMLNodeWrapper node = setting.AppendNode(u"ChromokeySetting");
        node.SetAttributeValue(u"Type", 1);
        node.SetAttributeValue(u"color", key.GetColor().c_str());
        node.SetAttributeValue(u"threshold", key.GetThreshold());
        node.SetAttributeValue(u"edgessmooth", key.GetEdgesSmooth());
    }

    TimeLine* timeline = TimeLineOfClip(clip);
    Com::ComPtr<IQivVideoFormat> output = OutputVideoFormat(timeline);
    Com::ComPtr<IUnknown> own;
    if (!output || !clip->GetSource() || !clip->GetSource()->GetVideoFormat(own.Put()) || !own) {
        return true;
    }
    const double W = Get(output.Get(), &IQivVideoFormat::get_Width);
    const double H = Get(output.Get(), &IQivVideoFormat::get_Height);
    auto X = [&](double x) { return Ld(W * x); };
    auto Y = [&](double y) { return Ld(H * y); };
    const Trajectory& trajectory = clip->GetTrajectory();
    const TrajectoryPoint still = trajectory.GetStatic();
    if (trajectory.GetType() == 0) {
        setting.AppendNode(u"centerx").SetText(X(still.x).c_str());
        setting.AppendNode(u"centery").SetText(Y(still.y).c_str());
        setting.AppendNode(u"Rotate").SetAttributeValue(u"Angle", still.angle);
        return true;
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
    curve.SetAttributeValue(u"Time", time.c_str());
    curve.SetAttributeValue(u"Points", points.c_str());
    setting.AppendNode(u"Rotate").SetAttributeValue(
        u"Units",
        KeyUnits(trajectory, length, still.angle, [](const TrajectoryPoint& p) { return p.angle; }).c_str());
    setting.AppendNode(u"Scale").SetAttributeValue(
        u"Units",
        KeyUnits(trajectory, length, 0.5, [](const TrajectoryPoint& p) { return p.scale; }).c_str());
    return true;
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
    sources.SetAttributeValue(u"OverflowCorrection", Flag(group->GetOverflowCorrection()));
    for (int i = 0; i < group->GetCount(); ++i) {
        BaseLine* line = group->GetLine(i);
        if (!line || !line->GetEnabled()) {
            continue;
        }
        for (BaseLineObject* obj = line->GetFirst(); obj; obj = line->GetNext(obj)) {
            if (auto* clip = dynamic_cast<BaseSourceLineObject*>(obj)) {
                AddMixObject(clip, audioOnly);
            }
        }
    }
    TimeLine* timeline = group->GetTimeLine();
    if (audioOnly && timeline) {
        parent.AppendNode(u"AudioTransforms");
        AddEffectGroup(timeline->GetAudioEffectGroup(), u"AudioTransforms", true);
    }
    if (sources.GetNodesCount() > 0 && timeline) {
        XML::XMLNodeWrapper destination = parent.AppendNode(u"DestinationFormat");
        if (Com::ComPtr<IQivMediaFormat> audio = AudioFormatOf(timeline)) {
            XML::XMLNodeWrapper format = SerializeMediaFormat(audio.Get(), u"AudioFormat");
            if (format.IsValid()) {
                destination.AppendNode(format);
            }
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
    node.SetAttributeValue(u"StartTime", clip->GetBegin());
    node.SetAttributeValue(u"Duration", length);
    if (clip->GetMute()) {
        node.SetAttributeValue(u"Amplify", 0);
    }
    if (auto* audio = dynamic_cast<AudioSource*>(clip->GetSource())) {
        XML::XMLNodeWrapper source = node.AppendNode(u"Source");
        source.SetAttributeValue(u"FilePath", audio->FileName().c_str());
        source.SetAttributeValue(u"AudioTrack", audio->GetTrack());
        double offset = clip->GetLoopBegin(true);
        const double duration = audio->GetDuration();
        if (duration > 0) {
            while (offset < 0) {
                offset += duration;
            }
        }
        source.SetAttributeValue(u"PlayOffset", offset);
        source.SetAttributeValue(u"Speed", clip->GetSpeed());
    }
    if (clip->GetAudioEffects().GetCount() > 0 || clip->GetAudioEnvelope().GetEnabled()) {
        XML::XMLNodeWrapper transforms = node.AppendNode(u"AudioTransforms");
        AddEffectList(transforms, &clip->GetAudioEffects(), 0.0, length);
        AddEnvelope(transforms, &clip->GetAudioEnvelope(), 0.0, length,
                    std::floor(clip->GetLoopBegin(false)));
    }
    return true;
}

// ---- job wrappers and chapters ----

XML::XMLNodeWrapper XMLBuilder::AddAdditionalParam(XML::XMLNodeWrapper destination,
                                                   const std::u16string& extra)
{
    if (!extra.empty()) {
        XML::XMLDocumentWrapper params;
        if (params.LoadXML(extra.c_str())) {
            XML::XMLNodeWrapper root = params.GetRootNode();
            if (root.IsValid()) {
                destination.AppendNode(root);
            }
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
    BSTR scratch = nullptr;
    bool built = BuildTimeLineXML(job->TimeLine, &scratch);
    SysFreeString(scratch);
    if (!built) {
        return false;
    }
    XML::XMLDocumentWrapper wrapper;
    XML::XMLNodeWrapper root = wrapper.AppendNode(u"VideoConverter");
    root.SetAttributeValue(u"ThreadType", job->ThreadType);
    root.SetAttributeValue(u"ThreadPriority", job->ThreadPriority);
    root.SetAttributeValue(u"TempFolder", job->TempFolder.c_str());
    XML::XMLNodeWrapper description = document_.GetRootNode();
    if (description.IsValid()) {
        root.AppendNode(description);
    }
    XML::XMLNodeWrapper destination = root.AppendNode(u"Destination");
    destination.SetAttributeValue(u"FilePath", job->Destination.c_str());
    destination.SetAttributeValue(u"FileType", job->FileType);
    if (job->MaxFileSize > 0) {
        destination.SetAttributeValue(u"MaxFileSize", job->MaxFileSize);
    }
    for (auto [format, name] :
         {std::pair<IQivMediaFormat*, const WCHAR*>{job->VideoFormat, u"VideoFormat"},
          std::pair<IQivMediaFormat*, const WCHAR*>{job->AudioFormat, u"AudioFormat"}}) {
        XML::XMLNodeWrapper node = SerializeMediaFormat(format, name);
        if (node.IsValid()) {
            destination.AppendNode(node);
        }
    }
    XML::XMLNodeWrapper additional = AddAdditionalParam(destination, job->AdditionalParams);
    if (job->FileType == 11) {
        XML::XMLNodeWrapper dvd = Family(additional, u"DVDParam");
        XML::XMLNodeWrapper params = dvd.AppendNode(u"Params");
        params.SetAttributeValue(u"PrepareDVDFolder", 1);
        params.SetAttributeValue(u"LoopVideo", Flag(job->LoopVideo != 0));
        dvd.AppendNode(u"Titleset").SetAttributeValue(u"TitlesetNumber", job->TitlesetNumber);
        AddChapters(dvd, job->TimeLine, job->Chapters);
    }
    if (IsQuickTimeType(job->FileType)) {
        AddChapters(Family(additional, u"QTParam"), job->TimeLine, job->Chapters);
    }
    if (job->FileType == 3) {
        AddChapters(Family(additional, u"WMVParam"), job->TimeLine, job->Chapters);
    }
    if (job->FileType == 7) {
        Family(additional, u"SWFParam")
            .AppendNode(u"Params")
            .SetAttributeValue(u"SWFActionStopAtTheEnd", job->SwfLoop ? 0 : 1);
    }
    document_ = wrapper;
    return Finish(out);
}

bool XMLBuilder::BuildRecutJobXML(Recutter* recutter, BSTR* out)
{
    if (!recutter || !out || !recutter->GetTimeLine()) {
        return false;
    }
    BSTR scratch = nullptr;
    bool built = BuildTimeLineXML(recutter->GetTimeLine(), &scratch);
    SysFreeString(scratch);
    if (!built) {
        return false;
    }
    XML::XMLDocumentWrapper wrapper;
    XML::XMLNodeWrapper root = wrapper.AppendNode(u"Cutlane");
    root.SetAttributeValue(u"ThreadPriority", recutter->GetThreadPriority());
    if (recutter->GetSuppressReencoding()) {
        root.SetAttributeValue(u"SuppressReencoding", 1);
    }
    XML::XMLNodeWrapper description = document_.GetRootNode();
    if (description.IsValid()) {
        root.AppendNode(description);
    }
    XML::XMLNodeWrapper destination = root.AppendNode(u"Destination");
    BSTR path = nullptr;
    recutter->GetDestination(&path);
    destination.SetAttributeValue(u"FilePath", path ? path : u"");
    SysFreeString(path);
    destination.SetAttributeValue(u"FileType", recutter->GetFileType());
    if (recutter->GetMaxFileSize() > 0) {
        destination.SetAttributeValue(u"MaxFileSize", recutter->GetMaxFileSize());
    }
    Com::ComPtr<IUnknown> format;
    if (recutter->GetFormat(format.Put())) {
        XML::XMLNodeWrapper node = SerializeMediaFormat(format.Get(), u"AudioFormat");
        if (node.IsValid()) {
            destination.AppendNode(node);
        }
    }
    XML::XMLNodeWrapper additional = AddAdditionalParam(destination, std::u16string());
    TimeLine* timeline = recutter->GetTimeLine();
    const int fileType = recutter->GetFileType();
    if (fileType == 11) {
        XML::XMLNodeWrapper dvd = Family(additional, u"DVDParam");
        dvd.AppendNode(u"Titleset").SetAttributeValue(u"TitlesetNumber", 0);
        AddChapters(dvd, timeline, recutter->GetChapters());
    }
    if (IsQuickTimeType(fileType)) {
        AddChapters(Family(additional, u"QTParam"), timeline, recutter->GetChapters());
    }
    if (fileType == 3) {
        AddChapters(Family(additional, u"WMVParam"), timeline, recutter->GetChapters());
    }
    document_ = wrapper;
    return Finish(out);
}

bool XMLBuilder::AddChapters(XML::XMLNodeWrapper parent, TimeLine* timeline, ChapterList* chapters)
{
    if (!timeline || !chapters) {
        return false;
    }
    XML::XMLNodeWrapper list = parent.AppendNode(u"Chapters");
    DeletionLine* deletion = timeline->GetDeletionLine();
    const bool cut = deletion && deletion->GetEnabled();
    for (int i = 0; i < chapters->GetCount(); ++i) {
        Chapter* chapter = chapters->GetAt(i);
        if (!chapter) {
            continue;
        }
        double t = chapter->GetTime();
        if (cut) {
            if (deletion->GetObjectAt(t, 0)) {
                continue;
            }
            double removed = 0.0;
            for (BaseLineObject* obj = deletion->GetFirst(); obj && obj->GetEnd() <= t;
                 obj = deletion->GetNext(obj)) {
                removed += obj->GetEnd() - obj->GetBegin();
            }
            t -= removed;
        }
        list.AppendNode(u"Chapter").SetAttributeValue(u"TimeStamp", t);
    }
    return true;
}

} // namespace TimeLineEditing
