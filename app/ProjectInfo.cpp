/*
 * Saves a project as one XML document, reads it back, and keeps the facts shown about it: name,
 * GUID, duration, date and picture. A save puts the timeline at the root and adds a Project
 * element with the clip pictures, the summary, the video menu and the media library. A load reads
 * the timeline first, because the stored pictures are matched to its clips by time. The loaded
 * Project element stays in memory, and the next save takes the media library from it. Encoded
 * pictures are kept between saves, so an unchanged frame is not converted again.
 */
#include "app/ProjectInfo.h"

#include "app/ProjectManager.h"
#include "app/Settings.h"
#include "editor/TFrameEditor.h"
#include "editor/TimeLineFrames.h"
#include "editor/XMLSourcePlayer.h"
#include "foundation/Base64.h"
#include "foundation/ImageHelpers.h"
#include "foundation/MediaFrameHelpers.h"
#include "foundation/TimeHelpers.h"
#include "foundation/XMLWrapper.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComRuntime.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/SysUtils.h"
#include "platform/vcl/SysUtilsFiles.h"
#include "platform/win/WinFile.h"
#include "platform/win/WinGuid.h"
#include "timeline/model/BaseSourceLineObject.h"
#include "timeline/model/ColorSource.h"
#include "timeline/model/ImageSource.h"
#include "timeline/model/PipLinesGroup.h"
#include "timeline/model/SourceLine.h"
#include "timeline/model/TimeLine.h"
#include "timeline/model/VideoSource.h"
#include "timeline/model/XMLReading.h"

#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

using namespace TimeLineEditing;
using XML::XMLNodeWrapper;

