#pragma once

// The one place that turns the model into render-job XML (see IXMLBuilder). The job describes a
// filter graph: one main stream whose sources play one after the other ("SingleSource"),
// overlays composited on top ("VideoOverlays"), audio mixed in ("AudioOverlays"), transform
// chains, and the destination format. Gaps become colour sources, overlaps transitions, deleted
// stretches are cut out of a private copy before anything is written, and every time is in
// milliseconds of the output.
//
// Every entry point reaches every step through the virtual table, so a derived builder may
// replace any step. A builder belongs to one caller for one job; the thread must have COM
// initialised, and the model must not change while a build reads it.

#include "timeline/model/IXMLBuilder.h"

#include "foundation/xml/XMLWrapper.h"

#include "platform/com/ComInterfaces.h"

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

struct IQivMediaFormat;

namespace TimeLineEditing {

class AudioCompose;
class BaseGroup;
class ChapterList;
class Effect;
class EffectLinesGroup;
class EffectList;
class Envelope;
class MixLinesGroup;
class PipLineObject;
class PipLinesGroup;
class Source;
class VideoCompose;

// An element of the given name describing the outside media format object; an empty wrapper
// when there is no format or it cannot be described.
XML::XMLNodeWrapper SerializeMediaFormat(IUnknown* format, const WCHAR* name);

class XMLBuilder : public IXMLBuilder
{
public:
    XMLBuilder() = default;
    ~XMLBuilder() override = default;
    XMLBuilder(const XMLBuilder&) = delete;
    XMLBuilder& operator=(const XMLBuilder&) = delete;

    bool BuildClipXML(BaseSourceLineObject* clip, BSTR* out) override;
    bool BuildLineXML(BaseLine* line, BSTR* out) override;
    bool BuildTimeLineXML(TimeLine* timeline, BSTR* out) override;
    bool BuildConverterJobXML(ConverterJob* job, BSTR* out) override;
    bool BuildRecutJobXML(Recutter* recutter, BSTR* out) override;
    bool Save(const WCHAR* path) override;

    // The steps. Each finds the element it fills by its path from the root; a missing path
    // makes the step write nothing. A step answers false also when a step or an XML call under
    // it failed, so the entry points answer false, leaving out as it was, instead of handing on
    // a partial job. A false that a step gives by design (a missing or disabled group, a null
    // line) does not stop a build.
    virtual bool CreateSkeleton(bool audioOnly);
    virtual bool AddMainLine(BaseLine* line);
    virtual bool AddMainVolume(BaseLine* line);
    virtual bool AddClip(BaseSourceLineObject* clip);
    virtual bool AddDestinationFormat(IQivMediaFormat* videoFormat, IQivMediaFormat* audioFormat);
    virtual bool AddEffectGroup(EffectLinesGroup* group, const WCHAR* name, bool audioOnly);
    virtual bool AddTextGroup(EffectLinesGroup* group, const WCHAR* name);
    virtual bool AddPipGroup(PipLinesGroup* group);
    virtual bool AddPipObject(PipLineObject* clip);
    virtual bool AddMixGroup(MixLinesGroup* group, bool audioOnly);
    virtual bool AddMixVolume(MixLinesGroup* group, bool audioOnly);
    virtual bool AddMixObject(BaseSourceLineObject* clip, bool audioOnly);
    // A detached element (clip may be null), or an empty wrapper for a source of no known kind.
    virtual XML::XMLNodeWrapper CreateSourceNode(BaseSourceLineObject* clip, Source* source, double begin,
                                                 double end);
    // A detached "VideoCompose", or an empty wrapper when either transition is missing or the
    // length is below 1.
    virtual XML::XMLNodeWrapper CreateTransitionNode(VideoCompose* videoCompose, AudioCompose* audioCompose,
                                                     double length);
    virtual bool AddEffectList(XML::XMLNodeWrapper parent, EffectList* list, double begin, double end);
    virtual bool AddEffect(XML::XMLNodeWrapper parent, Effect* effect, double begin, double end);
    virtual bool AddEnvelope(XML::XMLNodeWrapper parent, Envelope* envelope, double begin, double end,
                             double offset);
    virtual bool AddOverlaySettings(XML::XMLNodeWrapper setting, PipLineObject* clip);
    virtual bool AddChapters(XML::XMLNodeWrapper parent, TimeLine* timeline, ChapterList* chapters);

    // BuildTimeLineXML, and the tree the text was written from (a reference for the caller;
    // null when the job document is not one made for writing). Only for this class's own steps.
    bool BuildTimeLineXMLAndTree(TimeLine* timeline, BSTR* out, MsXml::MarkupTree** tree);

    // Empties the job document.
    void Clear();

protected:
    // The element at "//" + path below the root, or an empty wrapper.
    XML::XMLNodeWrapper Find(const WCHAR* path) const;
    // Prunes the document and writes its text to out.
    bool Finish(BSTR* out);

    // Made for writing only: the job is built and written, never read back.
    XML::XMLDocumentWrapper document_ = XML::XMLDocumentWrapper::ForWriting();

private:
    // The job of the whole timeline, deleted stretches cut out, in document_ (not cleaned);
    // false when a step failed.
    bool BuildTimeLineDocument(TimeLine* timeline);
    // The effects of every enabled line's objects of group under parent, in timeline ms; false
    // when an effect list could not be written.
    bool AddGroupEffects(XML::XMLNodeWrapper parent, BaseGroup* group);
    // The destination, additional parameters and families shared by both job wrappers.
    XML::XMLNodeWrapper AddAdditionalParam(XML::XMLNodeWrapper destination, const std::u16string& extra);

    // The subpicture setting of a video source (what a clip without a timeline's subpicture format
    // gets), and the setting last made (detached), which AppendSubPictureSetting copies while the
    // values stay the same.
    struct SubPictureValues
    {
        std::u16string fontName = u"Arial Black";
        int fontSize = 12;
        int color = 0;
        int bold = 0;
        int italic = 0;
        int underline = 0;
        int strikeout = 0;
        int top = 0;
        int alpha = 255;
        int contour = 1;
        bool operator==(const SubPictureValues&) const = default;
    };
    bool AppendSubPictureSetting(XML::XMLNodeWrapper parent, const SubPictureValues& values);
    XML::XMLNodeWrapper subPicture_;
    SubPictureValues subPictureValues_;
    // While BuildTimeLineDocument runs: the timeline it describes, which does not change
    // meanwhile, and its subpicture values once its first video clip made them. Null and empty
    // otherwise, so a step called on its own always reads its clip's timeline.
    TimeLine* describing_ = nullptr;
    std::optional<SubPictureValues> describingSubPicture_;

    // The picture size (-1 unknown) of each file and track described since the last Clear: a
    // long timeline plays the same files in many clips, and each look-up asks the files cache.
    // Hashed: it is looked up for every video clip, and its file names share long beginnings.
    struct FileTrackHash
    {
        size_t operator()(const std::pair<std::u16string, int>& key) const
        {
            return std::hash<std::u16string>()(key.first) ^
                   (static_cast<size_t>(key.second) * 0x9E3779B97F4A7C15ull);
        }
    };
    using PictureSizes =
        std::unordered_map<std::pair<std::u16string, int>, std::pair<int, int>, FileTrackHash>;
    PictureSizes pictureSizes_;
    // The entry of the clip before (null after Clear): the clips of one file often follow one
    // another, as a recording cut into clips, and are found without hashing its name.
    PictureSizes::value_type* lastPictureSize_ = nullptr;
};

} // namespace TimeLineEditing
