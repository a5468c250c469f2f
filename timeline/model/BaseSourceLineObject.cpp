#include "timeline/model/BaseSourceLineObject.h"

#include "timeline/model/AudioSource.h"
#include "timeline/model/ColorSource.h"
#include "timeline/model/ElementName.h"
#include "timeline/model/GlobalEventsDispatcher.h"
#include "timeline/model/IXMLBuilder.h"
#include "timeline/model/ImageSource.h"
#include "timeline/model/TimeLineEventsDispatcher.h"
#include "timeline/model/VideoSource.h"
#include "timeline/model/XMLBuilder.h"
#include "timeline/model/XMLReading.h"

#include "platform/com/ComBstr.h"

#include <cmath>
#include <typeinfo>

namespace TimeLineEditing {

using namespace XMLReading;

namespace {

// The name after the receivers of the global file event had their say: they may replace it,
// for instance by a file the user located in place of a missing one.
UnicodeString ResolveFileName(const UnicodeString& name, const std::type_info& sourceType)
{
    if (!gGlobalEventsDispatcher) {
        return name;
    }
    if (gGlobalEventsDispatcher->GetReceiversCount() == 0) {
        // Nobody to ask: the name as the event's string would carry it, up to a NUL.
        return UnicodeString(name.c_str());
    }
    // The receivers may replace the text; the holder frees whichever it ends with.
    Com::Bstr text(name.c_str());
    BSTR held = text.Detach();
    gGlobalEventsDispatcher->OnResolveSourceFile(&held, sourceType);
    text.Reset(held);
    return text ? UnicodeString(text.Get()) : UnicodeString();
}

} // namespace

BaseSourceLineObject::BaseSourceLineObject(Source* source, bool wholeMs)
{
    if (source && source->SetParent(this)) {
        source_ = source;
        if (TimedSource* timed = GetTimedSource()) {
            StoreBegin(0, wholeMs);
            StoreEnd(timed->GetSourceEnd() - timed->GetSourceBegin(), wholeMs);
        }
    }
}

BaseSourceLineObject::~BaseSourceLineObject()
{
    delete source_;
    source_ = nullptr;
}

TimedSource* BaseSourceLineObject::GetTimedSource() const
{
    return dynamic_cast<TimedSource*>(source_);
}

double BaseSourceLineObject::GetLoopBegin(bool raw) const
{
    return raw ? loopBegin_ : std::floor(loopBegin_ / speed_);
}

void BaseSourceLineObject::SetFlag(bool& field, bool value)
{
    if (!GetTimedSource()) {
        return;
    }
    TimeLineEventsDispatcher* events = GetTimeLineEvents(this);
    if (events) {
        events->OnObjectChange(this, true);
    }
    field = value;
    if (events) {
        events->OnObjectChange(this, false);
    }
}

void BaseSourceLineObject::SetLoop(bool loop)
{
    SetFlag(loop_, loop);
}

void BaseSourceLineObject::SetMute(bool mute)
{
    SetFlag(mute_, mute);
}

void BaseSourceLineObject::LimitBegin(double& time)
{
    BaseLineObject::LimitBegin(time);
    TimedSource* timed = GetTimedSource();
    if (!timed || loop_) {
        return;
    }
    // The earliest begin plays the media's time 0.
    double room = timed->GetSourceBegin() / speed_;
    if (room < GetBegin() - time) {
        time = GetBegin() - room;
    }
}

void BaseSourceLineObject::LimitEnd(double& time)
{
    BaseLineObject::LimitEnd(time);
    TimedSource* timed = GetTimedSource();
    if (!timed || loop_) {
        return;
    }
    double duration = timed->GetDuration();
    if (!(duration > 0)) {
        // The file's length is unknown (it cannot be reached): no media limit can be told, and
        // a limit from a length of 0 would put the end before the begin.
        return;
    }
    // The latest end plays the media's last moment.
    double room = (duration - timed->GetSourceEnd()) / speed_;
    if (room < time - GetEnd()) {
        time = GetEnd() + room;
    }
}

void BaseSourceLineObject::SetBeginRaw(double time, bool wholeMs)
{
    if (TimedSource* timed = GetTimedSource()) {
        double d = (std::floor(time) - GetBegin()) * speed_;
        if (loop_) {
            loopBegin_ += d;
        } else {
            timed->SetSourceBegin(timed->GetSourceBegin() + d, true);
            loopBegin_ = timed->GetSourceBegin();
        }
    }
    StoreBegin(time, wholeMs);
}

void BaseSourceLineObject::SetEndRaw(double time, bool wholeMs)
{
    TimedSource* timed = GetTimedSource();
    if (timed && !loop_) {
        timed->SetSourceEnd(timed->GetSourceEnd() + (std::floor(time) - GetEnd()) * speed_, true);
    }
    StoreEnd(time, wholeMs);
}

double BaseSourceLineObject::FrameBoundaryNear(double time)
{
    auto* video = dynamic_cast<VideoSource*>(source_);
    if (!video || loop_ || !(speed_ > 0)) {
        return time;
    }
    const double frame = video->GetFrameDuration();
    if (!(frame > 0)) {
        return time;
    }
    const double begin = GetBegin();
    const double end = GetEnd();
    const double mediaBegin = video->GetSourceBegin();
    // Frame k of the file starts at k * frame (media ms); on the timeline at the whole
    // millisecond where it is first shown.
    const auto at = [&](double k) { return std::ceil(begin + (k * frame - mediaBegin) / speed_ - 1e-6); };
    double k = std::round((mediaBegin + (time - begin) * speed_) / frame);
    if (!(at(k) > begin)) {
        k += 1;
    } else if (!(at(k) < end)) {
        k -= 1;
    }
    const double boundary = at(k);
    return boundary > begin && boundary < end ? boundary : time;
}

HRESULT BaseSourceLineObject::ExportXml(BSTR* out, IXMLBuilder* builder)
{
    if (!builder) {
        XMLBuilder local;
        return local.BuildClipXML(this, out) ? S_OK : E_FAIL;
    }
    return builder->BuildClipXML(this, out) ? S_OK : E_FAIL;
}

bool BaseSourceLineObject::WriteXML(ElementWriter node)
{
    if (!BaseLineObject::WriteXML(node)) {
        return false;
    }
    WriteTo(&colorCorrection_, node.AppendNode(u"ColorCorrection"));
    WriteTo(&initialVideoEffects_, node.AppendNode(u"InitialVideoEffects"));
    WriteTo(&videoEffects_, node.AppendNode(u"VideoEffects"));
    WriteTo(&audioEffects_, node.AppendNode(u"AudioEffects"));
    WriteTo(&audioEnvelope_, node.AppendNode(u"AudioEnvelope"));
    WriteTo(&stabilization_, node.AppendNode(u"Stabilization"));
    node.SetAttributeValue(u"speed", speed_);
    node.SetAttributeValue(u"loop", loop_ ? 1 : 0);
    node.SetAttributeValue(u"loopbegin", loopBegin_);
    node.SetAttributeValue(u"mute", mute_ ? 1 : 0);
    WriteSource(node.AppendNode(u"Source"));
    return true;
}

void BaseSourceLineObject::WriteSource(ElementWriter node)
{
    if (!node.IsValid() || !source_) {
        return;
    }
    if (auto* color = dynamic_cast<ColorSource*>(source_)) {
        node.SetAttributeValue(u"sourcetype", u"color");
        node.SetAttributeValue(u"color", color->GetColor());
    } else if (auto* image = dynamic_cast<ImageSource*>(source_)) {
        node.SetAttributeValue(u"sourcetype", u"image");
        node.SetAttributeValue(u"filename", image->FileName().c_str());
        node.SetAttributeValue(u"width", image->GetWidth());
        node.SetAttributeValue(u"height", image->GetHeight());
        node.SetAttributeValue(u"color", image->GetBackColor());
        ElementWriter rect = node.AppendNode(u"Rect");
        if (rect.IsValid()) {
            ImageSource::Rect r = image->GetRect();
            rect.SetAttributeValue(u"left", r.left);
            rect.SetAttributeValue(u"top", r.top);
            rect.SetAttributeValue(u"right", r.right);
            rect.SetAttributeValue(u"bottom", r.bottom);
        }
    } else if (auto* audio = dynamic_cast<AudioSource*>(source_)) {
        // A video source is an audio source too: the audio attributes first, the kind then
        // corrected and the video attributes added.
        node.SetAttributeValue(u"sourcetype", u"audio");
        node.SetAttributeValue(u"filename", audio->FileName().c_str());
        node.SetAttributeValue(u"sourcebegin", audio->GetSourceBegin());
        node.SetAttributeValue(u"sourceend", audio->GetSourceEnd());
        node.SetAttributeValue(u"audiotrack", audio->GetTrack());
        if (auto* video = dynamic_cast<VideoSource*>(source_)) {
            node.SetAttributeValue(u"sourcetype", u"video");
            node.SetAttributeValue(u"videotrack", video->GetVideoTrack());
            node.SetAttributeValue(u"subpicturetrack", video->GetSubpictureTrack());
            node.SetAttributeValue(u"cropscale", video->GetCropScale());
            node.SetAttributeValue(u"correctaspectx", video->GetCorrectAspectX());
            node.SetAttributeValue(u"correctaspecty", video->GetCorrectAspectY());
        }
    }
}

namespace {

// What a "Source" element tells: its fields as text and numbers, each at the reader's default
// when absent. The XML reader and the in-memory copy both make the source from these, so a
// copy meets the same file check, the same fallbacks and the same receivers of the file event.
struct SourceValues
{
    bool hasType = false;
    UnicodeString type;
    UnicodeString fileName;
    double sourceBegin = 0;
    double sourceEnd = 0;
    int audioTrack = -1;
    int videoTrack = -1;
    int subpictureTrack = -1;
    int cropScale = -1;
    int correctAspectX = -1;
    int correctAspectY = -1;
    int width = 0;
    int height = 0;
    int color = 0;
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
};

SourceValues ValuesFromXML(const XML::XMLNodeWrapper& node)
{
    SourceValues v;
    if (!node.IsValid()) {
        return v;
    }
    // The element's attributes are read once and asked for each field.
    const XML::XMLAttributes attributes(node);
    if (!ReadText(attributes, u"sourcetype", v.type)) {
        return v;
    }
    v.hasType = true;
    // Only the attributes the kind uses are looked up.
    const bool video = v.type == u"video";
    const bool audio = v.type == u"audio";
    const bool image = v.type == u"image";
    if (video || audio || image) {
        ReadText(attributes, u"filename", v.fileName);
    }
    if (video || audio) {
        ReadDouble(attributes, u"sourcebegin", v.sourceBegin);
        ReadDouble(attributes, u"sourceend", v.sourceEnd);
        ReadInt(attributes, u"audiotrack", v.audioTrack);
    }
    if (video) {
        ReadInt(attributes, u"videotrack", v.videoTrack);
        ReadInt(attributes, u"subpicturetrack", v.subpictureTrack);
        ReadInt(attributes, u"cropscale", v.cropScale);
        ReadInt(attributes, u"correctaspectx", v.correctAspectX);
        ReadInt(attributes, u"correctaspecty", v.correctAspectY);
    }
    if (image) {
        ReadInt(attributes, u"width", v.width);
        ReadInt(attributes, u"height", v.height);
        const XML::XMLAttributes rect(FirstChildNamed(node, u"Rect"));
        ReadDouble(rect, u"left", v.left);
        ReadDouble(rect, u"top", v.top);
        ReadDouble(rect, u"right", v.right);
        ReadDouble(rect, u"bottom", v.bottom);
    }
    if (video || image || v.type == u"color") {
        ReadInt(attributes, u"color", v.color);
    }
    return v;
}

// The values the "Source" element written for source would give back: the same fields as
// WriteSource writes, each kept as the element keeps it.
SourceValues ValuesOf(Source* source)
{
    SourceValues v;
    if (!source) {
        return v;
    }
    v.hasType = true;
    ColorSource* color = nullptr;
    ImageSource* image = nullptr;
    AudioSource* audio = nullptr;
    VideoSource* video = nullptr;
    // The four classes themselves are told apart by their type alone; only a class derived
    // from one of them needs the casts, in the writer's order.
    const std::type_info& kind = typeid(*source);
    if (kind == typeid(AudioSource)) {
        audio = static_cast<AudioSource*>(source);
    } else if (kind == typeid(VideoSource)) {
        video = static_cast<VideoSource*>(source);
        audio = video;
    } else if (kind == typeid(ImageSource)) {
        image = static_cast<ImageSource*>(source);
    } else if (kind == typeid(ColorSource)) {
        color = static_cast<ColorSource*>(source);
    } else if (!(color = dynamic_cast<ColorSource*>(source)) &&
               !(image = dynamic_cast<ImageSource*>(source))) {
        audio = dynamic_cast<AudioSource*>(source);
        video = audio ? dynamic_cast<VideoSource*>(source) : nullptr;
    }
    if (color) {
        v.type = u"color";
        v.color = color->GetColor();
    } else if (image) {
        v.type = u"image";
        v.fileName = StoredText(image->FileName().c_str());
        v.width = image->GetWidth();
        v.height = image->GetHeight();
        v.color = image->GetBackColor();
        ImageSource::Rect r = image->GetRect();
        v.left = StoredRealOr(r.left, 0);
        v.top = StoredRealOr(r.top, 0);
        v.right = StoredRealOr(r.right, 0);
        v.bottom = StoredRealOr(r.bottom, 0);
    } else if (audio) {
        v.type = u"audio";
        v.fileName = StoredText(audio->FileName().c_str());
        v.sourceBegin = StoredRealOr(audio->GetSourceBegin(), 0);
        v.sourceEnd = StoredRealOr(audio->GetSourceEnd(), 0);
        v.audioTrack = audio->GetTrack();
        if (video) {
            v.type = u"video";
            v.videoTrack = video->GetVideoTrack();
            v.subpictureTrack = video->GetSubpictureTrack();
            v.cropScale = video->GetCropScale();
            v.correctAspectX = video->GetCorrectAspectX();
            v.correctAspectY = video->GetCorrectAspectY();
        }
    } else {
        // A kind the writer does not know leaves the element without a type.
        v.hasType = false;
    }
    return v;
}

// A new source from the values; null when they describe none. A file source asks the
// receivers of the file event for its name first.
Source* MakeSource(const SourceValues& v)
{
    if (!v.hasType) {
        return nullptr;
    }
    if (v.type == u"video") {
        UnicodeString fileName = ResolveFileName(v.fileName, typeid(VideoSource));
        if (fileName.IsEmpty()) {
            return ColorSource::Create(v.color);
        }
        VideoSource* video = VideoSource::FromValues(fileName, v.sourceBegin, v.sourceEnd);
        if (video) {
            video->SetVideoTrack(v.videoTrack);
            video->SetTrack(v.audioTrack);
            video->SetSubpictureTrack(v.subpictureTrack);
            video->SetCropScale(v.cropScale);
            video->SetCorrectAspectX(v.correctAspectX);
            video->SetCorrectAspectY(v.correctAspectY);
        }
        return video;
    }
    if (v.type == u"audio") {
        UnicodeString fileName = ResolveFileName(v.fileName, typeid(AudioSource));
        if (fileName.IsEmpty()) {
            return nullptr;
        }
        AudioSource* audio = AudioSource::FromValues(fileName, v.sourceBegin, v.sourceEnd);
        if (audio) {
            audio->SetTrack(v.audioTrack);
        }
        return audio;
    }
    if (v.type == u"image") {
        UnicodeString fileName = ResolveFileName(v.fileName, typeid(ImageSource));
        if (fileName.IsEmpty()) {
            return ColorSource::Create(v.color);
        }
        ImageSource* image = ImageSource::FromValues(fileName, v.width, v.height);
        if (image) {
            image->SetBackColor(v.color);
            if (v.right - v.left > 0 && v.bottom - v.top > 0) {
                image->SetRect(v.left, v.top, v.right, v.bottom);
            }
        }
        return image;
    }
    if (v.type == u"color") {
        return ColorSource::Create(v.color);
    }
    return nullptr;
}

} // namespace

Source* BaseSourceLineObject::ReadSource(const XML::XMLNodeWrapper& node)
{
    return MakeSource(ValuesFromXML(node));
}

bool BaseSourceLineObject::ReadXML(const XML::XMLNodeWrapper& node)
{
    if (!node.IsValid()) {
        return false;
    }
    TimeLineEventsDispatcher* events = GetTimeLineEvents(this);
    if (events) {
        events->OnObjectChange(this, true);
    }
    delete source_;
    source_ = nullptr;
    bool result = BaseLineObject::ReadXML(node);
    {
        const XML::XMLAttributes attributes(node);
        ReadDouble(attributes, u"speed", speed_);
        ReadFlag(attributes, u"loop", loop_);
        ReadDouble(attributes, u"loopbegin", loopBegin_);
        ReadFlag(attributes, u"mute", mute_);
    }
    if (Source* source = ReadSource(FirstChildNamed(node, u"Source"))) {
        if (source->SetParent(this)) {
            source_ = source;
        } else {
            delete source;
        }
    }
    if (XML::XMLNodeWrapper child = FirstChildNamed(node, u"ColorCorrection"); child.IsValid()) {
        colorCorrection_.ReadXML(child);
    }
    if (XML::XMLNodeWrapper child = FirstChildNamed(node, u"InitialVideoEffects"); child.IsValid()) {
        initialVideoEffects_.ReadXML(child);
    }
    if (XML::XMLNodeWrapper child = FirstChildNamed(node, u"VideoEffects"); child.IsValid()) {
        videoEffects_.ReadXML(child);
    }
    if (XML::XMLNodeWrapper child = FirstChildNamed(node, u"AudioEffects"); child.IsValid()) {
        audioEffects_.ReadXML(child);
    }
    if (XML::XMLNodeWrapper child = FirstChildNamed(node, u"AudioEnvelope"); child.IsValid()) {
        audioEnvelope_.ReadXML(child);
    }
    if (XML::XMLNodeWrapper child = FirstChildNamed(node, u"Stabilization"); child.IsValid()) {
        stabilization_.ReadXML(child);
    }
    if (events) {
        events->OnObjectChange(this, false);
    }
    return result && source_ != nullptr;
}

} // namespace TimeLineEditing

namespace TimeLineEditing {

bool BaseSourceLineObject::ReadNative(const BaseLineObject& otherObject)
{
    auto* other = dynamic_cast<const BaseSourceLineObject*>(&otherObject);
    if (!other) {
        return BaseLineObject::ReadNative(otherObject) && source_ != nullptr;
    }
    delete source_;
    source_ = nullptr;
    bool result = BaseLineObject::ReadNative(*other);
    StoredReal(other->speed_, speed_);
    loop_ = other->loop_;
    StoredReal(other->loopBegin_, loopBegin_);
    mute_ = other->mute_;
    if (Source* source = MakeSource(ValuesOf(other->source_))) {
        if (source->SetParent(this)) {
            source_ = source;
        } else {
            delete source;
        }
    }
    colorCorrection_.ReadNative(other->colorCorrection_);
    initialVideoEffects_.ReadNative(other->initialVideoEffects_);
    videoEffects_.ReadNative(other->videoEffects_);
    audioEffects_.ReadNative(other->audioEffects_);
    audioEnvelope_.ReadNative(other->audioEnvelope_);
    stabilization_.ReadNative(other->stabilization_);
    return result && source_ != nullptr;
}

} // namespace TimeLineEditing