namespace {

constexpr char16_t kUnknown[] = u"Unknown";
// In a VCL date format mm means months, but minutes when it follows hh, so the two uses here
// differ.
constexpr char16_t kDateFormat[] = u"dd/mm/yyyy hh:mm:ss";
// The height of the project picture in pixels.
constexpr int kPictureHeight = 128;
// zlib's fastest level: a project holds a picture of every clip, and saving them at the default
// level takes most of a save's time for a few per cent of the file's size.
constexpr int kPictureCompression = 1;
// Date values of the years 1 to 9999; a stored date outside them is not shown.
constexpr double kFirstDate = -693593.0;
// An exclusive limit: ReadInfo tests date < kLastDate, so 2958465.99, late on the last day of
// 9999, still passes.
constexpr double kLastDate = 2958466.0;

// The kind a project file stores of a clip's source: 0 image, 1 colour, 2 video; -1 for sources
// without a picture.
int PictureKind(Source* source)
{
    // A null source fails all three casts and gives -1. ReadThumbnails compares this number with
    // the stored one, so changing a number would make pictures in existing files be skipped.
    if (dynamic_cast<ImageSource*>(source)) {
        return 0;
    }
    if (dynamic_cast<ColorSource*>(source)) {
        return 1;
    }
    if (dynamic_cast<VideoSource*>(source)) {
        return 2;
    }
    return -1;
}

// Takes over the BSTR and frees it, so the caller must not use or free it afterwards. Null gives
// an empty string, and SysFreeString accepts null.
UnicodeString Text(BSTR text)
{
    UnicodeString out = text ? UnicodeString(text) : UnicodeString();
    SysFreeString(text);
    return out;
}

std::u16string ElementText(const XMLNodeWrapper& node)
{
    BSTR text = nullptr;
    // Text() is not reached on this path, so whatever the failed call may have left in the pointer
    // is freed here.
    if (!node.GetText(&text)) {
        SysFreeString(text);
        return {};
    }
    return Text(text).c_str();
}

// The element children of node named name, in document order.
std::vector<XMLNodeWrapper> Children(const XMLNodeWrapper& node, const char16_t* name)
{
    std::vector<XMLNodeWrapper> out;
    for (XMLNodeWrapper& child : XMLReading::ElementChildren(node)) {
        if (child.HasNodeName(name)) {
            out.push_back(child);
        }
    }
    return out;
}

// The picture as PNG bytes, with its size; false when it cannot be converted.
bool FrameToPng(IUnknown* frame, std::string& png, int& width, int& height)
{
    TBitmap* made = nullptr;
    if (!frame || !PX3::VideoDataToBitmap(frame, &made) || !made) {
        return false;
    }
    // From here the bitmap is owned, so each return below frees it.
    std::unique_ptr<TBitmap> bitmap(made);
    long size = 0;
    std::unique_ptr<unsigned char[]> bytes(REZOVUZI::BitmapToPNG(bitmap.get(), size, kPictureCompression));
    if (!bytes || size <= 0) {
        return false;
    }
    png.assign(reinterpret_cast<const char*>(bytes.get()), static_cast<size_t>(size));
    width = bitmap->Width();
    height = bitmap->Height();
    return true;
}

// The PNG bytes of a Base64 text; empty when there are none.
std::string PngOfText(const std::string& text)
{
    DWORD length = 0;
    std::unique_ptr<BYTE[]> bytes(Base64ToBytes(text, length));
    if (!bytes || length == 0) {
        return {};
    }
    return std::string(reinterpret_cast<const char*>(bytes.get()), length);
}

std::u16string Base64Text(const std::string& png)
{
    return UnicodeString(
               BytesToBase64(reinterpret_cast<const BYTE*>(png.data()), static_cast<int32_t>(png.size())))
        .c_str();
}

// Writes the picture's size and its Base64 PNG text into the element.
bool WritePicture(XMLNodeWrapper element, const std::u16string& text, int width, int height)
{
    return element.SetAttributeValue(u"width", width) && element.SetAttributeValue(u"height", height) &&
           element.SetText(text.c_str());
}

// Drops the fraction and keeps the result within LONG: 1500.9 gives 1500, a negative value gives
// 0. The test is written as !(ms > 0) so that NaN gives 0 too. Converting a double that is out of
// range would be undefined, hence the upper limit.
LONG WholeMilliseconds(double ms)
{
    if (!(ms > 0)) {
        return 0;
    }
    return ms >= static_cast<double>(std::numeric_limits<LONG>::max()) ? std::numeric_limits<LONG>::max()
                                                                       : static_cast<LONG>(ms);
}

UnicodeString NewGuidText()
{
    GUID guid{};
    if (FAILED(CoCreateGuid(&guid))) {
        return kUnknown;
    }
    // The text form of a GUID with its braces takes 38 characters and a terminator, so 64 is
    // enough. StringFromGUID2 returns 0 when the buffer is too small.
    WCHAR text[64] = {};
    if (StringFromGUID2(guid, text, 64) == 0) {
        return kUnknown;
    }
    return UnicodeString(text);
}

} // namespace

namespace KE {

// The GUID is made once for each object and written by every save until ReadInfo replaces it with
// the one from a file. Duration and date read "Unknown" until a save or a load sets them.
ProjectInfo::ProjectInfo()
    : durationText_(kUnknown), dateText_(kUnknown), guidText_(NewGuidText()),
      videoMenu_(std::make_unique<VideoMenuInfo>())
{
    projectNode_ = projectDocument_.AppendNode(u"Project");
    SetPath(UnicodeString());
}

ProjectInfo::~ProjectInfo()
{
    Clear();
}

// The folder has to end with its separator, because the name is appended directly. A path ending
// in film.abc gives film-, eight hex digits and .autosave. Paths that FoldPath makes equal get the
// same digits.
UnicodeString ProjectInfo::AutosavePathFor(const UnicodeString& folder, const UnicodeString& path)
{
    if (path.IsEmpty()) {
        return folder + u"Untitled.autosave";
    }
    // Same-named projects of different folders would otherwise share one autosave file.
    const std::string whole = ProjectManager::FoldPath(path).ToUtf8();
    // The inner call with Z_NULL returns zlib's starting value for the checksum.
    const uLong digest = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(whole.data()),
                               static_cast<uInt>(whole.size()));
    char hex[16] = {};
    // Pads to eight digits, so a checksum of 0x1a2b becomes 00001a2b. With the terminator that is
    // 9 of the 16 characters.
    std::snprintf(hex, sizeof hex, "%08lx", static_cast<unsigned long>(digest & 0xffffffffUL));
    return folder + ChangeFileExt(ExtractFileName(path), u"") + u"-" + UnicodeString(hex) + u".autosave";
}

