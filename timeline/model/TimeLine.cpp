/*
 * Builds the document root with its parts and moves the whole of it between memory, XML and files.
 * Writing appends child elements for the parts, and reading clears the document and finds those
 * children again by name, so the names in WriteXML and ReadXML have to agree. Clone copies part by
 * part in memory and must give what that round trip gives, so a value added to one of the three
 * belongs in all of them. The formats are reference-counted COM objects that travel as a
 * serializer's text, while the other parts are plain pointers deleted in the destructor.
 */
#include "timeline/model/TimeLine.h"

#include "timeline/model/ChangeBracket.h"
#include "timeline/model/DeletionLinesGroup.h"
#include "timeline/model/EffectLinesGroup.h"
#include "timeline/model/ElementName.h"
#include "timeline/model/IXMLBuilder.h"
#include "timeline/model/MarkerList.h"
#include "timeline/model/MixLinesGroup.h"
#include "timeline/model/PipLinesGroup.h"
#include "timeline/model/SourceLinesGroup.h"
#include "timeline/model/SubpictureFormat.h"
#include "timeline/model/TimeLineEventsDispatcher.h"
#include "timeline/model/XMLBuilder.h"
#include "timeline/model/XMLReading.h"

#include "foundation/xml/XMLDocumentWrapper.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComRuntime.h"
#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"

#include <algorithm>

