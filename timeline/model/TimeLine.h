#pragma once

// The root of a timeline document. It ends every walk up the parents (its own timeline is
// itself) and owns the document's events dispatcher, the seven groups of lines, the marker
// list, the subtitle settings and the target formats. It writes and reads the whole document
// as one element (a project file is a saved "TimeLine" element), and copies itself as writing
// and reading that element would.

#include "timeline/model/IXmlExporter.h"
#include "timeline/model/TimeLineDataObject.h"

#include <memory>

struct IQivMediaFormat;

namespace MsXml {
class MarkupTree;
} // namespace MsXml

namespace XML {
class XMLDocumentWrapper;
}

namespace TimeLineEditing {

class DeletionLine;
class DeletionLinesGroup;
class EffectLinesGroup;
class MarkerList;
class MixLinesGroup;
class PipLinesGroup;
class SourceLine;
class SourceLinesGroup;
class SubpictureFormat;
class TimeLineEventsDispatcher;

class TimeLine : public TimeLineDataObject, public IXmlExporter
{
public:
    // The dispatcher exists before any part, so parts may fire events while they are built.
    TimeLine();

    // The groups, the markers, the formats (through the format library's serializer), the
    // subtitle settings, "timebinding" and "resizetype". Parts that cannot be written are left
    // out. False only for an empty node.
    bool WriteXML(ElementWriter node) override;
    // Clears the document, then reads every part it knows by name, in any order, passing over
    // children it does not know (a project file's "Project"). False only for an empty node.
    bool ReadXML(const XML::XMLNodeWrapper& node) override;
    // Parts are deleted before the dispatcher; each drops its link to the timeline first, so
    // none fires events. Receivers must have unregistered before.
    ~TimeLine() override;
    TimeLineObject* GetParent() override { return nullptr; }
    TimeLine* GetTimeLine() override { return this; }
    // Render-job text of the whole timeline.
    HRESULT ExportXml(BSTR* out, IXMLBuilder* builder) override;
    // The same through the model's own builder, with the tree the text was written from (a
    // reference for the caller; null when there is none), for readers of the description that
    // take the tree instead of parsing the text.
    HRESULT ExportXmlAndTree(BSTR* out, MsXml::MarkupTree** tree);

    // "version" 1.0, then WriteXML.
    bool WriteVersion(ElementWriter node);
    // An independent copy with its own dispatcher without receivers, equal to what writing the
    // document and reading it back gives (the same values, the same file events, the same
    // clips left out), made in memory. The caller owns it.
    TimeLine* Clone();
    // The same copy through the document XML; null when writing fails.
    TimeLine* CloneThroughXML();
    bool SaveToFile(const WCHAR* path);
    // False, the timeline unchanged, for a missing or malformed file or a root element that is
    // not exactly "TimeLine".
    bool LoadFromFile(const WCHAR* path);
    // Empties the lines, groups and markers; formats, subtitle settings and flags stay.
    void Clear();

    // false for a null out; otherwise *out gets the format with a reference of its own
    // (possibly null), and the answer tells whether it is set.
    bool GetVideoFormat(IQivMediaFormat** out) const;
    bool GetAudioFormat(IQivMediaFormat** out) const;
    // No event.
    void SetVideoFormat(IQivMediaFormat* format);
    void SetAudioFormat(IQivMediaFormat* format);
    // The latest end of the last object of every line, the deletion line aside.
    double GetDuration();
    // The length of the recut's output: the duration less every stretch of the deletion line
    // while that line is enabled; never below 0, and 0 for a null timeline.
    static double GetOutputDuration(TimeLine* timeline);
    int GetAudioOnly() const { return audioOnly_; }
    void SetAudioOnly(int audioOnly) { audioOnly_ = audioOnly; }
    bool GetTimeBinding() const { return timeBinding_; }
    int GetResizeType() const { return resizeType_; }

    // Null once the line was taken out of its group.
    SourceLine* GetSourceLine() const;
    DeletionLine* GetDeletionLine() const;
    SourceLinesGroup* GetSourceGroup() const { return sourceGroup_; }
    DeletionLinesGroup* GetDeletionGroup() const { return deletionGroup_; }
    EffectLinesGroup* GetVideoEffectGroup() const { return videoEffectGroup_; }
    EffectLinesGroup* GetTextGroup() const { return textGroup_; }
    EffectLinesGroup* GetAudioEffectGroup() const { return audioEffectGroup_; }
    PipLinesGroup* GetPipGroup() const { return pipGroup_; }
    MixLinesGroup* GetMixGroup() const { return mixGroup_; }
    MarkerList* GetMarkers() const { return markers_; }
    SubpictureFormat* GetSubpictureFormat() const { return subpictureFormat_; }
    TimeLineEventsDispatcher* GetEventsDispatcher() const { return eventsDispatcher_; }

private:
    void WriteFormat(ElementWriter node, IQivMediaFormat* format, const WCHAR* name);
    static IQivMediaFormat* ReadFormat(const XML::XMLNodeWrapper& node);
    // The format as writing it and reading it back gives; null when it cannot be written.
    static IQivMediaFormat* CopyFormat(IQivMediaFormat* format, const WCHAR* name);
    // The serializer's document of the format; false when there is none.
    static bool FormatDocument(IQivMediaFormat* format, const WCHAR* name, XML::XMLDocumentWrapper& document);
    void ReadMainLineGroup(const XML::XMLNodeWrapper& node, const WCHAR* name, TimeLineDataObject* line);

    IQivMediaFormat* videoFormat_ = nullptr;
    IQivMediaFormat* audioFormat_ = nullptr;
    SubpictureFormat* subpictureFormat_ = nullptr;
    SourceLinesGroup* sourceGroup_ = nullptr;
    SourceLine* sourceLine_ = nullptr;
    DeletionLinesGroup* deletionGroup_ = nullptr;
    DeletionLine* deletionLine_ = nullptr;
    EffectLinesGroup* videoEffectGroup_ = nullptr;
    EffectLinesGroup* textGroup_ = nullptr;
    EffectLinesGroup* audioEffectGroup_ = nullptr;
    PipLinesGroup* pipGroup_ = nullptr;
    MixLinesGroup* mixGroup_ = nullptr;
    MarkerList* markers_ = nullptr;
    int audioOnly_ = 0;
    bool timeBinding_ = true;
    int resizeType_ = 1;
    TimeLineEventsDispatcher* eventsDispatcher_ = nullptr;
};

} // namespace TimeLineEditing