// Changes the project's names and moves an existing autosave file along to the new autosave name.
// An empty path makes the project untitled.
void ProjectInfo::SetPath(const UnicodeString& path)
{
    path_ = path;
    name_ = ChangeFileExt(ExtractFileName(path), u"");
    untitled_ = path.IsEmpty();
    const UnicodeString next = AutosavePathFor(GetSettings().GetTempDirectory(), path);
    const UnicodeString previous = autosavePath_;
    // Nothing is moved on the first call, when no earlier name is set, or when both names fold to
    // the same path. In that last case the delete below would be aimed at the very file to keep.
    if (!previous.IsEmpty() && FileExists(previous) &&
        ProjectManager::FoldPath(previous) != ProjectManager::FoldPath(next)) {
        // Failures are not reported: the autosave file is only an offer when the project opens.
        if (CopyFileW(previous.c_str(), next.c_str(), FALSE)) {
            DeleteFileW(previous.c_str());
        }
    }
    autosavePath_ = next;
}

void ProjectInfo::Clear()
{
    SetPath(UnicodeString());
    picture_.reset();
    encoded_.clear();
    projectDocument_.Clear();
    // Leaves the node invalid on purpose of use: GetMediaLibrary tests for this and builds a new
    // Project element when one is needed.
    projectNode_ = XMLNodeWrapper();
    untitled_ = true;
}

// An untitled project has an empty path_, so this returns false until SetPath has given it a name.
bool ProjectInfo::Save(TFrameEditor* editor)
{
    return SaveTo(editor, path_);
}

bool ProjectInfo::SaveTo(TFrameEditor* editor, const UnicodeString& path)
{
    if (!editor) {
        return false;
    }
    return SaveTo(editor->GetTimeLine(), editor->GetTimeLineFrames(), path);
}

// Writes to the given path and leaves path_ as it is, so a copy can go elsewhere without renaming
// the project. Without frames the clips are stored with type and time only.
bool ProjectInfo::SaveTo(TimeLine* timeline, TimeLineFrames* frames, const UnicodeString& path)
{
    if (!timeline || path.IsEmpty()) {
        return false;
    }
    // The whole file is built in memory and written once: the file on disc is replaced only
    // when both the timeline and the project part are in it.
    XML::XMLDocumentWrapper document;
    XMLNodeWrapper root = document.AppendNode(u"TimeLine");
    if (!root.IsValid() || !timeline->WriteVersion(root)) {
        return false;
    }
    XMLNodeWrapper project = root.AppendNode(u"Project");
    // Encode fills encoding_ during this save, while encoded_ still holds the pictures of the last
    // one. They change places only after the file is written, so a failed save keeps the earlier
    // pictures for the next try.
    encoding_.clear();
    // The chain stops at the first part that fails, and nothing has reached the disc by then.
    const bool written = project.IsValid() && WriteThumbnails(timeline, frames, project) &&
                         WriteInfo(timeline, project) && WriteVideoMenu(project) &&
                         WriteMediaLibrary(project);
    if (!written) {
        encoding_.clear();
        return false;
    }
    XML::RemoveEmptyNodes(document);
    if (!document.Save(path.c_str())) {
        encoding_.clear();
        return false;
    }
    // Only the pictures of this save are kept for the next.
    encoded_ = std::move(encoding_);
    // A moved-from container has no guaranteed content, so it is emptied explicitly.
    encoding_.clear();
    // The clips report up to 98 per cent; 100 is sent only once the file has been written.
    SendSaveProgress(100.0);
    return true;
}