namespace TimeLineEditing {

using namespace XMLReading;

namespace {

// A null answer, for instance when COM is not initialised on the thread, is treated by the callers
// as having no format, not as an error that stops saving or loading.
Com::ComPtr<IQivMediaFormatSerialize> NewSerializer()
{
    Com::ComPtr<IQivMediaFormatSerialize> serializer;
    if (FAILED(CoCreateInstance(CLSID_CQivMediaFormatSerialize, nullptr, CLSCTX_ALL,
                                __uuidof(IQivMediaFormatSerialize), serializer.PutVoid()))) {
        return nullptr;
    }
    return serializer;
}

// The new reference is taken before the old one is released, so setting the format already held
// works: a count of 1 goes to 2 and back to 1, where releasing first would destroy the object. A
// null format just empties the field.
void Replace(IQivMediaFormat*& field, IQivMediaFormat* format)
{
    if (format) {
        format->AddRef();
    }
    if (field) {
        field->Release();
    }
    field = format;
}

// The added reference belongs to the caller, who has to release it. A null format still sets the
// output to null, so the caller's pointer holds no leftover value.
bool Hand(IQivMediaFormat* format, IQivMediaFormat** out)
{
    if (!out) {
        return false;
    }
    if (format) {
        format->AddRef();
    }
    *out = format;
    return format != nullptr;
}

} // namespace

TimeLine::TimeLine()
{
    auto eventsDispatcher = std::make_unique<TimeLineEventsDispatcher>();
    eventsDispatcher_ = eventsDispatcher.release();
    sourceGroup_ = new SourceLinesGroup(this);
    // The main line is created with the group and remembered, so later reading fills this existing
    // object instead of adding a line.
    sourceLine_ = sourceGroup_->AddLine();
    deletionGroup_ = new DeletionLinesGroup(this);
    deletionLine_ = deletionGroup_->AddLine();
    videoEffectGroup_ = new EffectLinesGroup(this);
    textGroup_ = new EffectLinesGroup(this);
    audioEffectGroup_ = new EffectLinesGroup(this);
    pipGroup_ = new PipLinesGroup(this);
    mixGroup_ = new MixLinesGroup(this);
    markers_ = new MarkerList(this);
    subpictureFormat_ = new SubpictureFormat();
}

TimeLine::~TimeLine()
{
    delete sourceGroup_;
    delete deletionGroup_;
    delete videoEffectGroup_;
    delete textGroup_;
    delete audioEffectGroup_;
    delete pipGroup_;
    delete mixGroup_;
    delete markers_;
    delete subpictureFormat_;
    delete eventsDispatcher_;
    // The timeline holds a counted reference to each format, so it is given up by release, not by
    // delete.
    Replace(videoFormat_, nullptr);
    Replace(audioFormat_, nullptr);
}

SourceLine* TimeLine::GetSourceLine() const
{
    // The remembered pointer is looked up in the group before being handed out, because the field
    // keeps its old value when the group loses the line.
    return sourceGroup_->IndexOf(sourceLine_) >= 0 ? sourceLine_ : nullptr;
}

DeletionLine* TimeLine::GetDeletionLine() const
{
    return deletionGroup_->IndexOf(deletionLine_) >= 0 ? deletionLine_ : nullptr;
}

HRESULT TimeLine::ExportXml(BSTR* out, IXMLBuilder* builder)
{
    if (!builder) {
        XMLBuilder local;
        return local.BuildTimeLineXML(this, out) ? S_OK : E_FAIL;
    }
    return builder->BuildTimeLineXML(this, out) ? S_OK : E_FAIL;
}

HRESULT TimeLine::ExportXmlAndTree(BSTR* out, MsXml::MarkupTree** tree)
{
    XMLBuilder local;
    return local.BuildTimeLineXMLAndTree(this, out, tree) ? S_OK : E_FAIL;
}

bool TimeLine::GetVideoFormat(IQivMediaFormat** out) const
{
    return Hand(videoFormat_, out);
}

bool TimeLine::GetAudioFormat(IQivMediaFormat** out) const
{
    return Hand(audioFormat_, out);
}

void TimeLine::SetVideoFormat(IQivMediaFormat* format)
{
    Replace(videoFormat_, format);
}

void TimeLine::SetAudioFormat(IQivMediaFormat* format)
{
    Replace(audioFormat_, format);
}

// Takes just the last object of each line, so the result counts on that object being the one that
// ends latest in its line. Last ends of 4000, 9500 and 7000 give 9500; empty lines are passed
// over, and a timeline without clips gives 0.
double TimeLine::GetDuration()
{
    double duration = 0;
    BaseGroup* groups[] = {sourceGroup_,      videoEffectGroup_, textGroup_,
                           audioEffectGroup_, pipGroup_,         mixGroup_};
    for (BaseGroup* group : groups) {
        for (int i = 0; i < group->GetCount(); ++i) {
            if (BaseLineObject* last = group->GetLine(i)->GetLast()) {
                duration = std::max(duration, last->GetEnd());
            }
        }
    }
    return duration;
}

void TimeLine::Clear()
{
    // Lives to the end of the method, so it spans all the removals below.
    ChangeBracket bracket(this);
    markers_->Clear();
    videoEffectGroup_->Clear();
    textGroup_->Clear();
    audioEffectGroup_->Clear();
    pipGroup_->Clear();
    mixGroup_->Clear();
    // The two main lines are emptied in place and their groups are not cleared: the lines have to
    // stay in their groups, or the getters would answer null and ReadXML would have no object to
    // read them into.
    if (DeletionLine* line = GetDeletionLine()) {
        line->Clear();
    }
    if (SourceLine* line = GetSourceLine()) {
        line->Clear();
    }
}

bool TimeLine::FormatDocument(IQivMediaFormat* format, const WCHAR* name, XML::XMLDocumentWrapper& document)
{
    if (!format) {
        return false;
    }
    Com::ComPtr<IQivMediaFormatSerialize> serializer = NewSerializer();
    if (!serializer) {
        return false;
    }
    Com::Bstr xml;
    HRESULT hr = serializer->SaveToXML(format, Com::Bstr(name).Get(), xml.Out());
    // Only S_OK counts here: a success code such as S_FALSE is treated as a failure, as is a
    // missing text or one that does not parse.
    return hr == 0 && xml && document.LoadXML(xml.Get());
}

// When there is no format or it cannot be serialized, no child is appended, and a later ReadXML
// then leaves that format null.
void TimeLine::WriteFormat(ElementWriter node, IQivMediaFormat* format, const WCHAR* name)
{
    XML::XMLDocumentWrapper document;
    if (FormatDocument(format, name, document)) {
        XML::XMLNodeWrapper root = document.GetRootNode();
        if (root.IsValid()) {
            node.AppendNode(root);
        }
    }
}

// Sends the format through the serializer's text and loads a new object from it. The caller owns
// the returned reference.
IQivMediaFormat* TimeLine::CopyFormat(IQivMediaFormat* format, const WCHAR* name)
{
    XML::XMLDocumentWrapper document;
    if (!FormatDocument(format, name, document)) {
        return nullptr;
    }
    XML::XMLNodeWrapper root = document.GetRootNode();
    return root.IsValid() ? ReadFormat(root) : nullptr;
}

IQivMediaFormat* TimeLine::ReadFormat(const XML::XMLNodeWrapper& node)
{
    Com::Bstr xml;
    if (!node.GetXML(xml.Out()) || !xml) {
        return nullptr;
    }
    IQivMediaFormat* result = nullptr;
    if (Com::ComPtr<IQivMediaFormatSerialize> serializer = NewSerializer()) {
        Com::ComPtr<IUnknown> format;
        if (SUCCEEDED(serializer->LoadFromXML(xml.Get(), format.Put())) && format) {
            Com::ComPtr<IQivMediaFormat> media;
            if (SUCCEEDED(format.As(&media)) && media) {
                // Detach passes the reference on without releasing it, so the caller can store the
                // result in a field without another AddRef.
                result = media.Detach();
            }
        }
    }
    return result;
}

bool TimeLine::WriteVersion(ElementWriter node)
{
    node.SetAttributeValue(u"version", 1.0);
    return WriteXML(node);
}

bool TimeLine::WriteXML(ElementWriter node)
{
    if (!TimeLineDataObject::WriteXML(node)) {
        return false;
    }
    // The answers of WriteTo are not used, so a part that fails does not stop the ones after it.
    WriteTo(sourceGroup_, node.AppendNode(u"SourceGroup"));
    WriteTo(deletionGroup_, node.AppendNode(u"DeletionGroup"));
    WriteTo(videoEffectGroup_, node.AppendNode(u"VideoEffectGroup"));
    WriteTo(textGroup_, node.AppendNode(u"TextGroup"));
    WriteTo(audioEffectGroup_, node.AppendNode(u"AudioEffectGroup"));
    WriteTo(pipGroup_, node.AppendNode(u"PipGroup"));
    WriteTo(mixGroup_, node.AppendNode(u"MixGroup"));
    WriteTo(markers_, node.AppendNode(u"Markers"));
    WriteFormat(node, videoFormat_, u"VideoFormat");
    WriteFormat(node, audioFormat_, u"AudioFormat");
    WriteTo(subpictureFormat_, node.AppendNode(u"SubpictureSettings"));
    // audioOnly_ is not part of the document: loading leaves it as it is, and a copy starts with
    // 0.
    node.SetAttributeValue(u"timebinding", timeBinding_ ? 1 : 0);
    node.SetAttributeValue(u"resizetype", resizeType_);
    return true;
}

// Reads the first "Line" under "Lines" into the line object that already exists; further lines in
// the group are ignored. Without the group or the line element, the object stays as Clear left it.
void TimeLine::ReadMainLineGroup(const XML::XMLNodeWrapper& node, const WCHAR* name, TimeLineDataObject* line)
{
    XML::XMLNodeWrapper group = node.GetNode(name);
    if (!group.IsValid() || !line) {
        return;
    }
    XML::XMLNodeWrapper first = FirstChildNamed(FirstChildNamed(group, u"Lines"), u"Line");
    if (first.IsValid()) {
        line->ReadXML(first);
    }
}

bool TimeLine::ReadXML(const XML::XMLNodeWrapper& node)
{
    if (!node.IsValid()) {
        return false;
    }
    // Comes after the node check, so an empty node leaves the document untouched. Clear does not
    // reset the flags or the subtitle settings, so those keep their earlier values when their
    // entries are missing.
    Clear();
    TimeLineDataObject::ReadXML(node);
    ReadMainLineGroup(node, u"SourceGroup", GetSourceLine());
    if (XML::XMLNodeWrapper group = FirstChildNamed(node, u"SourceGroup"); group.IsValid()) {
        // The group's own ReadXML is not called, so its volume is read here. Starting from 100
        // means a missing attribute sets 100 and does not keep the group's earlier volume.
        int volume = 100;
        ReadInt(group, u"volume", volume);
        sourceGroup_->SetVolume(volume);
    }
    ReadMainLineGroup(node, u"DeletionGroup", GetDeletionLine());
    struct Part
    {
        const WCHAR* name;
        TimeLineDataObject* object;
    };
    const Part parts[] = {{u"VideoEffectGroup", videoEffectGroup_},
                          {u"TextGroup", textGroup_},
                          {u"AudioEffectGroup", audioEffectGroup_},
                          {u"PipGroup", pipGroup_},
                          {u"MixGroup", mixGroup_},
                          {u"Markers", markers_}};
    for (const Part& part : parts) {
        if (XML::XMLNodeWrapper child = node.GetNode(part.name); child.IsValid()) {
            part.object->ReadXML(child);
        }
    }
    // Released first because the results of ReadFormat are assigned directly, which would
    // otherwise lose the old references. It also means a document without formats ends with none.
    Replace(videoFormat_, nullptr);
    Replace(audioFormat_, nullptr);
    if (XML::XMLNodeWrapper child = FirstChildNamed(node, u"VideoFormat"); child.IsValid()) {
        videoFormat_ = ReadFormat(child);
    }
    if (XML::XMLNodeWrapper child = FirstChildNamed(node, u"AudioFormat"); child.IsValid()) {
        audioFormat_ = ReadFormat(child);
    }
    if (XML::XMLNodeWrapper child = FirstChildNamed(node, u"SubpictureSettings"); child.IsValid()) {
        subpictureFormat_->ReadXML(child);
    }
    UnicodeString text;
    if (ReadText(node, u"timebinding", text)) {
        int value = 0;
        ScanInt(text.c_str(), value);
        // Any number other than 0 turns the flag on, so "2" reads as true; without the attribute
        // the flag keeps its value.
        timeBinding_ = value != 0;
    }
    ReadInt(node, u"resizetype", resizeType_);
    return true;
}

TimeLine* TimeLine::Clone()
{
    auto copy = std::make_unique<TimeLine>();
    copy->ReadDataNative(*this);
    // Only the first line of the source and deletion groups is read back, into the main
    // lines, and of those groups only the source group's volume.
    if (BaseLine* first = sourceGroup_->GetLine(0)) {
        // Taken by position, as the XML reading does, and not through the remembered main line.
        // The target exists because the copy's constructor has just added it.
        copy->GetSourceLine()->ReadNative(*first);
    }
    copy->sourceGroup_->SetVolume(sourceGroup_->GetVolume());
    if (BaseLine* first = deletionGroup_->GetLine(0)) {
        copy->GetDeletionLine()->ReadNative(*first);
    }
    copy->videoEffectGroup_->ReadNative(*videoEffectGroup_);
    copy->textGroup_->ReadNative(*textGroup_);
    copy->audioEffectGroup_->ReadNative(*audioEffectGroup_);
    copy->pipGroup_->ReadNative(*pipGroup_);
    copy->mixGroup_->ReadNative(*mixGroup_);
    copy->markers_->ReadNative(*markers_);
    // Plain assignment is enough: the new timeline's format fields are still null, and CopyFormat
    // returns a reference that the copy takes over.
    copy->videoFormat_ = CopyFormat(videoFormat_, u"VideoFormat");
    copy->audioFormat_ = CopyFormat(audioFormat_, u"AudioFormat");
    copy->subpictureFormat_->ReadNative(*subpictureFormat_);
    copy->timeBinding_ = timeBinding_;
    copy->resizeType_ = resizeType_;
    return copy.release();
}

TimeLine* TimeLine::CloneThroughXML()
{
    XML::XMLDocumentWrapper document;
    XML::XMLNodeWrapper root = document.AppendNode(u"TimeLine");
    if (!root.IsValid()) {
        return nullptr;
    }
    root.SetAttributeValue(u"version", 1.0);
    if (!WriteXML(root)) {
        return nullptr;
    }
    auto copy = std::make_unique<TimeLine>();
    copy->ReadXML(root);
    return copy.release();
}

bool TimeLine::SaveToFile(const WCHAR* path)
{
    // Nothing reads the document back: it is written as text, byte for byte what the DOM
    // would save, without building the DOM's nodes.
    MsXml::MarkupTree document;
    // WriteXML sees an ElementWriter in either case, so the same code that fills a DOM element
    // fills this text tree.
    ElementWriter root(&document, document.AppendRoot(u"TimeLine"));
    if (!WriteVersion(root)) {
        return false;
    }
    return path && *path && SUCCEEDED(document.Save(path));
}

bool TimeLine::LoadFromFile(const WCHAR* path)
{
    // Nothing changes the document: it is read into a tree made for reading, which answers as
    // the DOM would, without building and freeing the DOM's nodes.
    XML::XMLNodeWrapper root = XML::XMLDocumentWrapper::LoadForReading(path);
    Com::Bstr name;
    // The tests run left to right: the name is asked of a valid node, and compared once it is
    // known to be there.
    bool isTimeLine =
        root.IsValid() && root.GetName(name.Out()) && name && UnicodeString(name.Get()) == u"TimeLine";
    if (!isTimeLine) {
        return false;
    }
    // ReadXML clears the document at once, so the root has to be checked before this call for a
    // wrong file to leave the timeline unchanged.
    return ReadXML(root);
}

} // namespace TimeLineEditing
