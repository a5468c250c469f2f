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
    BSTR text = SysAllocString(name.c_str());
    gGlobalEventsDispatcher->OnResolveSourceFile(&text, sourceType);
    UnicodeString resolved = text ? UnicodeString(text) : UnicodeString();
    SysFreeString(text);
    return resolved;
}

double DoubleOr(const XML::XMLNodeWrapper& node, const WCHAR* name, double fallback)
{
    double value = fallback;
    ReadDouble(node, name, value);
    return value;
}

int IntOr(const XML::XMLNodeWrapper& node, const WCHAR* name, int fallback)
{
    int value = fallback;
    ReadInt(node, name, value);
    return value;
}

Source* ReadColorSource(const XML::XMLNodeWrapper& node)
{
    return ColorSource::Create(IntOr(node, u"color", 0));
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

HRESULT BaseSourceLineObject::ExportXml(BSTR* out, IXMLBuilder* builder)
{
    if (!builder) {
        XMLBuilder local;
        return local.BuildClipXML(this, out) ? S_OK : E_FAIL;
    }
    return builder->BuildClipXML(this, out) ? S_OK : E_FAIL;
}

bool BaseSourceLineObject::WriteXML(XML::XMLNodeWrapper node)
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

void BaseSourceLineObject::WriteSource(XML::XMLNodeWrapper node)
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
        XML::XMLNodeWrapper rect = node.AppendNode(u"Rect");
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

Source* BaseSourceLineObject::ReadSource(const XML::XMLNodeWrapper& node)
{
    UnicodeString type;
    if (!node.IsValid() || !ReadText(node, u"sourcetype", type)) {
        return nullptr;
    }
    UnicodeString fileName;
    if (type == u"video") {
        ReadText(node, u"filename", fileName);
        fileName = ResolveFileName(fileName, typeid(VideoSource));
        if (fileName.IsEmpty()) {
            return ReadColorSource(node);
        }
        VideoSource* video = VideoSource::FromValues(fileName, DoubleOr(node, u"sourcebegin", 0),
                                                     DoubleOr(node, u"sourceend", 0));
        if (video) {
            video->SetVideoTrack(IntOr(node, u"videotrack", -1));
            video->SetTrack(IntOr(node, u"audiotrack", -1));
            video->SetSubpictureTrack(IntOr(node, u"subpicturetrack", -1));
            video->SetCropScale(IntOr(node, u"cropscale", -1));
            video->SetCorrectAspectX(IntOr(node, u"correctaspectx", -1));
            video->SetCorrectAspectY(IntOr(node, u"correctaspecty", -1));
        }
        return video;
    }
    if (type == u"audio") {
        ReadText(node, u"filename", fileName);
        fileName = ResolveFileName(fileName, typeid(AudioSource));
        if (fileName.IsEmpty()) {
            return nullptr;
        }
        AudioSource* audio = AudioSource::FromValues(fileName, DoubleOr(node, u"sourcebegin", 0),
                                                     DoubleOr(node, u"sourceend", 0));
        if (audio) {
            audio->SetTrack(IntOr(node, u"audiotrack", -1));
        }
        return audio;
    }
    if (type == u"image") {
        ReadText(node, u"filename", fileName);
        fileName = ResolveFileName(fileName, typeid(ImageSource));
        if (fileName.IsEmpty()) {
            return ReadColorSource(node);
        }
        int width = IntOr(node, u"width", 0);
        int height = IntOr(node, u"height", 0);
        int color = IntOr(node, u"color", 0);
        XML::XMLNodeWrapper rect = FirstChildNamed(node, u"Rect");
        double left = DoubleOr(rect, u"left", 0);
        double top = DoubleOr(rect, u"top", 0);
        double right = DoubleOr(rect, u"right", 0);
        double bottom = DoubleOr(rect, u"bottom", 0);
        ImageSource* image = ImageSource::FromValues(fileName, width, height);
        if (image) {
            image->SetBackColor(color);
            if (right - left > 0 && bottom - top > 0) {
                image->SetRect(left, top, right, bottom);
            }
        }
        return image;
    }
    if (type == u"color") {
        return ReadColorSource(node);
    }
    return nullptr;
}

bool BaseSourceLineObject::ReadXML(XML::XMLNodeWrapper node)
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
    ReadDouble(node, u"speed", speed_);
    ReadFlag(node, u"loop", loop_);
    ReadDouble(node, u"loopbegin", loopBegin_);
    ReadFlag(node, u"mute", mute_);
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