bool ProjectInfo::WriteThumbnails(TimeLine* timeline, TimeLineFrames* frames, XMLNodeWrapper project)
{
    SourceLine* mainLine = timeline->GetSourceLine();
    PipLinesGroup* pip = timeline->GetPipGroup();
    // The total covers the clips of the main line and of all picture-in-picture lines. It serves
    // only to work out the progress.
    int total = mainLine ? mainLine->GetCount() : 0;
    const int pipLines = pip ? pip->GetCount() : 0;
    for (int i = 0; i < pipLines; ++i) {
        if (BaseLine* line = pip->GetLine(i)) {
            total += line->GetCount();
        }
    }
    int count = 0;
    XMLNodeWrapper thumbnails = project.AppendNode(u"Thumbnails");
    XMLNodeWrapper mainGroup = thumbnails.AppendNode(u"Group");
    if (!mainGroup.SetAttributeValue(u"id", 0)) {
        return false;
    }
    XMLNodeWrapper mainLineNode = mainGroup.AppendNode(u"Line");
    if (!mainLineNode.SetAttributeValue(u"id", 0) ||
        (mainLine && !WriteLineThumbnails(mainLine, frames, mainLineNode, count, total))) {
        return false;
    }
    XMLNodeWrapper pipGroup = thumbnails.AppendNode(u"Group");
    if (!pipGroup.SetAttributeValue(u"id", 3)) {
        return false;
    }
    // ReadThumbnails finds a line by its position among the Line elements, not by its id. One
    // element is therefore added for each index, even where GetLine returns null.
    for (int i = 0; i < pipLines; ++i) {
        XMLNodeWrapper lineNode = pipGroup.AppendNode(u"Line");
        if (!lineNode.SetAttributeValue(u"id", i)) {
            return false;
        }
        if (BaseLine* line = pip->GetLine(i);
            line && !WriteLineThumbnails(line, frames, lineNode, count, total)) {
            return false;
        }
    }
    return true;
}

// The count is passed by reference and runs on from line to line, so the progress does not start
// again with each line.
bool ProjectInfo::WriteLineThumbnails(BaseLine* line, TimeLineFrames* frames, XMLNodeWrapper parent,
                                      int& count, int total)
{
    for (BaseLineObject* object = line->GetFirst(); object; object = line->GetNext(object)) {
        auto* clip = dynamic_cast<BaseSourceLineObject*>(object);
        if (!clip) {
            break;
        }
        XMLNodeWrapper thumbnail = parent.AppendNode(u"Thumbnail");
        if (!thumbnail.IsValid()) {
            return false;
        }
        const int kind = PictureKind(clip->GetSource());
        // A clip whose source has no picture kind leaves its Thumbnail element without attributes
        // and does not count towards the progress.
        if (kind < 0) {
            continue;
        }
        if (!thumbnail.SetAttributeValue(u"type", kind) ||
            !thumbnail.SetAttributeValue(u"time", clip->GetBegin())) {
            return false;
        }
        if (frames) {
            // The pointer returned by TakeResult is stored through Put without a further AddRef,
            // so this ComPtr holds that reference and releases it.
            Com::ComPtr<IUnknown> frame;
            *frame.Put() = frames->TakeResult(clip);
            // A picture that cannot be converted leaves the clip with its type and time only.
            const EncodedPicture* picture = frame ? Encode(frame) : nullptr;
            if (picture && !WritePicture(thumbnail, picture->text, picture->width, picture->height)) {
                return false;
            }
        }
        ++count;
        // With 10 clips in all, the fifth reports 5 / 10 * 98 = 49 per cent.
        SendSaveProgress(total > 0 ? static_cast<double>(count) / total * 98.0 : 98.0);
    }
    return true;
}

// Looks for the frame among the pictures of this save, then of the last one, and converts it only
// when both miss. The frame's address is the key, and this is valid because each entry also holds
// a reference to its frame: the address cannot pass to another object while the entry exists.
// Returns null when the conversion fails. The result points into encoding_, so use it before that
// is cleared.
const ProjectInfo::EncodedPicture* ProjectInfo::Encode(const Com::ComPtr<IUnknown>& frame)
{
    auto found = encoding_.find(frame.Get());
    if (found != encoding_.end()) {
        return &found->second;
    }
    EncodedPicture entry;
    if (auto earlier = encoded_.find(frame.Get()); earlier != encoded_.end()) {
        // Copied rather than moved, because encoded_ must stay complete in case this save fails.
        entry = earlier->second;
    } else {
        std::string png;
        if (!FrameToPng(frame.Get(), png, entry.width, entry.height)) {
            return nullptr;
        }
        entry.frame = frame;
        entry.text = Base64Text(png);
    }
    return &(encoding_[frame.Get()] = std::move(entry));
}

bool ProjectInfo::WriteInfo(TimeLine* timeline, XMLNodeWrapper project)
{
    XMLNodeWrapper info = project.AppendNode(u"Info");
    const double duration = timeline->GetDuration();
    // Read once, so the stored date and the shown text are the same moment.
    const TDateTime date = Now();
    if (!info.SetAttributeValue(u"guid", guidText_.c_str()) ||
        !info.SetAttributeValue(u"duration", duration) ||
        !info.SetAttributeValue(u"date", static_cast<double>(date))) {
        return false;
    }
    durationText_ = REZOVUZI::TimeToStr(WholeMilliseconds(duration), 0);
    dateText_ = FormatDateTime(kDateFormat, date);
    std::string png;
    int width = 0;
    int height = 0;
    // Without a picture the summary goes on; the old picture stays.
    if (MakeProjectPicture(timeline, png, width, height)) {
        if (!WritePicture(info.AppendNode(u"Thumbnail"), Base64Text(png), width, height)) {
            return false;
        }
        SetPicture(png);
    }
    return true;
}

// Renders the timeline to get its picture: the timeline is exported as XML, opened as a video
// source, moved to its middle, and one frame is scaled to kPictureHeight and converted to PNG. Any
// failure returns false, and WriteInfo then saves without a picture.
bool ProjectInfo::MakeProjectPicture(TimeLine* timeline, std::string& png, int& width, int& height)
{
    BSTR text = nullptr;
    if (FAILED(timeline->ExportXml(&text, nullptr))) {
        SysFreeString(text);
        return false;
    }
    const UnicodeString xml = Text(text);
    Com::ComPtr<IQivXMLVideoSource> source;
    // The duration is in milliseconds and the position in seconds: 60000 / 2 / 1000.0 seeks to 30
    // seconds.
    if (xml.IsEmpty() || FAILED(PX3::XMLSourcePlayer::CreateSource(xml, source.Put())) ||
        FAILED(source->SetPosition(timeline->GetDuration() / 2 / 1000.0))) {
        return false;
    }
    Com::ComPtr<IUnknown> frame;
    // Compared with S_OK instead of using FAILED, so that any other success code also counts as no
    // frame.
    if (source->GetNextVideoFrame(frame.Put()) != S_OK || !frame) {
        return false;
    }
    Com::ComPtr<IQivUncompressedVideoFrame> video;
    if (FAILED(frame->QueryInterface(__uuidof(IQivUncompressedVideoFrame), video.PutVoid())) || !video) {
        return false;
    }
    LONG aspectX = 0;
    LONG aspectY = 0;
    LONG frameWidth = 0;
    LONG frameHeight = 0;
    // The results of these calls are not tested. The values start at 0, and the checks below turn
    // zeros into a fallback or a refusal.
    video->get_AspectRatioX(&aspectX);
    video->get_AspectRatioY(&aspectY);
    video->get_Width(&frameWidth);
    video->get_Height(&frameHeight);
    double proportion = 0;
    // Without a usable aspect ratio the frame's own width and height decide. The product is taken
    // in double because two large LONG values could overflow. In the other branch aspectY cannot
    // be 0, since the product is at least 1.
    if (static_cast<double>(aspectX) * aspectY < 1) {
        proportion = frameHeight > 0 ? static_cast<double>(frameWidth) / frameHeight : 0;
    } else {
        proportion = static_cast<double>(aspectX) / aspectY;
    }
    // A 16:9 frame gives 1.777 * 128 = 227.5, cut to 227 pixels. Widths below 1 or above 2048 are
    // refused.
    const int scaledWidth = static_cast<int>(proportion * kPictureHeight);
    if (!(proportion > 0) || scaledWidth < 1 || scaledWidth > 16 * kPictureHeight) {
        return false;
    }
    Com::ComPtr<IImageTransform3> warp;
    Com::ComPtr<IUnknown> scaled;
    if (FAILED(CoCreateInstance(CLSID_ImageTransform3, nullptr, CLSCTX_ALL, __uuidof(IImageTransform3),
                                warp.PutVoid())) ||
        !PX3::TransformVideoData(scaledWidth, kPictureHeight, warp.Get(), frame.Get(), scaled.Put())) {
        return false;
    }
    return FrameToPng(scaled.Get(), png, width, height);
}

bool ProjectInfo::WriteVideoMenu(XMLNodeWrapper project)
{
    XMLNodeWrapper menu = videoMenu_->GetNode();
    if (!menu.IsValid()) {
        return false;
    }
    return project.AppendNode(menu).IsValid();
}

bool ProjectInfo::WriteMediaLibrary(XMLNodeWrapper project)
{
    // An empty one is removed again with the other empty elements.
    return project.AppendNode(GetMediaLibrary()).IsValid();
}

// Returns the library element and creates it when it is missing, so callers can add to it at once.
XMLNodeWrapper ProjectInfo::GetMediaLibrary()
{
    // The node is invalid after Clear, or after loading a file without a Project element. The
    // document is emptied first because XML allows only one root element.
    if (!projectNode_.IsValid()) {
        projectDocument_.Clear();
        projectNode_ = projectDocument_.AppendNode(u"Project");
    }
    XMLNodeWrapper library = projectNode_.GetNode(u"MediaLibrary");
    if (!library.IsValid()) {
        library = projectNode_.AppendNode(u"MediaLibrary");
    }
    return library;
}

bool ProjectInfo::Load(TFrameEditor* editor, bool infoOnly)
{
    return LoadFrom(editor, path_, infoOnly);
}

bool ProjectInfo::LoadFrom(TFrameEditor* editor, const UnicodeString& file, bool infoOnly)
{
    if (!editor) {
        return false;
    }
    return LoadFrom(editor->GetTimeLine(), editor->GetTimeLineFrames(), file, infoOnly);
}

// Reads from the given file, which may differ from path_, but path_ must already be set: an
// untitled project loads nothing.
bool ProjectInfo::LoadFrom(TimeLine* timeline, TimeLineFrames* frames, const UnicodeString& file,
                           bool infoOnly)
{
    if (!timeline || path_.IsEmpty()) {
        return false;
    }
    XML::XMLDocumentWrapper document;
    if (!document.Load(file.c_str())) {
        return false;
    }
    XMLNodeWrapper root = document.GetRootNode();
    // Takes only the summary and leaves the timeline and its pictures alone.
    if (infoOnly) {
        projectDocument_ = document;
        projectNode_ = root.GetNode(u"Project");
        return ReadInfo();
    }
    // The file is parsed once for both parts; the timeline takes only a root named exactly
    // "TimeLine", and stays as it was otherwise.
    if (!root.IsValid() || !root.HasNodeName(u"TimeLine")) {
        return false;
    }
    // Has to run before ReadXML, while the old clips can still be walked to withdraw their picture
    // requests.
    ForgetPictures(timeline, frames);
    encoded_.clear();
    if (!timeline->ReadXML(root)) {
        return false;
    }
    // Replaced only after the timeline was read, so a failed read keeps the previous Project
    // element.
    projectDocument_ = document;
    projectNode_ = root.GetNode(u"Project");
    // Needs the clips that ReadXML has just made. The results of the reads below are ignored: a
    // file without a summary, menu or library still loads.
    ReadThumbnails(timeline, frames);
    ReadInfo();
    ReadVideoMenu();
    ReadMediaLibrary();
    SendLoadProgress(100.0);
    return true;
}

void ProjectInfo::ForgetPictures(TimeLine* timeline, TimeLineFrames* frames)
{
    if (!timeline || !frames) {
        return;
    }
    std::vector<BaseLine*> lines{timeline->GetSourceLine()};
    if (PipLinesGroup* pip = timeline->GetPipGroup()) {
        for (int i = 0; i < pip->GetCount(); ++i) {
            lines.push_back(pip->GetLine(i));
        }
    }
    for (BaseLine* line : lines) {
        for (BaseLineObject* object = line ? line->GetFirst() : nullptr; object;
             object = line->GetNext(object)) {
            frames->RemoveRequests(object);
        }
    }
}

void ProjectInfo::ReadThumbnails(TimeLine* timeline, TimeLineFrames* frames)
{
    XMLNodeWrapper thumbnails = projectNode_.GetNode(u"Thumbnails");
    if (!thumbnails.IsValid()) {
        return;
    }
    const std::vector<XMLNodeWrapper> groups = Children(thumbnails, u"Group");
    int total = 0;
    for (const XMLNodeWrapper& group : groups) {
        for (const XMLNodeWrapper& line : Children(group, u"Line")) {
            // Counts every child of each Line, including entries skipped below, so the progress
            // may stop short of 98 before LoadFrom sends 100.
            total += line.GetNodesCount();
        }
    }
    int count = 0;
    for (const XMLNodeWrapper& group : groups) {
        int id = -1;
        XMLReading::ReadInt(group, u"id", id);
        if (id != 0 && id != 3) {
            continue;
        }
        int position = 0;
        for (const XMLNodeWrapper& lineNode : Children(group, u"Line")) {
            // For group 0 each Line element leads to the one main line; only for group 3 does the
            // position choose the line.
            BaseLine* line =
                id == 0 ? static_cast<BaseLine*>(timeline->GetSourceLine())
                        : (timeline->GetPipGroup() ? timeline->GetPipGroup()->GetLine(position) : nullptr);
            // Advanced before the null test, so a missing line does not shift the ones after it.
            ++position;
            if (!line) {
                continue;
            }
            for (const XMLNodeWrapper& entry : Children(lineNode, u"Thumbnail")) {
                double time = -1.0;
                int type = -1;
                XMLReading::ReadDouble(entry, u"time", time);
                XMLReading::ReadInt(entry, u"type", type);
                if (type < 0 || type > 2) {
                    continue;
                }
                // The stored time is checked before it is used, as a damaged file could hold NaN
                // or a huge number. Rounding down makes 1234.7 look for the clip at 1234.
                auto* clip = std::isfinite(time) && std::fabs(time) < 1e15
                                 ? dynamic_cast<BaseSourceLineObject*>(line->GetObjectAt(std::floor(time), 3))
                                 : nullptr;
                if (clip) {
                    // A picture is not given to a clip whose source is of another kind than the
                    // one stored.
                    if (PictureKind(clip->GetSource()) != type) {
                        continue;
                    }
                    std::unique_ptr<TBitmap> bitmap;
                    const std::u16string text = ElementText(entry);
                    const std::string png = PngOfText(UnicodeString(text).ToUtf8());
                    if (!png.empty()) {
                        bitmap.reset(REZOVUZI::PNGToBitmap(
                            reinterpret_cast<unsigned char*>(const_cast<char*>(png.data())),
                            static_cast<long>(png.size())));
                    }
                    Com::ComPtr<IUnknown> frame;
                    if (bitmap && frames && PX3::BitmapToVideoData(bitmap.get(), frame.Put(), false, false) &&
                        frames->SetSource(clip, frame.Get())) {
                        // Keeps the file's own Base64 text with the frame. If the next save gets
                        // this same frame back, Encode reuses the text instead of converting the
                        // picture again.
                        encoded_[frame.Get()] =
                            EncodedPicture{frame, text, bitmap->Width(), bitmap->Height()};
                    }
                }
                ++count;
                SendLoadProgress(total > 0 ? static_cast<double>(count) / total * 98.0 : 98.0);
            }
        }
    }
}

// Returns false only for an untitled project. A missing file or summary still gives true, and the
// texts and picture then stay as they were.
bool ProjectInfo::ReadInfo()
{
    if (untitled_) {
        return false;
    }
    XMLNodeWrapper node = projectNode_;
    // Without a loaded Project element the file at path_ is read, and its root takes that
    // element's place.
    if (!node.IsValid()) {
        XML::XMLDocumentWrapper own;
        if (!own.Load(path_.c_str())) {
            return true;
        }
        node = own.GetRootNode();
    }
    XMLNodeWrapper info = node.GetNode(u"Info");
    if (!info.IsValid()) {
        return true;
    }
    UnicodeString guid;
    if (XMLReading::ReadText(info, u"guid", guid)) {
        guidText_ = guid;
    }
    int duration = 0;
    if (XMLReading::ReadInt(info, u"duration", duration)) {
        durationText_ = REZOVUZI::TimeToStr(duration, 0);
    }
    double date = 0;
    // NaN fails both comparisons and is ignored like a date out of range.
    if (XMLReading::ReadDouble(info, u"date", date) && date >= kFirstDate && date < kLastDate) {
        dateText_ = FormatDateTime(kDateFormat, date);
    }
    XMLNodeWrapper thumbnail = info.GetNode(u"Thumbnail");
    if (thumbnail.IsValid()) {
        SetPicture(PngOfText(UnicodeString(ElementText(thumbnail)).ToUtf8()));
    }
    return true;
}

bool ProjectInfo::ReadVideoMenu()
{
    // Reset comes first, so the menu of an earlier project does not remain when this file has
    // none.
    videoMenu_->Reset(false);
    XMLNodeWrapper menu = projectNode_.GetNode(u"VideoMenu");
    if (!menu.IsValid()) {
        return false;
    }
    videoMenu_->SetNode(menu);
    UnicodeString enable;
    if (XMLReading::ReadText(menu, u"enable", enable)) {
        int value = 0;
        // Text that is not a number counts as 0 and switches the menu off; without the attribute
        // SetEnabled is not called.
        if (!XMLReading::ScanInt(enable.c_str(), value)) {
            value = 0;
        }
        videoMenu_->SetEnabled(value != 0);
    }
    return true;
}

bool ProjectInfo::ReadMediaLibrary()
{
    XMLNodeWrapper library = projectNode_.GetNode(u"MediaLibrary");
    if (!library.IsValid()) {
        return false;
    }
    // At the end, where GetMediaLibrary finds it for the next save.
    projectNode_.AppendChild(library);
    return true;
}

void ProjectInfo::SetPicture(const std::string& png)
{
    if (png.empty()) {
        return;
    }
    TMemoryStream stream;
    stream.Write(png.data(), static_cast<int>(png.size()));
    // Writing leaves the position at the end, so the stream is rewound for the picture to be read
    // from its start.
    stream.Seek(0, soBeginning);
    auto picture = std::make_unique<TPngImage>();
    try {
        picture->LoadFromStream(&stream);
    } catch (const Exception&) {
        // A damaged picture keeps the old one.
        return;
    }
    picture_ = std::move(picture);
}

// The manager is used without a null test, so it has to exist before a project is saved or loaded.
void ProjectInfo::SendSaveProgress(double percent)
{
    ProjectManager* manager = GetProjectManager();
    manager->GetEventsDispatcher()->OnProjectSaveProgress(manager, this, percent);
}

void ProjectInfo::SendLoadProgress(double percent)
{
    ProjectManager* manager = GetProjectManager();
    manager->GetEventsDispatcher()->OnProjectLoadProgress(manager, this, percent);
}

} // namespace KE
